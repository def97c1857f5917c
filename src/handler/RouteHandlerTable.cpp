/*
 * Creates class A routes on request, remembers each attempt that reaches AddRoute, and deletes the
 * routes it made on removal, RemoveAll or destruction. An entry whose route was made keeps the
 * resulting row, which DeleteRouteOf later uses to name exactly that route.
 */
#include "handler/RouteHandlerTable.h"

#include <algorithm>
#include <cstring>
#include <optional>

#include "routing/RoutePrimitives.h"

namespace korvel {

namespace {

constexpr size_t kGrowthStep = 10;

// N.0.0.0 in network byte order: N in the lowest-addressed byte, whatever the host's order.
uint32_t ClassAAddress(uint8_t firstByte) {
  const uint8_t bytes[4] = {firstByte, 0, 0, 0};
  uint32_t address = 0;
  std::memcpy(&address, bytes, sizeof address);
  return address;
}

uint32_t ClassADestination(int32_t cai) {
  return ClassAAddress(static_cast<uint8_t>(cai));
}

const uint32_t kClassAMask = ClassAAddress(255);

}  // namespace

RouteHandlerTable::RouteHandlerTable(AdapterList& adapters, TemporaryRouteWatcher* watcher)
    : adapters_(adapters), watcher_(watcher) {}

RouteHandlerTable::~RouteHandlerTable() {
  RemoveAll();
}

void RouteHandlerTable::RemoveAll() {
  for (const TRouteEntry_Tag& entry : entries_) {
    if (entry.added) {
      DeleteRouteOf(entry);
    }
  }
  // The destructor calls this again after an ended session; with the entries cleared, no route is
  // deleted twice.
  entries_.clear();
}

bool RouteHandlerTable::Add(int32_t cai, std::string gateText, const TAdapterData_Tag* selected) {
  const uint32_t destination = ClassADestination(cai);
  const uint32_t gateway = ParseIPv4(gateText);

  auto samePair = [&](const TRouteEntry_Tag& entry) {
    return entry.cai == cai && entry.gatewayAddress == gateway;
  };
  // An entry whose route could not be made counts as a duplicate too, so its pair must be removed
  // before it can be tried again.
  if (std::any_of(entries_.begin(), entries_.end(), samePair)) {
    return false;
  }

  // The lookup goes by the text: an unparsable gateway may still name an adapter's gateway.
  uint32_t interfaceIndex = 0;
  if (!adapters_.InterfaceIndexForGateway(gateText, selected, interfaceIndex)) {
    return false;
  }
  ForwardRow route;
  std::optional<ForwardRow> told;
  // If AddRoute ends without calling this, told stays empty and the watcher gets no outcome for a
  // route it never heard of.
  auto tellFirst = [&](const ForwardRow& intended) {
    if (watcher_ != nullptr) {
      watcher_->Creating(intended);
      told = intended;
    }
  };
  const bool created = AddRoute(adapters_.platform(), destination, kClassAMask, gateway,
                                interfaceIndex, kHandlerRouteMetric, &route, tellFirst);
  Append({created, cai, gateway, destination, created ? route : ForwardRow{}});
  if (told) {
    if (created) {
      watcher_->Created(route);
    } else {
      // The watcher holds the intended row as pending, so that row, not route, is the one to
      // withdraw.
      watcher_->Forgotten(*told);
    }
  }
  return created;
}

bool RouteHandlerTable::Remove(int32_t cai) {
  auto sameCai = [&](const TRouteEntry_Tag& entry) { return entry.cai == cai; };
  auto found = std::find_if(entries_.begin(), entries_.end(), sameCai);
  if (found == entries_.end()) {
    return false;
  }
  // An entry without a created route skips the deletion and returns false. The erase has to come
  // afterwards, since found refers to the entry being used.
  const bool deleted = found->added && DeleteRouteOf(*found);
  entries_.erase(found);
  return deleted;
}

void RouteHandlerTable::Append(const TRouteEntry_Tag& entry) {
  if (entries_.size() == entries_.capacity()) {
    entries_.reserve(entries_.capacity() + kGrowthStep);
  }
  entries_.push_back(entry);
}

// Once tried, the route is no longer the handler's to answer for, whether it was still there or
// not.
bool RouteHandlerTable::DeleteRouteOf(const TRouteEntry_Tag& entry) {
  const bool deleted = DeleteCreatedRoute(adapters_.platform(), entry.created);
  if (watcher_ != nullptr) {
    watcher_->Forgotten(entry.created);
  }
  return deleted;
}

}  // namespace korvel

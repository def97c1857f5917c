#include "handler/RouteHandlerTable.h"

#include <algorithm>

#include "routing/RoutePrimitives.h"

namespace korvel {

namespace {

constexpr size_t kGrowthStep = 10;

// N.0.0.0 and 255.0.0.0 in network byte order: the first dotted number in the lowest byte.
uint32_t ClassADestination(int32_t cai) {
  return static_cast<uint32_t>(cai) & 0xFFu;
}

constexpr uint32_t kClassAMask = 0xFFu;

}  // namespace

RouteHandlerTable::RouteHandlerTable(AdapterList& adapters) : adapters_(adapters) {}

RouteHandlerTable::~RouteHandlerTable() {
  for (const TRouteEntry_Tag& entry : entries_) {
    if (entry.added) {
      DeleteRouteOf(entry);
    }
  }
}

bool RouteHandlerTable::Add(int32_t cai, std::string gateText, uint32_t metric) {
  const uint32_t destination = ClassADestination(cai);
  const uint32_t gateway = ParseIPv4(gateText);

  auto samePair = [&](const TRouteEntry_Tag& entry) {
    return entry.cai == cai && entry.gatewayAddress == gateway;
  };
  if (std::any_of(entries_.begin(), entries_.end(), samePair)) {
    return false;
  }

  // The lookup goes by the text: an unparsable gateway may still name an adapter's gateway.
  uint32_t interfaceIndex = 0;
  if (!adapters_.FindAdapterIndexByGateway(gateText, interfaceIndex)) {
    return false;
  }
  const bool created =
      AddRoute(adapters_.platform(), destination, kClassAMask, gateway, interfaceIndex, metric);
  Append({created, cai, gateway, destination});
  return created;
}

bool RouteHandlerTable::Remove(int32_t cai) {
  auto sameCai = [&](const TRouteEntry_Tag& entry) { return entry.cai == cai; };
  auto found = std::find_if(entries_.begin(), entries_.end(), sameCai);
  if (found == entries_.end()) {
    return false;
  }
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

bool RouteHandlerTable::DeleteRouteOf(const TRouteEntry_Tag& entry) {
  return DeleteAddedRoute(adapters_.platform(), entry.destAddress, kClassAMask,
                          entry.gatewayAddress, kHandlerRouteMetric);
}

}  // namespace korvel

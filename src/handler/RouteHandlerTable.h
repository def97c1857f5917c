#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "adapters/AdapterList.h"
#include "handler/TemporaryRoutes.h"

namespace korvel {

// Every handler route carries this metric.
constexpr uint32_t kHandlerRouteMetric = 32;

// One route the handler was asked to add. created is the row it made, as the platform lists it,
// when added is true.
struct TRouteEntry_Tag {
  bool added = false;
  int32_t cai = 0;
  uint32_t gatewayAddress = 0;
  uint32_t destAddress = 0;
  ForwardRow created;
};

// The dialog's table of routes added through "Use Route Handler"; deletes the routes it created
// when it is destroyed. It deletes only what it made: a row equal in everything to the one its
// entry created, never another maker's route to the same network, nor a route that replaced its
// own. A watcher, when given, hears of every route it creates and of every one it lets go.
class RouteHandlerTable {
 public:
  explicit RouteHandlerTable(AdapterList& adapters, TemporaryRouteWatcher* watcher = nullptr);
  RouteHandlerTable(const RouteHandlerTable&) = delete;
  RouteHandlerTable& operator=(const RouteHandlerTable&) = delete;
  ~RouteHandlerTable();

  // Remembers the pair (cai, gateway) unless it is already remembered or no adapter has the
  // gateway, and creates its route, with kHandlerRouteMetric, on the selected record's interface
  // when its gateway is gateText (else the first adapter's with it). The entry stays, flagged,
  // when the route could not be made.
  bool Add(int32_t cai, std::string gateText, const TAdapterData_Tag* selected = nullptr);

  // Forgets the first entry of cai and deletes its route if the entry created one.
  bool Remove(int32_t cai);

  // Deletes every route the table created, as its destruction does, and forgets every entry:
  // for an end that comes before the table's own (the session ending under the program).
  void RemoveAll();

  size_t size() const { return entries_.size(); }
  const TRouteEntry_Tag& operator[](size_t index) const { return entries_[index]; }

  // Room for entries, grown 10 at a time and never shrunk.
  size_t capacity() const { return entries_.capacity(); }

 private:
  void Append(const TRouteEntry_Tag& entry);
  bool DeleteRouteOf(const TRouteEntry_Tag& entry);

  AdapterList& adapters_;
  TemporaryRouteWatcher* watcher_;
  std::vector<TRouteEntry_Tag> entries_;
};

}  // namespace korvel

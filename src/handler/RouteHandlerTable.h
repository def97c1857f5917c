#pragma once

#include <cstdint>
#include <string>

#include "adapters/AdapterList.h"

namespace korvel {

// One route the handler was asked to add.
struct TRouteEntry_Tag {
  bool added = false;
  int32_t cai = 0;
  uint32_t gatewayAddress = 0;
  uint32_t destAddress = 0;
};

// The dialog's table of routes added through "Use Route Handler"; deletes the routes it created
// when it is destroyed.
class RouteHandlerTable {
 public:
  explicit RouteHandlerTable(AdapterList& adapters);
  RouteHandlerTable(const RouteHandlerTable&) = delete;
  RouteHandlerTable& operator=(const RouteHandlerTable&) = delete;
  ~RouteHandlerTable();

  bool Add(int32_t cai, std::string gateText, uint32_t metric);
  bool Remove(int32_t cai);

  size_t size() const;
  const TRouteEntry_Tag& operator[](size_t index) const;

 private:
  AdapterList& adapters_;
};

}  // namespace korvel

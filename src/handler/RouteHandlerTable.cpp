#include "handler/RouteHandlerTable.h"

namespace korvel {

// Filled in with the route handler.
RouteHandlerTable::RouteHandlerTable(AdapterList& adapters) : adapters_(adapters) {}

RouteHandlerTable::~RouteHandlerTable() = default;

bool RouteHandlerTable::Add(int32_t, std::string, uint32_t) {
  return false;
}

bool RouteHandlerTable::Remove(int32_t) {
  return false;
}

size_t RouteHandlerTable::size() const {
  return 0;
}

const TRouteEntry_Tag& RouteHandlerTable::operator[](size_t) const {
  static const TRouteEntry_Tag none;
  return none;
}

}  // namespace korvel

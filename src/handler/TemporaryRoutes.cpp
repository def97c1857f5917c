/*
 * Tracks the routes still to be deleted in two lists: a route enters both when its creation starts
 * and leaves pending_ once confirmed.
 */
#include "handler/TemporaryRoutes.h"

#include <algorithm>

#include "routing/RoutePrimitives.h"

namespace korvel {

namespace {

// Takes one element equal to route out of routes; false when none is.
bool EraseOne(std::vector<ForwardRow>& routes, const ForwardRow& route) {
  auto found = std::find(routes.begin(), routes.end(), route);
  if (found == routes.end()) {
    return false;
  }
  routes.erase(found);
  return true;
}

}  // namespace

void TemporaryRouteRecord::Creating(const ForwardRow& route) {
  pending_.push_back(route);
  routes_.push_back(route);
}

void TemporaryRouteRecord::Created(const ForwardRow& route) {
  // A pending match means Creating already put the route in routes_; adding it again would count
  // it twice.
  if (!EraseOne(pending_, route)) {
    routes_.push_back(route);
  }
}

void TemporaryRouteRecord::Forgotten(const ForwardRow& route) {
  // A confirmed route is found only in routes_, one still being made in both.
  EraseOne(pending_, route);
  EraseOne(routes_, route);
}

void DeleteRecordedRoutes(IpHelper& platform, const TemporaryRouteRecord& record) {
  platform.DeleteCreatedRoutes(record.routes());
}

}  // namespace korvel

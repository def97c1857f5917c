#include "handler/TemporaryRoutes.h"

#include <algorithm>

#include "routing/RoutePrimitives.h"

namespace korvel {

void TemporaryRouteRecord::Created(const ForwardRow& route) {
  routes_.push_back(route);
}

void TemporaryRouteRecord::Forgotten(const ForwardRow& route) {
  auto same = [&](const ForwardRow& recorded) { return recorded == route; };
  auto found = std::find_if(routes_.begin(), routes_.end(), same);
  if (found != routes_.end()) {
    routes_.erase(found);
  }
}

void DeleteRecordedRoutes(IpHelper& platform, const TemporaryRouteRecord& record) {
  for (const ForwardRow& route : record.routes()) {
    DeleteCreatedRoute(platform, route);
  }
}

}  // namespace korvel

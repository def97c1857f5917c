#pragma once

#include <optional>

#include "handler/TemporaryRoutes.h"
#include "platform/linux/LinuxIpHelper.h"
#include "programs/linux/RouteHelperChild.h"

namespace korvel::route_helper {

// The platform of a dialog that runs without the right to change routes: it reads the kernel
// itself, as any user may, and hands each route change to the route helper. It is also the route
// handler's watcher: the handler's routes are created through the helper marked temporary, so
// the helper deletes them if the dialog goes without its goodbye.
class HelperRoutedIpHelper : public linux_platform::LinuxIpHelper, public TemporaryRouteWatcher {
 public:
  explicit HelperRoutedIpHelper(RouteHelperChild& helper) : helper_(helper) {}

  Status CreateIpForwardEntry(const ForwardRow& row) override;
  Status DeleteIpForwardEntry(const ForwardRow& row) override;

  // The next create of exactly this row is the route handler's.
  void Creating(const ForwardRow& row) override;
  // The helper recorded the route when it made it; nothing is left to tell.
  void Created(const ForwardRow& route) override;
  // A route the handler made and no longer answers for (deleted, gone, or replaced): the helper
  // drops it from what it would delete.
  void Forgotten(const ForwardRow& route) override;

 private:
  RouteHelperChild& helper_;
  std::optional<ForwardRow> handlersNextRoute_;
};

}  // namespace korvel::route_helper

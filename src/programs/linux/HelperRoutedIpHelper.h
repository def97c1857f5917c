#pragma once

#include <optional>

#include "handler/TemporaryRoutes.h"
#include "platform/linux/LinuxIpHelper.h"
#include "programs/linux/RouteHelperChild.h"

namespace korvel::route_helper {

// The dialog's platform: it reads the kernel itself, as any user may, and hands each route change
// to the route helper. It is also the route handler's watcher: the handler's routes are created
// through the helper marked temporary, so the helper deletes them if the dialog goes without its
// goodbye; and it keeps its own record of them, so that a helper that replaces one that ended
// can be handed every one still there.
class HelperRoutedIpHelper : public linux_platform::LinuxIpHelper, public TemporaryRouteWatcher {
 public:
  explicit HelperRoutedIpHelper(RouteHelperChild& helper) : helper_(helper) {}

  Status CreateIpForwardEntry(const ForwardRow& row) override;
  Status DeleteIpForwardEntry(const ForwardRow& row) override;

  // The next create of exactly this row is the route handler's.
  void Creating(const ForwardRow& row) override;
  // The helper recorded the route when it made it.
  void Created(const ForwardRow& route) override;
  // A route the handler made and no longer answers for (deleted, gone, or replaced): the helper
  // drops it from what it would delete.
  void Forgotten(const ForwardRow& route) override;

  // A new helper has just started: it hears of every temporary route the table still lists
  // exactly as made. False when the helper went while it was told.
  bool HandOver();

  const TemporaryRouteRecord& temporaryRoutes() const { return made_; }

 private:
  RouteHelperChild& helper_;
  std::optional<ForwardRow> handlersNextRoute_;
  TemporaryRouteRecord made_;
};

}  // namespace korvel::route_helper

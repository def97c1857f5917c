#pragma once

#include <vector>

#include "platform/IpHelper.h"

namespace korvel {

// Hears of every route the route handler creates and of every one it stops answering for, so
// that something that outlives the dialog's process can delete what the process leaves behind.
// Each route is told exactly as the platform identifies the row it made.
class TemporaryRouteWatcher {
 public:
  virtual ~TemporaryRouteWatcher() = default;

  // The handler is about to create this route, exactly as the platform will identify it; Created
  // (it was made) or Forgotten (it was not) follows. Told first, so that an end between the
  // kernel's making the route and the handler's hearing of it leaves nothing behind.
  virtual void Creating(const ForwardRow& route) = 0;

  // The handler made this route and will delete it again.
  virtual void Created(const ForwardRow& route) = 0;

  // The handler no longer answers for this route: it deleted it, or found it gone or changed.
  virtual void Forgotten(const ForwardRow& route) = 0;
};

// The routes the handler made and still answers for, as a watcher heard of them, and those it
// is making: a route being made may exist once the kernel has made it, so it counts as made until
// it is confirmed or forgotten.
class TemporaryRouteRecord {
 public:
  void Creating(const ForwardRow& route);

  // Confirms one route being made that is equal to this one, or records it anew.
  void Created(const ForwardRow& route);

  // Drops one route being made equal to this one, else one recorded route equal to it; nothing
  // when none is.
  void Forgotten(const ForwardRow& route);

  // The routes made and those being made.
  const std::vector<ForwardRow>& routes() const { return routes_; }

  // Those being made; routes() less these are the ones made.
  const std::vector<ForwardRow>& pending() const { return pending_; }

 private:
  std::vector<ForwardRow> routes_;
  std::vector<ForwardRow> pending_;  // those of routes_ still being made
};

// Deletes every recorded route the table still holds exactly as recorded, after one read of the
// table (IpHelper::DeleteCreatedRoutes). A route that is gone, or was replaced by a different one,
// is left alone.
void DeleteRecordedRoutes(IpHelper& platform, const TemporaryRouteRecord& record);

}  // namespace korvel

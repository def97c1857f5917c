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

  // The handler is about to create this route (the row as built, before the platform identified
  // it). Created follows, or NotCreated of the same row.
  virtual void Creating(const ForwardRow& row) { (void)row; }

  // The route announced by Creating was not made.
  virtual void NotCreated(const ForwardRow& row) { (void)row; }

  // The handler made this route and will delete it again.
  virtual void Created(const ForwardRow& route) = 0;

  // The handler no longer answers for this route: it deleted it, or found it gone or changed.
  virtual void Forgotten(const ForwardRow& route) = 0;
};

// The routes the handler made and still answers for, as a watcher heard of them.
class TemporaryRouteRecord {
 public:
  void Created(const ForwardRow& route);

  // Drops one recorded route equal to this one; nothing when none is.
  void Forgotten(const ForwardRow& route);

  const std::vector<ForwardRow>& routes() const { return routes_; }

 private:
  std::vector<ForwardRow> routes_;
};

// Deletes every recorded route the table still holds exactly as recorded. A route that is gone,
// or was replaced by a different one, is left alone.
void DeleteRecordedRoutes(IpHelper& platform, const TemporaryRouteRecord& record);

}  // namespace korvel

#pragma once

#include <windows.h>

#include "handler/TemporaryRoutes.h"
#include "handler/WatcherNotes.h"

namespace korvel {

// Makes the route handler's routes live exactly as long as the program, however it ends: a
// second process of this same program, started before the dialog, that hears of each route over
// an anonymous pipe and waits on the program's process handle. When the program ends without
// its goodbye (ended from Task Manager or by taskkill /f, or crashed), the watcher deletes the
// routes still recorded that the table still holds exactly as recorded, and ends. Both handles
// reach it by inheritance; it needs no file, no service and no right the program lacks.
class RouteWatcher : public TemporaryRouteWatcher {
 public:
  // Starts the watcher. When that fails the routes last as long as the dialog's teardown, as
  // without a watcher.
  RouteWatcher();
  RouteWatcher(const RouteWatcher&) = delete;
  RouteWatcher& operator=(const RouteWatcher&) = delete;

  // The goodbye: the program ends in order, its dialog's teardown has done the work.
  ~RouteWatcher() override;

  void Creating(const ForwardRow& route) override;
  void Created(const ForwardRow& route) override;
  void Forgotten(const ForwardRow& route) override;

  bool Started() const { return pipe_ != nullptr; }

 private:
  void Tell(WatcherNoteKind kind, const ForwardRow& route);

  HANDLE pipe_ = nullptr;  // the writing end; the watcher holds the reading end
};

}  // namespace korvel

#pragma once

#include <windows.h>

#include <functional>
#include <string>

#include "handler/TemporaryRoutes.h"
#include "handler/WatcherNotes.h"

namespace korvel {

// Makes the route handler's routes live exactly as long as the program, however it ends: a
// watcher process of its own image (korvel-watcher.exe beside korvel.exe), started before the
// dialog through a short-lived step so that it is no child of the program's, that hears of each
// route over an anonymous pipe and waits on the program's process handle. So neither
// taskkill /im korvel.exe, nor "End task", nor a kill of the program's process tree reaches it.
// When the program ends without its goodbye, the watcher deletes the routes still recorded that
// the table still holds exactly as recorded, and ends. Both handles reach it by inheritance; it
// needs no file, no service and no right the program lacks.
//
// When the watcher is gone first (ended by hand, or a note could not be written), a new one is
// started at once and told every route the handler answers for; when none can be started,
// onUnwatched is called (from any thread), the routes last as long as the dialog's teardown, and
// each later note tries again.
class RouteWatcher : public TemporaryRouteWatcher {
 public:
  RouteWatcher(std::wstring watcherProgram, std::function<void()> onUnwatched);
  RouteWatcher(const RouteWatcher&) = delete;
  RouteWatcher& operator=(const RouteWatcher&) = delete;

  // The goodbye: the program ends in order, its dialog's teardown has done the work.
  ~RouteWatcher() override;

  void Creating(const ForwardRow& route) override;
  void Created(const ForwardRow& route) override;
  void Forgotten(const ForwardRow& route) override;

  bool Started() const;

 private:
  // Under lock_.
  bool Start();
  void Stop();
  void Replace();
  bool Write(WatcherNoteKind kind, const ForwardRow& route);
  void Tell(WatcherNoteKind kind, const ForwardRow& route);

  static void CALLBACK WatcherEnded(void* self, BOOLEAN timedOut);

  const std::wstring watcherProgram_;
  const std::function<void()> onUnwatched_;
  mutable SRWLOCK lock_ = SRWLOCK_INIT;
  TemporaryRouteRecord told_;  // what the handler answers for, for a new watcher
  HANDLE pipe_ = nullptr;      // the writing end; the watcher holds the reading end
  HANDLE watcher_ = nullptr;   // the watcher's process
  HANDLE wait_ = nullptr;      // the thread pool's wait on it
  bool closing_ = false;
};

}  // namespace korvel

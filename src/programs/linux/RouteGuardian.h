#pragma once

#include <QSocketNotifier>

#include <memory>

#include "handler/TemporaryRoutes.h"

namespace korvel {

// Makes the route handler's routes live exactly as long as the program, however it ends: a
// small process forked before the toolkit and before any thread, which hears of each route over
// a socket and, when the socket closes without a goodbye (the program was killed, crashed, or
// ended by the toolkit when its display went away), deletes the routes still recorded that the
// table still holds exactly as recorded, and ends. It needs nothing the program does not have:
// no file, no daemon, no other right.
//
// It runs in a session of its own, so that a signal to the program's process group or session
// (a supervisor's or timeout's SIGKILL, a terminal's hang-up) does not reach it. It hears of a
// route before the route is made, then that it was made or not. When it is gone all the same
// (killed by its own pid, or out of memory), the program notices on the next note it cannot
// deliver, or as soon as its event loop sees the socket close, and starts a new one that hears
// of every route the old one knew. That one is forked from the running program; the child runs
// only the guardian's own code (no toolkit), whose only lock another thread could have held at
// the fork is the C library's allocator's, which glibc's fork leaves usable.
class RouteGuardian : public TemporaryRouteWatcher {
 public:
  // Forks the guardian. When that fails the routes last as long as the dialog's teardown, as
  // without a guardian.
  RouteGuardian();
  RouteGuardian(const RouteGuardian&) = delete;
  RouteGuardian& operator=(const RouteGuardian&) = delete;

  // The goodbye: the program ends in order, its dialog's teardown has done the work.
  ~RouteGuardian() override;

  // Once the toolkit runs: watch the socket, so that a guardian that goes is replaced at once.
  void WatchFromEventLoop();

  void Creating(const ForwardRow& route) override;
  void Created(const ForwardRow& route) override;
  void Forgotten(const ForwardRow& route) override;

 private:
  void Tell(uint32_t kind, const ForwardRow& route);
  // False when the note could not be sent; errno says why.
  bool Send(uint32_t kind, const ForwardRow& route);
  void Start();
  void Replace();

  int socket_ = -1;
  int child_ = -1;
  TemporaryRouteRecord told_;  // what the guardian knows, for a new one to hear again
  std::unique_ptr<QSocketNotifier> watch_;
};

}  // namespace korvel

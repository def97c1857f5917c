#pragma once

#include "handler/TemporaryRoutes.h"

namespace korvel {

// Makes the route handler's routes live exactly as long as the program, however it ends: a
// small process forked before the toolkit and before any thread, which hears of each route over
// a socket and, when the socket closes without a goodbye (the program was killed, crashed, or
// ended by the toolkit when its display went away), deletes the routes still recorded that the
// table still holds exactly as recorded, and ends. It needs nothing the program does not have:
// no file, no daemon, no other right.
class RouteGuardian : public TemporaryRouteWatcher {
 public:
  // Forks the guardian. When that fails the routes last as long as the dialog's teardown, as
  // without a guardian.
  RouteGuardian();
  RouteGuardian(const RouteGuardian&) = delete;
  RouteGuardian& operator=(const RouteGuardian&) = delete;

  // The goodbye: the program ends in order, its dialog's teardown has done the work.
  ~RouteGuardian() override;

  void Created(const ForwardRow& route) override;
  void Forgotten(const ForwardRow& route) override;

 private:
  void Tell(uint32_t kind, const ForwardRow& route);

  int socket_ = -1;
};

}  // namespace korvel

#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "handler/TemporaryRoutes.h"
#include "platform/IpHelper.h"

namespace korvel::route_helper {

// What korvel-route-helper does with the records it reads, apart from where they come from: each
// record is checked in full before anything reaches the platform, and the route handler's routes
// made through it are remembered exactly as made, so that they can be deleted if the dialog goes
// without its goodbye.
class RouteHelperSession {
 public:
  explicit RouteHelperSession(IpHelper& platform) : platform_(platform) {}

  // Carries out one request record and answers the platform's status. A record that is not well
  // formed is refused with the invalid-parameter status, one that asks for more than the dialog
  // does (HelperPolicy.h), or for a temporary route past kMostTemporaryRoutes, with the
  // access-denied status; neither reaches the platform. Nothing for the goodbye, which has no
  // answer.
  std::optional<Status> Serve(std::span<const uint8_t> record);

  bool saidGoodbye() const { return saidGoodbye_; }

  // The dialog's end of the pipe closed. Without a goodbye, the temporary routes still exactly as
  // made are deleted; after one, nothing is (the dialog's own teardown did that work).
  void End();

  const TemporaryRouteRecord& temporaryRoutes() const { return temporaryRoutes_; }

 private:
  IpHelper& platform_;
  TemporaryRouteRecord temporaryRoutes_;
  bool saidGoodbye_ = false;
};

}  // namespace korvel::route_helper

#pragma once

#include <filesystem>
#include <memory>
#include <optional>

#include "handler/TemporaryRoutes.h"
#include "platform/IpHelper.h"
#include "programs/linux/RouteHelperChild.h"

namespace korvel {

class RouteGuardian;

namespace linux_platform {
class LinuxIpHelper;
}
namespace route_helper {
class HelperRoutedIpHelper;
}

// Where the dialog's route changes are made, chosen once at start-up, before the toolkit starts
// any thread. A process that may change routes itself (root, or CAP_NET_ADMIN) changes them in
// process, with the forked guardian watching the route handler's routes. Any other reads the
// kernel itself and hands the changes to korvel-route-helper, which pkexec starts on the first
// change and which is then the guardian.
class RoutePlatform {
 public:
  RoutePlatform();
  ~RoutePlatform();
  RoutePlatform(const RoutePlatform&) = delete;
  RoutePlatform& operator=(const RoutePlatform&) = delete;

  IpHelper& platform();
  TemporaryRouteWatcher* temporaryRoutes();

  // Once the event loop exists: the in-process path's guardian is replaced as soon as it is gone.
  void WatchGuardianFromEventLoop();

  // The route helper, when changes go through it.
  route_helper::RouteHelperChild* helper() { return helper_.get(); }

  // Whether a change can be tried with some chance: in process with the right, or through a
  // helper and a pkexec that are both there.
  bool changesPossible() const { return changesPossible_; }

 private:
  std::unique_ptr<RouteGuardian> guardian_;
  std::unique_ptr<linux_platform::LinuxIpHelper> inProcess_;
  std::unique_ptr<route_helper::RouteHelperChild> helper_;
  std::unique_ptr<route_helper::HelperRoutedIpHelper> throughHelper_;
  bool changesPossible_ = false;
};

// pkexec, by its absolute path: the user's PATH plays no part in what runs as root.
inline constexpr const char* kPkexecPath = "/usr/bin/pkexec";

// The route helper beside this program: installed, ../libexec/korvel/korvel-route-helper from
// the program's folder (as the install rules lay it out); in the build tree, the same folder.
// Nothing when neither is there.
std::optional<std::filesystem::path> FindRouteHelper();

}  // namespace korvel

#pragma once

#include <filesystem>
#include <memory>
#include <optional>

#include "programs/linux/HelperRoutedIpHelper.h"
#include "programs/linux/RouteHelperChild.h"

namespace korvel {

// Where the dialog's route changes are made: always in korvel-route-helper, the one process that
// changes routes and cleans up after the dialog. The dialog reads the kernel itself. A dialog
// that has the right to change routes (root, or CAP_NET_ADMIN) starts the helper directly; any
// other starts it through pkexec, without pkexec's own text agent, so that polkit's
// authentication agent asks for the authorisation.
class RoutePlatform {
 public:
  RoutePlatform();
  RoutePlatform(const RoutePlatform&) = delete;
  RoutePlatform& operator=(const RoutePlatform&) = delete;

  route_helper::HelperRoutedIpHelper& platform() { return throughHelper_; }
  route_helper::RouteHelperChild& helper() { return helper_; }

  // Whether a change can be tried with some chance: the helper is there, and pkexec too for a
  // dialog without the right.
  bool changesPossible() const { return changesPossible_; }

 private:
  bool changesPossible_ = false;
  route_helper::RouteHelperChild helper_;
  route_helper::HelperRoutedIpHelper throughHelper_;
};

// pkexec, by its absolute path: the user's PATH plays no part in what runs as root.
inline constexpr const char* kPkexecPath = "/usr/bin/pkexec";

// The route helper beside this program: installed, ../libexec/korvel/korvel-route-helper from
// the program's folder (as the install rules lay it out); in the build tree, the same folder.
// Nothing when neither is there.
std::optional<std::filesystem::path> FindRouteHelper();

}  // namespace korvel

#include "programs/linux/RoutePlatform.h"

#include <unistd.h>

#include <string>
#include <system_error>
#include <vector>

#include "platform/linux/NetAdminCapability.h"

namespace korvel {

namespace {

bool IsExecutableFile(const std::filesystem::path& path) {
  std::error_code error;
  return std::filesystem::is_regular_file(path, error) && access(path.c_str(), X_OK) == 0;
}

}  // namespace

std::optional<std::filesystem::path> FindRouteHelper() {
  std::error_code error;
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) {
    return std::nullopt;
  }
  const std::filesystem::path folder = self.parent_path();
  for (const std::filesystem::path& candidate :
       {folder / KORVEL_ROUTE_HELPER_FROM_BINDIR, folder / "korvel-route-helper"}) {
    const std::filesystem::path path = candidate.lexically_normal();
    if (IsExecutableFile(path)) {
      return path;
    }
  }
  return std::nullopt;
}

namespace {

// The helper's command: pkexec with no text agent of its own (it would ask on a terminal the
// dialog may have, and stop it), or the helper alone for a dialog that has the right; nothing
// when a part is missing.
std::vector<std::string> HelperCommand(bool hasTheRight) {
  const std::optional<std::filesystem::path> helperPath = FindRouteHelper();
  if (!helperPath) {
    return {};
  }
  if (hasTheRight) {
    return {helperPath->string()};
  }
  if (!IsExecutableFile(kPkexecPath)) {
    return {};
  }
  return {kPkexecPath, "--disable-internal-agent", helperPath->string()};
}

}  // namespace

RoutePlatform::RoutePlatform()
    : helper_(HelperCommand(linux_platform::HasNetAdminCapability())), throughHelper_(helper_) {
  changesPossible_ = helper_.startable();
}

}  // namespace korvel

#include "programs/linux/RoutePlatform.h"

#include <unistd.h>

#include <system_error>

#include "platform/linux/LinuxIpHelper.h"
#include "platform/linux/NetAdminCapability.h"
#include "programs/linux/HelperRoutedIpHelper.h"
#include "programs/linux/RouteGuardian.h"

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

RoutePlatform::RoutePlatform() {
  if (linux_platform::HasNetAdminCapability()) {
    guardian_ = std::make_unique<RouteGuardian>();
    inProcess_ = std::make_unique<linux_platform::LinuxIpHelper>();
    changesPossible_ = true;
    return;
  }
  const std::optional<std::filesystem::path> helperPath = FindRouteHelper();
  changesPossible_ = helperPath.has_value() && IsExecutableFile(kPkexecPath);
  std::vector<std::string> command;
  if (helperPath) {
    command = {kPkexecPath, helperPath->string()};
  }
  helper_ = std::make_unique<route_helper::RouteHelperChild>(std::move(command));
  throughHelper_ = std::make_unique<route_helper::HelperRoutedIpHelper>(*helper_);
}

// The platform goes first, then the helper with its goodbye, then the guardian with its own.
RoutePlatform::~RoutePlatform() {
  throughHelper_.reset();
  helper_.reset();
  inProcess_.reset();
  guardian_.reset();
}

IpHelper& RoutePlatform::platform() {
  if (inProcess_) {
    return *inProcess_;
  }
  return *throughHelper_;
}

void RoutePlatform::WatchGuardianFromEventLoop() {
  if (guardian_) {
    guardian_->WatchFromEventLoop();
  }
}

TemporaryRouteWatcher* RoutePlatform::temporaryRoutes() {
  if (guardian_) {
    return guardian_.get();
  }
  return throughHelper_.get();
}

}  // namespace korvel

// The real path of a dialog run by a user: the installed program, started as an unprivileged
// user in a private network namespace under a virtual X server, changes routes through pkexec,
// the private polkitd and the installed route helper; ip is the witness. With polkit's rule the
// four route-changing buttons work; without it every change logs its failure line, nothing
// changes, and the buttons say why. The dialog also opens on a Wayland compositor.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <ostream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "e2e/PrivateSystem.h"
#include "e2e/ProgramInNamespace.h"
#include "e2e/RunningProgram.h"

namespace korvel::test {
namespace {

using Clock = std::chrono::steady_clock;
constexpr auto kReportPatience = std::chrono::seconds(30);

// Where the dialog shows itself: an X display, or a Wayland socket in a runtime folder.
struct Screen {
  std::string xDisplay;
  std::string waylandRuntime;
  std::string waylandSocket;
};

// The installed program as the test user, with a clean environment, pressing buttons as the
// preloaded library is told and reporting its platform and log.
class UserDialog {
 public:
  UserDialog(const std::string& ns, const Screen& screen, const std::string& presses) {
    char path[] = "/tmp/korvel-e2e-out-XXXXXX";
    const int output = mkstemp(path);
    outputPath_ = path;
    int ends[2];
    if (output < 0 || pipe2(ends, O_CLOEXEC) != 0) {
      return;
    }
    report_ = ends[0];
    std::vector<std::string> argv = {
        "ip",
        "netns",
        "exec",
        ns,
        "setpriv",
        "--reuid=" + std::to_string(PrivateSystem::TestUid()),
        "--regid=" + std::to_string(PrivateSystem::TestGid()),
        "--clear-groups",
        "env",
        "-i",
        "PATH=/usr/bin:/bin",
        "HOME=/nonexistent",
        "LD_PRELOAD=" + PrivateSystem::Preload(),
        "KORVEL_E2E_REPORT_FD=" + std::to_string(ends[1]),
        "KORVEL_E2E_PRESSES=" + presses,
        "ASAN_OPTIONS=verify_asan_link_order=0:detect_leaks=0:strict_string_checks=0"};
    if (!screen.xDisplay.empty()) {
      argv.push_back("DISPLAY=" + screen.xDisplay);
      argv.push_back("XDG_RUNTIME_DIR=" + PrivateSystem::UserRuntime());
    } else {
      argv.push_back("XDG_SESSION_TYPE=wayland");
      argv.push_back("XDG_RUNTIME_DIR=" + screen.waylandRuntime);
      argv.push_back("WAYLAND_DISPLAY=" + screen.waylandSocket);
    }
    argv.push_back(PrivateSystem::InstalledProgram());
    pid_ = SpawnProcess(argv, output, ends[1]);
    close(ends[1]);
    close(output);
  }
  ~UserDialog() {
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      int status = 0;
      waitpid(pid_, &status, 0);
    }
    if (report_ >= 0) {
      close(report_);
    }
    unlink(outputPath_.c_str());
  }

  pid_t pid() const { return pid_; }

  // Everything the preloaded library said, once it closed its end; empty when it did not.
  std::string Report() {
    std::string said;
    const auto deadline = Clock::now() + kReportPatience;
    while (Clock::now() < deadline) {
      pollfd ready = {report_, POLLIN, 0};
      if (poll(&ready, 1, 100) <= 0) {
        continue;
      }
      char chunk[512];
      const ssize_t got = read(report_, chunk, sizeof chunk);
      if (got <= 0) {
        return said;
      }
      said.append(chunk, static_cast<size_t>(got));
    }
    return {};
  }

  // Ends the dialog as the case says and waits for it.
  std::optional<int> End(int signalNumber) {
    kill(pid_, signalNumber);
    const auto deadline = Clock::now() + kPatience;
    while (Clock::now() < deadline) {
      int status = 0;
      if (waitpid(pid_, &status, WNOHANG) == pid_) {
        pid_ = -1;
        return status;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return std::nullopt;
  }
  std::optional<int> WaitForExit() { return End(0); }

  std::string Output() const {
    std::ifstream file(outputPath_);
    std::ostringstream text;
    text << file.rdbuf();
    return "program output:\n" + text.str();
  }

 private:
  pid_t pid_ = -1;
  int report_ = -1;
  std::string outputPath_;
};

bool Has(const std::string& report, const std::string& line) {
  return report.find(line + "\n") != std::string::npos;
}

// The dialog's start-up values: CAI 12 through the first adapter, ke0, whose gateway is 10.1.0.1
// and whose interface metric is 100.
class PolkitPath : public ProgramInNamespace {
 protected:
  WitnessRow AddedRoute() { return ClassARow("12.0.0.0", "10.1.0.1", "ke0", 100); }
  WitnessRow OtherMakersRoute() { return ClassARow("12.0.0.0", "10.2.0.1", "ke1", 0); }
  bool Holds(const WitnessRow& wanted) {
    for (const WitnessRow& row : IpRouteRows()) {
      if (row == wanted) {
        return true;
      }
    }
    return false;
  }
  Screen OnX() {
    display_.emplace();
    return {display_->name(), "", ""};
  }
  std::optional<VirtualDisplay> display_;
};

class Authorised : public PolkitPath {
 protected:
  static void SetUpTestSuite() { PrivateSystem::RestartPolkit(true); }
};

TEST_F(Authorised, AddRouteAndRemoveChangeTheKernelsRoutes) {
  const std::vector<WitnessRow> before = IpRouteRows();
  {
    UserDialog dialog(ns_.Name(), OnX(), "route-add");
    const std::string report = dialog.Report();
    ASSERT_TRUE(Has(report, "platform: xcb")) << report << dialog.Output();
    EXPECT_TRUE(Has(report,
                    "log: SUCCESS Adding- Dest:12.0.0.0 Mask:255.0.0.0 Gate:10.1.0.1 "
                    "IP:10.1.0.2 Metric:100"))
        << report;
    EXPECT_TRUE(Holds(AddedRoute()));
    ASSERT_TRUE(dialog.End(SIGTERM).has_value()) << dialog.Output();
  }
  // "Remove" deletes the first main-table route to 12.0.0.0, whoever made it.
  {
    UserDialog dialog(ns_.Name(), OnX(), "route-remove,route-remove");
    const std::string report = dialog.Report();
    EXPECT_TRUE(Has(report, "log: SUCCESS Deleting - Dest:12.0.0.0")) << report << dialog.Output();
    EXPECT_FALSE(Holds(AddedRoute()));
    EXPECT_FALSE(Holds(OtherMakersRoute()));
    ASSERT_TRUE(dialog.End(SIGTERM).has_value()) << dialog.Output();
  }
  std::vector<WitnessRow> expected = before;
  std::erase(expected, OtherMakersRoute());
  EXPECT_EQ(IpRouteRows(), expected);
}

TEST_F(Authorised, TheHandlersAddAndRemoveGoThroughTheHelper) {
  const std::vector<WitnessRow> before = IpRouteRows();
  UserDialog dialog(ns_.Name(), OnX(), "handler-add");
  const std::string report = dialog.Report();
  EXPECT_TRUE(Has(report, "log: SUCCEED Handler Add CAI:12  Gate: 10.1.0.1"))
      << report << dialog.Output();
  EXPECT_TRUE(HandlerRouteThere());
  ASSERT_TRUE(dialog.End(SIGTERM).has_value()) << dialog.Output();
  EXPECT_FALSE(HandlerRouteThere()) << "the dialog's teardown deletes it through the helper";

  UserDialog again(ns_.Name(), OnX(), "handler-add,handler-remove");
  const std::string second = again.Report();
  EXPECT_TRUE(Has(second, "log: SUCCEED Handler Add CAI:12  Gate: 10.1.0.1")) << second;
  EXPECT_TRUE(second.find("log: SUCCEED Handler Delete CAI:12") != std::string::npos) << second;
  EXPECT_FALSE(HandlerRouteThere());
  EXPECT_EQ(IpRouteRows(), before);
}

// The helper is the guardian: a dialog killed, or left without its display, leaves no handler
// route behind, and the routes of others stay.
struct AbruptEnd {
  const char* name;
  bool displayDies;
};

void PrintTo(const AbruptEnd& end, std::ostream* out) {
  *out << end.name;
}

class AuthorisedAbruptEnd : public Authorised, public ::testing::WithParamInterface<AbruptEnd> {};

TEST_P(AuthorisedAbruptEnd, TheHelperDeletesTheHandlersRoute) {
  const std::vector<WitnessRow> before = IpRouteRows();
  UserDialog dialog(ns_.Name(), OnX(), "handler-add");
  const std::string report = dialog.Report();
  ASSERT_TRUE(Has(report, "log: SUCCEED Handler Add CAI:12  Gate: 10.1.0.1"))
      << report << dialog.Output();
  ASSERT_TRUE(HandlerRouteThere());
  if (GetParam().displayDies) {
    display_->Kill();
    ASSERT_TRUE(dialog.WaitForExit().has_value()) << dialog.Output();
  } else {
    ASSERT_TRUE(dialog.End(SIGKILL).has_value());
  }
  EXPECT_TRUE(WaitForHandlerRoute(false)) << dialog.Output();
  EXPECT_EQ(IpRouteRows(), before) << "only the handler's own route was to go";
}

INSTANTIATE_TEST_SUITE_P(WithoutGoodbye, AuthorisedAbruptEnd,
                         ::testing::Values(AbruptEnd{"SIGKILL", false},
                                           AbruptEnd{"XServerGone", true}),
                         [](const auto& info) { return std::string(info.param.name); });

class NotAuthorised : public PolkitPath {
 protected:
  static void SetUpTestSuite() { PrivateSystem::RestartPolkit(false); }
};

TEST_F(NotAuthorised, EveryChangeLogsItsFailureLineAndNothingChanges) {
  const std::vector<WitnessRow> before = IpRouteRows();
  UserDialog dialog(ns_.Name(), OnX(), "route-add,route-remove,handler-add,handler-remove");
  const std::string report = dialog.Report();
  // A failed "Add Route" shows the Metric field (25 at start-up), as it always has.
  EXPECT_TRUE(Has(report,
                  "log: * FAILS Adding- Dest:12.0.0.0 Mask:255.0.0.0 Gate:10.1.0.1 "
                  "IP:10.1.0.2 Metric:25"))
      << report << dialog.Output();
  EXPECT_TRUE(Has(report, "log: * FAILS Deleting- Dest:12.0.0.0")) << report;
  EXPECT_TRUE(Has(report, "log: * FAIL Handler Add CAI:12  Gate: 10.1.0.1")) << report;
  EXPECT_TRUE(report.find("log: * FAIL Handler Delete CAI:12") != std::string::npos) << report;
  EXPECT_TRUE(report.find("tooltip: Changing routes was not authorised") != std::string::npos)
      << report;
  EXPECT_EQ(IpRouteRows(), before);
  ASSERT_TRUE(dialog.End(SIGTERM).has_value()) << dialog.Output();
  EXPECT_EQ(IpRouteRows(), before);
}

// A headless Weston as the test user, with its runtime folder.
class HeadlessWeston {
 public:
  HeadlessWeston() {
    char runtime[] = "/tmp/korvel-e2e-wayland-XXXXXX";
    if (mkdtemp(runtime) == nullptr) {
      return;
    }
    runtime_ = runtime;
    chown(runtime, PrivateSystem::TestUid(), PrivateSystem::TestGid());
    chmod(runtime, 0700);
    const int quiet = open("/dev/null", O_WRONLY | O_CLOEXEC);
    pid_ =
        SpawnProcess({"setpriv", "--reuid=" + std::to_string(PrivateSystem::TestUid()),
                      "--regid=" + std::to_string(PrivateSystem::TestGid()), "--clear-groups",
                      "env", "-i", "XDG_RUNTIME_DIR=" + runtime_, "weston",
                      "--backend=headless-backend.so", "--socket=wayland-korvel", "--idle-time=0"},
                     quiet);
    close(quiet);
    const auto deadline = Clock::now() + kPatience;
    while (Clock::now() < deadline && !std::filesystem::exists(runtime_ + "/wayland-korvel")) {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
  }
  ~HeadlessWeston() {
    StopProcess(pid_);
    std::error_code ignored;
    std::filesystem::remove_all(runtime_, ignored);
  }
  bool Running() const { return std::filesystem::exists(runtime_ + "/wayland-korvel"); }
  Screen screen() const { return {"", runtime_, "wayland-korvel"}; }

 private:
  pid_t pid_ = -1;
  std::string runtime_;
};

TEST_F(Authorised, TheDialogOpensOnAWaylandCompositorAsTheUser) {
  HeadlessWeston weston;
  ASSERT_TRUE(weston.Running()) << "weston's headless back end did not start";
  UserDialog dialog(ns_.Name(), weston.screen(), "");
  const std::string report = dialog.Report();
  EXPECT_TRUE(Has(report, "platform: wayland")) << report << dialog.Output();
  std::optional<int> status = dialog.End(SIGTERM);
  ASSERT_TRUE(status.has_value()) << dialog.Output();
  EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << HowItEnded(*status);
}

}  // namespace
}  // namespace korvel::test

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  ::testing::AddGlobalTestEnvironment(new korvel::test::PrivateSystem);
  return RUN_ALL_TESTS();
}

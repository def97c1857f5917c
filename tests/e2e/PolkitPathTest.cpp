// The real path of a dialog run by a user: the installed program, started as an unprivileged
// user in a private network namespace under a virtual X server, changes routes through pkexec,
// the private polkitd and the installed route helper; ip is the witness. With polkit's rule the
// four route-changing buttons work; refused, or with no authentication agent to ask, every change
// logs its failure line, nothing changes, and the buttons say which. A helper killed while idle is
// replaced and told of the handler's route, which a killed dialog then does not leave behind; a
// dialog ended while pkexec waits for an agent ends with nothing left. Run as root, the dialog
// starts the same helper itself. The dialog also opens on a Wayland compositor.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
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
  UserDialog(const std::string& ns, const Screen& screen, const std::string& presses,
             bool asRoot = false, const std::string& go = "") {
    char path[] = "/tmp/korvel-e2e-out-XXXXXX";
    const int output = mkstemp(path);
    outputPath_ = path;
    int ends[2];
    if (output < 0 || pipe2(ends, O_CLOEXEC) != 0) {
      return;
    }
    report_ = ends[0];
    std::vector<std::string> argv = {"ip", "netns", "exec", ns};
    if (!asRoot) {
      argv.insert(argv.end(),
                  {"setpriv", "--reuid=" + std::to_string(PrivateSystem::TestUid()),
                   "--regid=" + std::to_string(PrivateSystem::TestGid()), "--clear-groups"});
    }
    argv.insert(argv.end(),
                {"env", "-i", "PATH=/usr/bin:/bin", "HOME=/nonexistent",
                 "LD_PRELOAD=" + PrivateSystem::Preload(),
                 "KORVEL_E2E_REPORT_FD=" + std::to_string(ends[1]), "KORVEL_E2E_PRESSES=" + presses,
                 "KORVEL_E2E_GO=" + go,
                 "ASAN_OPTIONS=verify_asan_link_order=0:detect_leaks=0:strict_string_checks=0"});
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
    const auto deadline = Clock::now() + kReportPatience;
    while (Clock::now() < deadline) {
      pollfd ready = {report_, POLLIN, 0};
      if (poll(&ready, 1, 100) <= 0) {
        continue;
      }
      char chunk[512];
      const ssize_t got = read(report_, chunk, sizeof chunk);
      if (got <= 0) {
        return said_;
      }
      said_.append(chunk, static_cast<size_t>(got));
    }
    return {};
  }

  // What the library said up to and including that line; false when it did not say it in time.
  bool ReportUntil(const std::string& line) {
    const auto deadline = Clock::now() + kReportPatience;
    while (said_.find(line + "\n") == std::string::npos) {
      pollfd ready = {report_, POLLIN, 0};
      if (Clock::now() > deadline) {
        return false;
      }
      if (poll(&ready, 1, 100) <= 0) {
        continue;
      }
      char chunk[512];
      const ssize_t got = read(report_, chunk, sizeof chunk);
      if (got <= 0) {
        return false;
      }
      said_.append(chunk, static_cast<size_t>(got));
    }
    return true;
  }
  const std::string& said() const { return said_; }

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
  std::string said_;
};

bool Exists(pid_t pid) {
  return kill(pid, 0) == 0 || errno != ESRCH;
}

// Whether pkexec started the process: it tells the program it runs who asked.
bool StartedByPkexec(pid_t pid) {
  std::ifstream file("/proc/" + std::to_string(pid) + "/environ");
  std::string environment((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  return environment.find("PKEXEC_UID=") != std::string::npos;
}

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
  static void SetUpTestSuite() { PrivateSystem::RestartPolkit(PrivateSystem::Rule::kAuthorise); }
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

// The helper cleans up after the dialog: a dialog killed, or left without its display, leaves no
// handler route behind, and the routes of others stay.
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

// The helper is killed while the dialog is idle: the dialog starts another at once and hands it
// the handler's route, which the new helper deletes when the dialog is killed in turn. Run as a
// user through pkexec, or as root, where the dialog starts the helper itself.
struct HelperKilled {
  const char* name;
  bool asRoot;
};

void PrintTo(const HelperKilled& c, std::ostream* out) {
  *out << c.name;
}

class AuthorisedHelperKilled : public Authorised,
                               public ::testing::WithParamInterface<HelperKilled> {};

TEST_P(AuthorisedHelperKilled, TheNextHelperIsToldOfTheHandlersRouteAndDeletesIt) {
  const std::vector<WitnessRow> before = IpRouteRows();
  UserDialog dialog(ns_.Name(), OnX(), "handler-add,await-replacement", GetParam().asRoot);
  ASSERT_TRUE(dialog.ReportUntil("awaiting replacement")) << dialog.said() << dialog.Output();
  ASSERT_TRUE(Has(dialog.said(), "pressed: handler-add tooltip: ")) << dialog.said();
  ASSERT_TRUE(HandlerRouteThere());
  const pid_t first = HelperOf(dialog.pid());
  ASSERT_GT(first, 0) << "no helper";
  EXPECT_EQ(StartedByPkexec(first), !GetParam().asRoot);
  ASSERT_EQ(kill(first, SIGKILL), 0);

  const std::string report = dialog.Report();
  ASSERT_TRUE(Has(report, "replaced")) << dialog.said() << dialog.Output();
  EXPECT_TRUE(Has(report, "log: SUCCEED Handler Add CAI:12  Gate: 10.1.0.1")) << report;
  const pid_t next = HelperOf(dialog.pid());
  EXPECT_GT(next, 0);
  EXPECT_NE(next, first);
  EXPECT_TRUE(HandlerRouteThere()) << "the killed helper deleted nothing";
  ASSERT_TRUE(dialog.End(SIGKILL).has_value());
  EXPECT_TRUE(WaitForHandlerRoute(false)) << dialog.Output();
  EXPECT_EQ(IpRouteRows(), before) << "only the handler's own route was to go";
}

INSTANTIATE_TEST_SUITE_P(WhileIdle, AuthorisedHelperKilled,
                         ::testing::Values(HelperKilled{"ThroughPkexec", false},
                                           HelperKilled{"AsRoot", true}),
                         [](const auto& info) { return std::string(info.param.name); });

// Why no change can be made, as the buttons say it: each with its own words.
struct NoRight {
  const char* name;
  PrivateSystem::Rule rule;
  const char* toolTip;
};

void PrintTo(const NoRight& c, std::ostream* out) {
  *out << c.name;
}

class WithoutTheRight : public PolkitPath, public ::testing::WithParamInterface<NoRight> {
 protected:
  void SetUp() override {
    PolkitPath::SetUp();
    PrivateSystem::RestartPolkit(GetParam().rule);
  }
};

TEST_P(WithoutTheRight, EveryChangeLogsItsFailureLineNothingChangesAndTheButtonsSayWhy) {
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
  EXPECT_TRUE(report.find("pressed: handler-remove tooltip: " + std::string(GetParam().toolTip)) !=
              std::string::npos)
      << report;
  EXPECT_EQ(IpRouteRows(), before);
  ASSERT_TRUE(dialog.End(SIGTERM).has_value()) << dialog.Output();
  EXPECT_EQ(IpRouteRows(), before);
}

INSTANTIATE_TEST_SUITE_P(
    Table, WithoutTheRight,
    ::testing::Values(NoRight{"RefusedByPolkit", PrivateSystem::Rule::kRefuse,
                              "Changing routes was not authorised: polkit refused it."},
                      NoRight{"NoAuthenticationAgent", PrivateSystem::Rule::kAskAnAdministrator,
                              "Changing routes needs an administrator's authorisation, but no "
                              "polkit authentication agent runs to ask for it."}),
    [](const auto& info) { return std::string(info.param.name); });

// pkttyagent, the text agent, on a terminal of its own, registered for the dialog's process: it
// asks for the password and never gets one, so pkexec waits. The file registered is written once
// the agent has closed its notification descriptor, which it does once polkitd knows it.
class SilentAgent {
 public:
  SilentAgent(pid_t dialog, const std::string& registered) {
    const int quiet = open("/dev/null", O_WRONLY | O_CLOEXEC);
    pid_ =
        SpawnProcess({"setsid", "sh", "-c",
                      "sleep 300 | script -q -c 'pkttyagent --process " + std::to_string(dialog) +
                          " --notify-fd 3 3>&1 >/dev/null | { cat >/dev/null; echo yes > " +
                          registered + "; }' /dev/null"},
                     quiet);
    close(quiet);
  }
  ~SilentAgent() {
    if (pid_ > 0) {
      kill(-pid_, SIGKILL);
      kill(pid_, SIGKILL);
      int status = 0;
      waitpid(pid_, &status, 0);
    }
  }

 private:
  pid_t pid_ = -1;
};

class AsksAnAdministrator : public PolkitPath {
 protected:
  static void SetUpTestSuite() {
    PrivateSystem::RestartPolkit(PrivateSystem::Rule::kAskAnAdministrator);
  }
};

// pkexec waits for the agent: the dialog shows that it waits and still answers a SIGTERM, which
// ends pkexec and the dialog, leaving no process and no route.
TEST_F(AsksAnAdministrator, SigtermWhilePkexecWaitsEndsTheDialogAndLeavesNothing) {
  const std::vector<WitnessRow> before = IpRouteRows();
  char work[] = "/tmp/korvel-e2e-agent-XXXXXX";
  ASSERT_NE(mkdtemp(work), nullptr);
  chmod(work, 0755);  // the dialog, run as the test user, looks for the go file there
  const std::string registered = std::string(work) + "/registered";
  const std::string go = std::string(work) + "/go";
  UserDialog dialog(ns_.Name(), OnX(), "await-go,handler-add", false, go);
  std::optional<SilentAgent> agent;
  agent.emplace(dialog.pid(), registered);
  bool isRegistered = false;
  for (auto deadline = Clock::now() + kPatience; !isRegistered && Clock::now() < deadline;) {
    std::error_code noFileYet;
    isRegistered = std::filesystem::file_size(registered, noFileYet) > 0 && !noFileYet;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  ASSERT_TRUE(isRegistered) << "pkttyagent did not register";
  std::ofstream(go).close();
  ASSERT_TRUE(dialog.ReportUntil(
      "waiting: handler-add tooltip: Waiting for Korvel's route helper, which may first ask "
      "for an administrator's authorisation."))
      << dialog.said() << dialog.Output();
  const std::vector<pid_t> pkexec = ChildrenNamed(dialog.pid(), "pkexec");
  ASSERT_EQ(pkexec.size(), 1u) << "pkexec is not waiting";

  const std::optional<int> status = dialog.End(SIGTERM);
  ASSERT_TRUE(status.has_value()) << "the dialog did not end\n" << dialog.Output();
  EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << HowItEnded(*status);
  EXPECT_FALSE(Exists(pkexec.front())) << "pkexec outlived the dialog";
  agent.reset();
  EXPECT_EQ(IpRouteRows(), before);
  std::error_code ignored;
  std::filesystem::remove_all(work, ignored);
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

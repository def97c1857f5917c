// The real program in a private network namespace: a route added through "Use Route Handler" is
// deleted when a termination signal ends the program, which then exits normally.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <optional>
#include <ostream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/NetnsFixture.h"

namespace korvel::test {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr auto kPatience = 10s;
constexpr auto kPollInterval = 50ms;

// Sanitized builds: the preloaded library comes before the sanitizer's runtime, and the Qt
// libraries hold memory to the end on purpose; neither is what these tests look at.
std::string SanitizerOptions() {
  const char* inherited = std::getenv("ASAN_OPTIONS");
  std::string options = inherited != nullptr ? inherited : "";
  return options + (options.empty() ? "" : ":") + "verify_asan_link_order=0:detect_leaks=0";
}

std::string HowItEnded(int status) {
  if (WIFEXITED(status)) {
    return "exit status " + std::to_string(WEXITSTATUS(status));
  }
  if (WIFSIGNALED(status)) {
    return "killed by signal " + std::to_string(WTERMSIG(status)) + " (" +
           strsignal(WTERMSIG(status)) + ")";
  }
  return "status " + std::to_string(status);
}

// The program started in a namespace, with its output in a file for the failure messages. A
// program still running when this goes is killed.
class RunningProgram {
 public:
  explicit RunningProgram(const std::string& ns) {
    char path[] = "/tmp/korvel-e2e-XXXXXX";
    const int output = mkstemp(path);
    outputPath_ = path;
    int ends[2];
    if (output < 0 || pipe2(ends, O_CLOEXEC) != 0) {
      if (output >= 0) {
        close(output);
      }
      return;
    }
    clicked_ = ends[0];
    const std::vector<std::string> argv = {"ip",
                                           "netns",
                                           "exec",
                                           ns,
                                           "env",
                                           "QT_QPA_PLATFORM=offscreen",
                                           std::string("LD_PRELOAD=") + KORVEL_CLICK_ON_START,
                                           "KORVEL_E2E_CLICKED_FD=" + std::to_string(ends[1]),
                                           "ASAN_OPTIONS=" + SanitizerOptions(),
                                           KORVEL_PROGRAM};
    std::vector<char*> args;
    for (const std::string& arg : argv) {
      args.push_back(const_cast<char*>(arg.c_str()));
    }
    args.push_back(nullptr);
    pid_ = fork();
    if (pid_ == 0) {
      Exec(args.data(), output, ends[1]);
    }
    close(ends[1]);
    close(output);
  }

  ~RunningProgram() {
    if (running()) {
      kill(pid_, SIGKILL);
      int status = 0;
      waitpid(pid_, &status, 0);
    }
    if (clicked_ >= 0) {
      close(clicked_);
    }
    unlink(outputPath_.c_str());
  }

  bool running() const { return pid_ > 0 && !status_; }
  pid_t pid() const { return pid_; }

  // What the preloaded library said within the patience; empty when the program ended or
  // stayed silent.
  std::string WaitForClick() {
    std::string said;
    const auto deadline = Clock::now() + kPatience;
    while (said.find('\n') == std::string::npos && Clock::now() < deadline) {
      pollfd fd = {clicked_, POLLIN, 0};
      const auto left =
          std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
      if (poll(&fd, 1, static_cast<int>(left.count())) <= 0) {
        continue;
      }
      char chunk[64];
      const ssize_t got = read(clicked_, chunk, sizeof chunk);
      if (got <= 0) {
        break;
      }
      said.append(chunk, static_cast<size_t>(got));
    }
    return said;
  }

  // The wait status once the program has ended within the patience.
  std::optional<int> WaitForExit() {
    const auto deadline = Clock::now() + kPatience;
    while (!status_ && Clock::now() < deadline) {
      int status = 0;
      if (waitpid(pid_, &status, WNOHANG) == pid_) {
        status_ = status;
      } else {
        std::this_thread::sleep_for(kPollInterval);
      }
    }
    return status_;
  }

  std::string Output() const {
    std::ifstream file(outputPath_);
    std::ostringstream text;
    text << file.rdbuf();
    return "program output:\n" + text.str();
  }

 private:
  // In the child: nothing but system calls between fork and exec.
  [[noreturn]] static void Exec(char** argv, int output, int clicked) {
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    const int nothing = open("/dev/null", O_RDONLY);
    dup2(nothing, STDIN_FILENO);
    dup2(output, STDOUT_FILENO);
    dup2(output, STDERR_FILENO);
    fcntl(clicked, F_SETFD, 0);
    execvp(argv[0], argv);
    _exit(127);
  }

  pid_t pid_ = -1;
  int clicked_ = -1;
  std::string outputPath_;
  std::optional<int> status_;
};

struct SignalCase {
  int number;
  const char* name;
};

void PrintTo(const SignalCase& signal, std::ostream* out) {
  *out << signal.name;
}

class SignalTeardown : public NetnsTest, public ::testing::WithParamInterface<SignalCase> {
 protected:
  // One adapter whose gateway the dialog shows first, and a route to the handler's network
  // through another adapter that is not the handler's to delete.
  void SetUp() override {
    NetnsTest::SetUp();
    if (HasFatalFailure()) {
      return;
    }
    AddAdapter("ke0", "10.1.0.2/24");
    AddAdapter("ke1", "10.2.0.2/24");
    IpBatch(
        "route add default via 10.1.0.1 metric 100\n"
        "route add default via 10.2.0.1 metric 200\n"
        "route add 12.0.0.0/8 via 10.2.0.1\n");
  }

  // The handler's route: CAI 12 at start-up, the first address's gateway, metric 32.
  bool HandlerRouteThere() {
    CommandResult shown = ns_.Ip({"-j", "route", "show", "12.0.0.0/8"});
    nlohmann::json routes = nlohmann::json::parse(shown.out, nullptr, false);
    if (!shown.Ok() || !routes.is_array()) {
      return false;
    }
    for (const nlohmann::json& route : routes) {
      if (route.value("gateway", "") == "10.1.0.1" && route.value("dev", "") == "ke0" &&
          route.value("metric", 0) == 32 && route.value("protocol", "") == "static") {
        return true;
      }
    }
    return false;
  }

  bool WaitForHandlerRoute() {
    const auto deadline = Clock::now() + kPatience;
    while (!HandlerRouteThere()) {
      if (Clock::now() >= deadline) {
        return false;
      }
      std::this_thread::sleep_for(kPollInterval);
    }
    return true;
  }
};

TEST_P(SignalTeardown, SignalEndsTheProgramAsEscapeDoesAndItsRouteGoes) {
  const std::vector<WitnessRow> before = IpRouteRows();
  RunningProgram program(ns_.Name());
  ASSERT_GT(program.pid(), 0) << "could not start " << KORVEL_PROGRAM;

  ASSERT_EQ(program.WaitForClick(), "clicked\n") << "the dialog's button was not pressed\n"
                                                 << program.Output();
  ASSERT_TRUE(WaitForHandlerRoute()) << "no handler route 12.0.0.0/8 via 10.1.0.1 metric 32\n"
                                     << program.Output();

  ASSERT_EQ(kill(program.pid(), GetParam().number), 0) << std::strerror(errno);
  std::optional<int> status = program.WaitForExit();
  ASSERT_TRUE(status.has_value()) << "still running after " << GetParam().name << "\n"
                                  << program.Output();
  EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << HowItEnded(*status) << "\n"
                                                               << program.Output();
  EXPECT_FALSE(HandlerRouteThere());
  EXPECT_EQ(IpRouteRows(), before) << "only the handler's own route was to go";
}

INSTANTIATE_TEST_SUITE_P(TerminationSignals, SignalTeardown,
                         ::testing::Values(SignalCase{SIGTERM, "SIGTERM"},
                                           SignalCase{SIGHUP, "SIGHUP"},
                                           SignalCase{SIGINT, "SIGINT"}),
                         [](const ::testing::TestParamInfo<SignalCase>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
}  // namespace korvel::test

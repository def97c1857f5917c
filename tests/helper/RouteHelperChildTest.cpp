// The dialog's side of the route helper, with stand-ins for pkexec: how a dismissed or refused
// authorisation, no authentication agent, a missing program and a helper that breaks the protocol
// or ends are told apart; that starting never waits; and what the child gets (no environment, a
// session of its own, no terminal).
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>

#include <cerrno>
#include <fstream>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "helper/HelperRequests.h"
#include "programs/linux/RouteHelperChild.h"

namespace korvel::test {
namespace {

using route_helper::Answer;
using route_helper::AnswerKind;
using route_helper::HelperState;
using route_helper::RouteHelperChild;

// A file of its own, which a stand-in appends a line to each time it runs.
class RunLog {
 public:
  RunLog() {
    char path[] = "/tmp/korvel-helper-runs-XXXXXX";
    const int fd = mkstemp(path);
    close(fd);
    path_ = path;
  }
  ~RunLog() { unlink(path_.c_str()); }
  const std::string& path() const { return path_; }
  std::string Text() const {
    std::ifstream file(path_);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
  }
  size_t Runs() const {
    const std::string text = Text();
    return static_cast<size_t>(std::count(text.begin(), text.end(), '\n'));
  }

 private:
  std::string path_;
};

// A stand-in for pkexec: writes its environment to the log, then does what the script says.
std::vector<std::string> StandIn(const RunLog& log, const std::string& then) {
  return {"/bin/sh", "-c",
          "env | tr '\\n' ' ' >> '" + log.path() + "'; echo >> '" + log.path() + "'; " + then};
}

// The shell's printf text of an answer record, as a helper writes it.
std::string PrintfOf(const Answer& answer) {
  std::string text = "printf '";
  for (const uint8_t byte : route_helper::EncodeAnswer(answer)) {
    char octal[8];
    std::snprintf(octal, sizeof octal, "\\%03o", byte);
    text += octal;
  }
  return text + "'";
}

// Starts the helper and reads its first answer once it is there, as the event loop would.
void StartAndSettle(RouteHelperChild& helper) {
  if (!helper.Begin() || !helper.starting()) {
    return;
  }
  pollfd ready = {helper.answerFd(), POLLIN, 0};
  ASSERT_GT(poll(&ready, 1, 10000), 0) << "no first answer";
  helper.Settle();
}

struct StartCase {
  const char* name;
  std::string then;  // what the stand-in does after logging
  HelperState state;
  Status status;
};

void PrintTo(const StartCase& c, std::ostream* out) {
  *out << c.name;
}

class HelperThatDoesNotStart : public ::testing::TestWithParam<StartCase> {};

TEST_P(HelperThatDoesNotStart, FailsTheChangeSaysWhyAndStartsAgainNextTime) {
  RunLog log;
  RouteHelperChild helper(StandIn(log, GetParam().then));
  std::vector<HelperState> heard;
  helper.OnStateChange([&](HelperState state) { heard.push_back(state); });

  StartAndSettle(helper);
  EXPECT_EQ(helper.state(), GetParam().state);
  EXPECT_FALSE(helper.running());
  EXPECT_EQ(heard, (std::vector<HelperState>{HelperState::kStarting, GetParam().state}));
  EXPECT_EQ(helper.Ask(CreateRequest()), GetParam().status);
  EXPECT_EQ(log.Runs(), 1u) << "a request never starts the helper";
  StartAndSettle(helper);
  EXPECT_EQ(helper.state(), GetParam().state);
  EXPECT_EQ(log.Runs(), 2u) << "each start asks again";
}

// pkexec's words on its standard error, as it says them; its exit status when it says nothing
// known.
INSTANTIATE_TEST_SUITE_P(
    Table, HelperThatDoesNotStart,
    ::testing::Values(
        StartCase{"Dismissed",
                  "echo 'Error executing command as another user: Request dismissed' >&2; exit 126",
                  HelperState::kDismissed, kErrnoStatusBase + EACCES},
        StartCase{"DismissedSilently", "exit 126", HelperState::kDismissed,
                  kErrnoStatusBase + EACCES},
        StartCase{"NotAuthorised",
                  "printf 'Error executing command as another user: Not authorized\n\nThis "
                  "incident has been reported.\n' >&2; exit 127",
                  HelperState::kRefused, kErrnoStatusBase + EACCES},
        StartCase{"NoAuthenticationAgent",
                  "echo 'Error executing command as another user: No authentication agent "
                  "found.' >&2; exit 127",
                  HelperState::kNoAgent, kErrnoStatusBase + EACCES},
        StartCase{"HelperNotThere",
                  "echo 'Cannot run program /x: No such file or directory' >&2; exit 127",
                  HelperState::kMissing, kErrnoStatusBase + ENOENT},
        StartCase{"EndsSilently", "exit 0", HelperState::kEnded, kErrnoStatusBase + EPIPE},
        StartCase{"SaysNonsense", "printf 0123456789abcdef; exit 0", HelperState::kEnded,
                  kErrnoStatusBase + EPIPE},
        StartCase{"HasNoKernelSocket", PrintfOf({AnswerKind::kReady, 1}) + "; exit 1",
                  HelperState::kEnded, kErrnoStatusBase + EPIPE},
        StartCase{"KilledByASignal", "kill -9 $$", HelperState::kEnded, kErrnoStatusBase + EPIPE}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(RouteHelperChild, AMissingProgramIsTold) {
  for (const std::vector<std::string>& command :
       {std::vector<std::string>{}, std::vector<std::string>{"/nonexistent/pkexec", "/x"}}) {
    RouteHelperChild helper(command);
    EXPECT_FALSE(helper.Begin());
    EXPECT_EQ(helper.state(), HelperState::kMissing);
    EXPECT_EQ(helper.Ask(CreateRequest()), kErrnoStatusBase + ENOENT);
  }
}

// Starting returns before the helper's first answer; a running helper that ends between requests
// is noticed from its output, without a request.
TEST(RouteHelperChild, StartingNeverWaitsAndAnEndIsNoticedWhileIdle) {
  RunLog log;
  RouteHelperChild helper(
      StandIn(log, PrintfOf({AnswerKind::kReady, kStatusOk}) + "; read -r line; sleep 0.3"));
  ASSERT_TRUE(helper.Begin());
  EXPECT_TRUE(helper.starting());
  StartAndSettle(helper);
  ASSERT_TRUE(helper.running());
  helper.Settle();
  EXPECT_TRUE(helper.running()) << "nothing to read yet";
  // Any request ends the stand-in's read; it then goes without answering.
  EXPECT_EQ(helper.Ask(CreateRequest()), kErrnoStatusBase + EPIPE);
  EXPECT_EQ(helper.state(), HelperState::kEnded);
}

TEST(RouteHelperChild, ARunningHelperThatIsKilledIsNoticedFromItsOutput) {
  RunLog log;
  RouteHelperChild helper(StandIn(log, "echo $$ >> '" + log.path() + "'; " +
                                           PrintfOf({AnswerKind::kReady, kStatusOk}) +
                                           "; exec sleep 30"));
  StartAndSettle(helper);
  ASSERT_TRUE(helper.running());
  const std::string text = log.Text();
  const pid_t pid = std::stoi(text.substr(text.rfind(' ', text.size() - 2) + 1));
  ASSERT_EQ(kill(pid, SIGKILL), 0);
  pollfd ended = {helper.answerFd(), POLLIN, 0};
  ASSERT_GT(poll(&ended, 1, 10000), 0);
  helper.Settle();
  EXPECT_EQ(helper.state(), HelperState::kEnded);
}

// The child is in a session of its own, so it has no controlling terminal to ask on and a
// terminal's signals do not reach it; it is given no environment of the dialog's.
TEST(RouteHelperChild, TheChildHasASessionOfItsOwnNoTerminalAndNoEnvironment) {
  setenv("KORVEL_TEST_MARKER", "from-the-dialog", 1);
  RunLog log;
  RouteHelperChild helper(
      StandIn(log, "set -- $(cat /proc/$$/stat); echo \"pid=$1 session=$6 tty=$7\" >> '" +
                       log.path() + "'; exit 127"));
  StartAndSettle(helper);
  unsetenv("KORVEL_TEST_MARKER");
  const std::string text = log.Text();
  EXPECT_EQ(text.find("KORVEL_TEST_MARKER"), std::string::npos) << text;
  EXPECT_EQ(text.find("HOME="), std::string::npos) << text;
  const size_t pid = text.find("pid=");
  ASSERT_NE(pid, std::string::npos) << text;
  const std::string own = text.substr(pid + 4, text.find(' ', pid) - pid - 4);
  EXPECT_NE(text.find("session=" + own + " "), std::string::npos) << text;
  EXPECT_NE(text.find("tty=0\n"), std::string::npos) << text;
}

// A descriptor the dialog was given open (not close-on-exec) does not reach the child.
TEST(RouteHelperChild, TheChildGetsOnlyItsThreePipes) {
  RunLog log;
  // Far above what the shell opens for itself (its glob reads the folder through one).
  const int inherited = fcntl(STDOUT_FILENO, F_DUPFD, 40);
  ASSERT_GE(inherited, 0);
  RouteHelperChild helper(StandIn(log, "for f in /proc/$$/fd/*; do printf '%s ' \"${f##*/}\" >> '" +
                                           log.path() + "'; done; echo >> '" + log.path() +
                                           "'; exit 127"));
  StartAndSettle(helper);
  close(inherited);
  const std::string text = log.Text();
  EXPECT_NE(text.find("\n0 1 2 "), std::string::npos) << text;
  EXPECT_EQ(text.find(" " + std::to_string(inherited) + " "), std::string::npos) << text;
}

// The dialog ends while pkexec still asks: pkexec and whatever it started in its session go.
TEST(RouteHelperChild, EndingTheDialogWhileItWaitsEndsPkexec) {
  RunLog log;
  pid_t pid = 0;
  {
    RouteHelperChild helper(StandIn(log, "echo $$ >> '" + log.path() + "'; exec sleep 30"));
    ASSERT_TRUE(helper.Begin());
    for (int i = 0; i < 200 && log.Runs() < 2; ++i) {
      usleep(10 * 1000);
    }
    const std::string text = log.Text();
    pid = std::stoi(text.substr(text.rfind(' ', text.size() - 2) + 1));
    EXPECT_TRUE(helper.starting());
  }
  EXPECT_NE(kill(pid, 0), 0) << "still there";
}

}  // namespace
}  // namespace korvel::test

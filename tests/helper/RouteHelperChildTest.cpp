// The dialog's side of the route helper, with stand-ins for pkexec: how a dismissed or refused
// authorisation, a missing program and a helper that breaks the protocol end a change.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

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

TEST_P(HelperThatDoesNotStart, FailsTheChangeSaysWhyAndAsksAgainNextTime) {
  RunLog log;
  RouteHelperChild helper(StandIn(log, GetParam().then));
  std::vector<HelperState> heard;
  helper.OnStateChange([&](HelperState state) { heard.push_back(state); });

  EXPECT_EQ(helper.Ask(CreateRequest()), GetParam().status);
  EXPECT_EQ(helper.state(), GetParam().state);
  EXPECT_FALSE(helper.running());
  EXPECT_EQ(heard, std::vector<HelperState>{GetParam().state});
  EXPECT_EQ(helper.Ask(DeleteRequest()), GetParam().status);
  EXPECT_EQ(log.Runs(), 2u) << "each change asks again";
}

INSTANTIATE_TEST_SUITE_P(
    Table, HelperThatDoesNotStart,
    ::testing::Values(
        StartCase{"Dismissed", "exit 126", HelperState::kCancelled, kErrnoStatusBase + EACCES},
        StartCase{"NotAuthorised", "exit 127", HelperState::kRefused, kErrnoStatusBase + EACCES},
        StartCase{"EndsSilently", "exit 0", HelperState::kEnded, kErrnoStatusBase + EPIPE},
        StartCase{"SaysNonsense", "printf 0123456789abcdef; exit 0", HelperState::kEnded,
                  kErrnoStatusBase + EPIPE},
        StartCase{"KilledByASignal", "kill -9 $$", HelperState::kEnded, kErrnoStatusBase + EPIPE}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(RouteHelperChild, AMissingProgramFailsTheChangeAsUnavailable) {
  for (const std::vector<std::string>& command :
       {std::vector<std::string>{}, std::vector<std::string>{"/nonexistent/pkexec", "/x"}}) {
    RouteHelperChild helper(command);
    EXPECT_EQ(helper.Ask(CreateRequest()), kErrnoStatusBase + ENOENT);
    EXPECT_EQ(helper.state(), HelperState::kUnavailable);
  }
}

// What needs no right never starts the helper (nor asks for an authorisation).
TEST(RouteHelperChild, AskIfRunningStartsNothing) {
  RunLog log;
  RouteHelperChild helper(StandIn(log, "exit 127"));
  EXPECT_NE(helper.AskIfRunning(ForgetRequest()), kStatusOk);
  EXPECT_EQ(helper.state(), HelperState::kNotStarted);
  EXPECT_EQ(log.Runs(), 0u);
}

// pkexec is given no environment of the dialog's: nothing of the user's reaches the root side.
TEST(RouteHelperChild, TheHelperIsStartedWithoutTheDialogsEnvironment) {
  setenv("KORVEL_TEST_MARKER", "from-the-dialog", 1);
  RunLog log;
  RouteHelperChild helper(StandIn(log, "exit 127"));
  helper.Ask(CreateRequest());
  unsetenv("KORVEL_TEST_MARKER");
  EXPECT_EQ(log.Text().find("KORVEL_TEST_MARKER"), std::string::npos) << log.Text();
  EXPECT_EQ(log.Text().find("HOME="), std::string::npos) << log.Text();
}

}  // namespace
}  // namespace korvel::test

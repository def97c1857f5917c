// The real route helper, started as the dialog starts it but without pkexec (the tests run as
// root), in a private network namespace with ip as the witness: route changes made through it,
// and the route handler's routes deleted when the dialog goes without its goodbye, and only then.
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <ostream>
#include <string>
#include <thread>

#include "adapters/AdapterList.h"
#include "handler/RouteHandlerTable.h"
#include "programs/linux/HelperRoutedIpHelper.h"
#include "routing/RoutePrimitives.h"
#include "support/Ipv4.h"
#include "support/NetnsFixture.h"

namespace korvel::test {
namespace {

using route_helper::HelperRoutedIpHelper;
using route_helper::RouteHelperChild;

class RouteHelperKernelTest : public NetnsTest {
 protected:
  RouteHelperKernelTest()
      : NetnsTest(VethAdapter("ke0", "10.1.0.2/24") + VethAdapter("ke1", "10.2.0.2/24") +
                  "route add default via 10.1.0.1 metric 100\n"
                  "route add 12.0.0.0/8 via 10.2.0.1\n") {}

  bool HasRoute(const WitnessRow& wanted) {
    for (const WitnessRow& row : IpRouteRows()) {
      if (row == wanted) {
        return true;
      }
    }
    return false;
  }

  // Polls ip until the route is there or gone, within ten seconds.
  bool WaitFor(const WitnessRow& route, bool there) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (HasRoute(route) != there) {
      if (std::chrono::steady_clock::now() >= deadline) {
        return false;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return true;
  }

  WitnessRow HandlerRoute() { return ClassARow("12.0.0.0", "10.1.0.1", "ke0", 32); }
  WitnessRow LastingRoute() { return ClassARow("13.0.0.0", "10.1.0.1", "ke0", 32); }
};

std::vector<std::string> HelperCommand() {
  return {KORVEL_ROUTE_HELPER};
}

// Starting returns at once; the dialog reads the first answer from its event loop, the test here.
bool Started(RouteHelperChild& helper) {
  pollfd ready = {-1, POLLIN, 0};
  if (!helper.Begin() || (ready.fd = helper.answerFd()) < 0 || poll(&ready, 1, 10000) <= 0) {
    return false;
  }
  helper.Settle();
  return helper.running();
}

TEST_F(RouteHelperKernelTest, ChangesMadeThroughTheHelperAreTheKernelsChanges) {
  const std::vector<WitnessRow> before = IpRouteRows();
  RouteHelperChild helper(HelperCommand());
  HelperRoutedIpHelper platform(helper);
  ASSERT_EQ(platform.SocketStartup(), kStatusOk);
  ASSERT_TRUE(Started(helper));
  ForwardRow created;
  ASSERT_TRUE(AddRoute(platform, Ipv4(13, 0, 0, 0), Ipv4(255, 0, 0, 0), Ipv4(10, 1, 0, 1),
                       IfIndex("ke0"), 32, &created));
  EXPECT_TRUE(helper.running());
  EXPECT_TRUE(HasRoute(LastingRoute()));
  EXPECT_FALSE(AddRoute(platform, Ipv4(13, 0, 0, 0), Ipv4(255, 0, 0, 0), Ipv4(10, 1, 0, 1),
                        IfIndex("ke0"), 32))
      << "the same route twice";
  EXPECT_TRUE(DeleteCreatedRoute(platform, created));
  EXPECT_EQ(IpRouteRows(), before);
  // Remove: the first main-table route to 12.0.0.0, another maker's, exactly as listed.
  EXPECT_TRUE(DeleteRoute(platform, Ipv4(12, 0, 0, 0)));
  EXPECT_FALSE(HasRoute(ClassARow("12.0.0.0", "10.2.0.1", "ke1", 0)));
}

// How the dialog's process ends, in a child process of the test that makes the routes.
struct ClientEnd {
  const char* name;
  bool orderly;  // goodbye (the dialog's teardown left the handler's route in place for the test)
  bool handlerRouteGoes;
};

void PrintTo(const ClientEnd& end, std::ostream* out) {
  *out << end.name;
}

class DialogGoes : public RouteHelperKernelTest, public ::testing::WithParamInterface<ClientEnd> {};

// In the child: the route handler's route and a route of "Add Route" through one helper; then the
// process ends as the case says, the helper outliving it.
[[noreturn]] void MakeRoutesAndEnd(uint32_t ifIndex, bool orderly) {
  {
    RouteHelperChild helper(HelperCommand());
    HelperRoutedIpHelper platform(helper);
    bool made = platform.SocketStartup() == kStatusOk && Started(helper);
    // As the route handler does: the route is announced just before it is created.
    ForwardRow created;
    made = made &&
           AddRoute(platform, Ipv4(12, 0, 0, 0), Ipv4(255, 0, 0, 0), Ipv4(10, 1, 0, 1), ifIndex, 32,
                    &created, [&](const ForwardRow& intended) { platform.Creating(intended); });
    platform.Created(created);
    made = made && AddRoute(platform, Ipv4(13, 0, 0, 0), Ipv4(255, 0, 0, 0), Ipv4(10, 1, 0, 1),
                            ifIndex, 32);
    if (!made) {
      _exit(2);
    }
    if (!orderly) {
      raise(SIGKILL);
    }
  }
  _exit(0);
}

TEST_P(DialogGoes, TheHelperDeletesOnlyTheHandlersRouteAndOnlyWithoutAGoodbye) {
  const std::vector<WitnessRow> before = IpRouteRows();
  const uint32_t ifIndex = IfIndex("ke0");
  const pid_t dialog = fork();
  ASSERT_GE(dialog, 0);
  if (dialog == 0) {
    MakeRoutesAndEnd(ifIndex, GetParam().orderly);
  }
  int status = 0;
  ASSERT_EQ(waitpid(dialog, &status, 0), dialog);
  ASSERT_FALSE(WIFEXITED(status) && WEXITSTATUS(status) == 2) << "the routes were not made";

  EXPECT_TRUE(WaitFor(HandlerRoute(), !GetParam().handlerRouteGoes));
  // The helper has ended either way; what stands now stays.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_EQ(HasRoute(HandlerRoute()), !GetParam().handlerRouteGoes);
  EXPECT_TRUE(HasRoute(LastingRoute())) << "\"Add Route\"'s route is not the handler's";
  EXPECT_TRUE(HasRoute(ClassARow("12.0.0.0", "10.2.0.1", "ke1", 0))) << "another maker's route";
  std::vector<WitnessRow> after = IpRouteRows();
  std::erase(after, LastingRoute());
  std::erase(after, HandlerRoute());
  EXPECT_EQ(after, before);
}

INSTANTIATE_TEST_SUITE_P(Table, DialogGoes,
                         ::testing::Values(ClientEnd{"KilledWithoutGoodbye", false, true},
                                           ClientEnd{"OrderlyGoodbye", true, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// The child's helper, a child of its own whose name the kernel keeps cut to 15 characters.
pid_t OwnHelper() {
  for (const std::filesystem::directory_entry& entry :
       std::filesystem::directory_iterator("/proc")) {
    std::ifstream stat(entry.path() / "stat");
    std::string pid;
    std::string name;
    std::string state;
    pid_t parent = 0;
    if (stat >> pid >> name >> state >> parent && parent == getpid() &&
        name == "(korvel-route-he)") {
      return std::stoi(pid);
    }
  }
  return 0;
}

// The helper that made the handler's route is killed; the one started after it is handed the
// route and deletes it when the dialog goes in turn. Without the hand-over the route would stay.
TEST_F(RouteHelperKernelTest, AHelperThatReplacesAKilledOneDeletesTheRouteItWasHanded) {
  const std::vector<WitnessRow> before = IpRouteRows();
  const uint32_t ifIndex = IfIndex("ke0");
  const pid_t dialog = fork();
  ASSERT_GE(dialog, 0);
  if (dialog == 0) {
    RouteHelperChild helper(HelperCommand());
    HelperRoutedIpHelper platform(helper);
    ForwardRow created;
    if (platform.SocketStartup() != kStatusOk || !Started(helper) ||
        !AddRoute(platform, Ipv4(12, 0, 0, 0), Ipv4(255, 0, 0, 0), Ipv4(10, 1, 0, 1), ifIndex, 32,
                  &created, [&](const ForwardRow& intended) { platform.Creating(intended); })) {
      _exit(2);
    }
    platform.Created(created);
    pollfd ended = {helper.answerFd(), POLLIN, 0};
    if (kill(OwnHelper(), SIGKILL) != 0 || poll(&ended, 1, 10000) <= 0) {
      _exit(3);
    }
    helper.Settle();
    if (helper.running() || !Started(helper) || !platform.HandOver()) {
      _exit(4);
    }
    raise(SIGKILL);
  }
  int status = 0;
  ASSERT_EQ(waitpid(dialog, &status, 0), dialog);
  ASSERT_TRUE(WIFSIGNALED(status)) << "the child failed at step " << WEXITSTATUS(status);
  EXPECT_TRUE(WaitFor(HandlerRoute(), false)) << "the second helper did not delete it";
  EXPECT_EQ(IpRouteRows(), before);
}

// The helper's delete of a route that was replaced: the route in its place stays.
TEST_F(RouteHelperKernelTest, ARouteThatReplacedTheHandlersStaysWhenTheDialogGoes) {
  const uint32_t ifIndex = IfIndex("ke0");
  const pid_t dialog = fork();
  ASSERT_GE(dialog, 0);
  if (dialog == 0) {
    RouteHelperChild helper(HelperCommand());
    HelperRoutedIpHelper platform(helper);
    ForwardRow created;
    if (platform.SocketStartup() != kStatusOk || !Started(helper) ||
        !AddRoute(platform, Ipv4(12, 0, 0, 0), Ipv4(255, 0, 0, 0), Ipv4(10, 1, 0, 1), ifIndex, 32,
                  &created, [&](const ForwardRow& intended) { platform.Creating(intended); })) {
      _exit(2);
    }
    // Someone replaces the route with one that differs only in its protocol.
    if (system("ip route replace 12.0.0.0/8 via 10.1.0.1 dev ke0 metric 32 proto boot") != 0) {
      _exit(3);
    }
    raise(SIGKILL);
  }
  int status = 0;
  ASSERT_EQ(waitpid(dialog, &status, 0), dialog);
  ASSERT_TRUE(WIFSIGNALED(status)) << "the child did not make its routes: " << status;
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  bool replacementThere = false;
  for (const WitnessRow& row : IpRouteRows()) {
    replacementThere =
        replacementThere || (row.destination == Ipv4(12, 0, 0, 0) && row.metric == 32);
  }
  EXPECT_TRUE(replacementThere) << "the route that replaced the handler's was deleted";
}

}  // namespace
}  // namespace korvel::test

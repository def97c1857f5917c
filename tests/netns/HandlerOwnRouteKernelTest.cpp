// The route handler on a real kernel deletes only the route it made: a look-alike of another
// maker to the same network survives "Remove" and the dialog's closing, and so does a route that
// replaced the handler's own behind its back.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <ostream>
#include <string>
#include <tuple>

#include "handler/RouteHandlerTable.h"
#include "platform/linux/LinuxIpHelper.h"
#include "support/DialogHarness.h"
#include "support/NetnsFixture.h"

namespace korvel::test {
namespace {

struct LookAlike {
  const char* name;
  std::string before;  // ip commands before the handler's Add
  std::string after;   // and after it
  bool replacesOurs;   // after puts another route in place of the handler's own
};

void PrintTo(const LookAlike& c, std::ostream* out) {
  *out << c.name;
}

enum class Ending { kRemove, kClose };

const std::string kMetric = std::to_string(kHandlerRouteMetric);

void PrintTo(Ending ending, std::ostream* out) {
  *out << (ending == Ending::kRemove ? "Remove" : "Close");
}

const LookAlike kLookAlikes[] = {
    {"OnlinkViaAnotherDevice",
     "route add 44.0.0.0/8 via 192.168.1.1 dev kd1 onlink metric " + kMetric + "\n", "", false},
    // Made after the handler's Add, so that this holds whatever Add's duplicate check reads.
    {"StaticInTable100", "",
     "route add 44.0.0.0/8 via 192.168.1.1 dev kd0 metric " + kMetric + " proto static table 100\n",
     false},
    {"DhcpInTable100", "",
     "route add 44.0.0.0/8 via 192.168.1.1 dev kd0 metric " + kMetric + " proto dhcp table 100\n",
     false},
    {"MultipathInTable100", "",
     "route add 44.0.0.0/8 metric " + kMetric +
         " table 100 nexthop via 192.168.1.1 dev kd0"
         " nexthop via 172.16.0.1 dev kd1\n",
     false},
    {"NexthopObject",
     "nexthop add id 5 via 192.168.1.1 dev kd0\n"
     "route add 44.0.0.0/8 nhid 5 metric " +
         kMetric + " proto bgp\n",
     "", false},
    {"ReplacedByAnAdministratorsBootRoute", "",
     "route replace 44.0.0.0/8 via 192.168.1.1 dev kd0 metric " + kMetric + " proto boot\n", true},
};

class HandlerOwnRoute : public NetnsTest,
                        public ::testing::WithParamInterface<std::tuple<LookAlike, Ending>> {
 protected:
  void SetUp() override {
    NetnsTest::SetUp();
    if (HasFatalFailure()) {
      return;
    }
    AddAdapter("kd0", "192.168.1.20/24");
    AddAdapter("kd1", "172.16.0.2/24");
    IpBatch(
        "route add default via 192.168.1.1 metric 20\n"
        "route add default via 172.16.0.1 metric 600\n");
  }

  // Every route to 44.0.0.0/8 in every table, and the nexthop objects, as ip shows them.
  nlohmann::json Witness() {
    return {IpJson({"-d", "route", "show", "table", "all", "44.0.0.0/8"}),
            IpJson({"nexthop", "show"})};
  }

  // The witness without the handler's own route: main table, via 192.168.1.1 on kd0, protocol
  // static, metric " + kMetric + ".
  static nlohmann::json WithoutHandlersRoute(nlohmann::json witness) {
    nlohmann::json& routes = witness[0];
    for (auto route = routes.begin(); route != routes.end(); ++route) {
      if (route->value("table", "main") == "main" && route->value("gateway", "") == "192.168.1.1" &&
          route->value("dev", "") == "kd0" && route->value("protocol", "") == "static" &&
          route->value("metric", 0u) == kHandlerRouteMetric) {
        routes.erase(route);
        return witness;
      }
    }
    ADD_FAILURE() << "no handler route in " << witness.dump();
    return witness;
  }
};

TEST_P(HandlerOwnRoute, TheLookAlikeStaysAndTheHandlersOwnRouteGoes) {
  const auto& [c, ending] = GetParam();
  IpBatch(c.before);
  BasicDialogHarness<linux_platform::LinuxIpHelper> harness("/dev/null/no-sysfs");
  CKorvelDlg* dialog = &harness.Open();
  FakeDialogView& view = harness.view;
  ASSERT_EQ(view.edits[kIdGate], "192.168.1.1");
  view.edits[kIdCai] = "44";

  dialog->OnHandlerAdd();
  ASSERT_EQ(view.log.back(), "SUCCEED Handler Add CAI:44  Gate: 192.168.1.1");
  IpBatch(c.after);
  const nlohmann::json witness = Witness();
  const nlohmann::json left = c.replacesOurs ? witness : WithoutHandlersRoute(witness);

  if (ending == Ending::kRemove) {
    dialog->OnHandlerRemove();
    EXPECT_EQ(view.log.back(),
              c.replacesOurs ? "* FAIL Handler Delete CAI:44" : "SUCCEED Handler Delete CAI:44");
    EXPECT_EQ(Witness(), left) << "after Remove";
  }
  harness.Close();
  EXPECT_EQ(Witness(), left) << "after closing";
}

INSTANTIATE_TEST_SUITE_P(LookAlikes, HandlerOwnRoute,
                         ::testing::Combine(::testing::ValuesIn(kLookAlikes),
                                            ::testing::Values(Ending::kRemove, Ending::kClose)),
                         [](const ::testing::TestParamInfo<std::tuple<LookAlike, Ending>>& info) {
                           return std::string(std::get<0>(info.param).name) +
                                  (std::get<1>(info.param) == Ending::kRemove ? "_Remove"
                                                                              : "_Close");
                         });

}  // namespace
}  // namespace korvel::test

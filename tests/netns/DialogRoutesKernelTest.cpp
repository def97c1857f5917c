// The main dialog's route buttons on a real kernel in a private namespace, pressed on a fake
// window, with ip as the witness of the table.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "handler/RouteHandlerTable.h"
#include "netns/KernelRows.h"
#include "platform/linux/LinuxIpHelper.h"
#include "support/DialogHarness.h"
#include "support/NetnsFixture.h"

namespace korvel::test {
using namespace korvel::linux_platform;
namespace {

// The test process sees the host's sysfs, not the namespace's: the link-speed probe gets none.
constexpr const char* kNoSysfs = "/dev/null/no-sysfs";

constexpr uint32_t kMainTable = 254;

const std::string kMetric = std::to_string(kHandlerRouteMetric);

// The main dialog on this thread's namespace and a fake window, opened.
struct KernelDialog : BasicDialogHarness<LinuxIpHelper> {
  KernelDialog() : BasicDialogHarness(kNoSysfs) { Open(); }
};

class DialogRoutesKernel : public NetnsTest {
 protected:
  // An adapter with two addresses, gateway 192.168.1.1 at metric 20, and one whose gateway
  // 172.16.0.1 has metric 600.
  DialogRoutesKernel()
      : NetnsTest(VethAdapter("kd0", "192.168.1.20/24") + "addr add 192.168.7.20/24 dev kd0\n" +
                  VethAdapter("kd1", "172.16.0.2/24") +
                  "route add default via 192.168.1.1 metric 20\n"
                  "route add default via 172.16.0.1 metric 600\n") {}

  // Presses "Remove" of "Route Manipulation" and checks that the first main-table route to
  // destination in ip's order, and only it, went.
  void RemoveAndExpectFirstGone(KernelDialog& window, const std::string& destination) {
    const std::vector<WitnessRow> before = IpRouteRows();
    auto first = std::find_if(before.begin(), before.end(), [&](const WitnessRow& row) {
      return row.destination == AddressOf(destination) && row.table == kMainTable;
    });
    ASSERT_NE(first, before.end());
    SCOPED_TRACE(::testing::Message() << "first in table order: " << *first);
    window.dialog->OnRouteRemove();
    EXPECT_EQ(window.LastLine(), "SUCCESS Deleting - Dest:" + destination);
    EXPECT_EQ(IpRouteRows(), Without(before, *first));
  }
};

TEST_F(DialogRoutesKernel, AddRouteTakesTheSelectedGatewayAndItsInterfaceMetric) {
  KernelDialog window;
  ASSERT_EQ(window.view.srcIpItems.size(), 3u);
  ASSERT_TRUE(window.ChooseSrcIp("172.16.0.2")) << "no item 172.16.0.2";
  window.view.edits[kIdCai] = "10";
  window.view.edits[kIdMetric] = "7";

  const std::vector<WitnessRow> before = IpRouteRows();
  window.dialog->OnRouteAdd();
  EXPECT_EQ(window.LastLine(),
            "SUCCESS Adding- Dest:10.0.0.0 Mask:255.0.0.0 Gate:172.16.0.1 IP:172.16.0.2 "
            "Metric:600");
  const WitnessRow viaKd1 = ClassARow("10.0.0.0", "172.16.0.1", "kd1", 600);
  EXPECT_EQ(Sorted(IpRouteRows()), Sorted(With(before, viaKd1)));
  nlohmann::json shown = IpJson({"-d", "route", "show", "10.0.0.0/8"});
  ASSERT_EQ(shown.size(), 1u) << shown.dump();
  EXPECT_EQ(shown[0]["protocol"], "static");

  const std::vector<WitnessRow> once = IpRouteRows();
  window.dialog->OnRouteAdd();
  EXPECT_EQ(window.LastLine(),
            "* FAILS Adding- Dest:10.0.0.0 Mask:255.0.0.0 Gate:172.16.0.1 IP:172.16.0.2 Metric:7")
      << "a second press fails, and shows the Metric field";
  EXPECT_EQ(IpRouteRows(), once);

  // The second address of the first adapter: its gateway, on its interface.
  ASSERT_TRUE(window.ChooseSrcIp("192.168.7.20")) << "no item 192.168.7.20";
  window.dialog->OnRouteAdd();
  EXPECT_EQ(window.LastLine(),
            "SUCCESS Adding- Dest:10.0.0.0 Mask:255.0.0.0 Gate:192.168.1.1 IP:192.168.7.20 "
            "Metric:20");
  EXPECT_EQ(Sorted(IpRouteRows()),
            Sorted(With(once, ClassARow("10.0.0.0", "192.168.1.1", "kd0", 20))));
  window.Close();
  EXPECT_EQ(IpJson({"route", "show", "10.0.0.0/8"}).size(), 2u)
      << "these routes outlive the dialog";
}

// Routes are removed where they are made, in the main table; a route of another table stays.
TEST_F(DialogRoutesKernel, RemoveDeletesTheFirstMainTableRouteToTheNetworkWhoeverMadeIt) {
  KernelDialog window;
  window.view.edits[kIdCai] = "10";
  window.dialog->OnRouteAdd();
  ASSERT_EQ(window.LastLine().rfind("SUCCESS Adding-", 0), 0u) << window.LastLine();
  IpBatch(
      "route add 10.0.0.0/8 via 172.16.0.1 metric 5\n"
      "route add 10.0.0.0/24 via 172.16.0.1\n"
      "route add 10.0.0.0/8 via 172.16.0.1 metric 3 table 100\n");

  for (int press = 0; press < 3; ++press) {
    SCOPED_TRACE(press);
    RemoveAndExpectFirstGone(window, "10.0.0.0");
  }
  const std::vector<WitnessRow> left = IpRouteRows();
  window.dialog->OnRouteRemove();
  EXPECT_EQ(window.LastLine(), "* FAILS Deleting- Dest:10.0.0.0");
  EXPECT_EQ(IpRouteRows(), left);
  EXPECT_EQ(IpJson({"route", "show", "table", "100"}).size(), 1u);
}

// A handler route lives as long as the dialog object. Its clean-up deletes it alone, also when a
// route that is not the handler's comes first in the table.
TEST_F(DialogRoutesKernel, HandlerRouteIsGoneWithTheDialogAndOnlyIt) {
  struct Case {
    std::string why;
    std::string cai;
    std::string arrange;  // ip commands before the dialog opens
    std::string undo;     // and after it has closed
    bool otherFirst;      // a route to N.0.0.0 that is not the handler's comes first in the table
  };
  const Case cases[] = {
      {"a route to the network through another gateway", "12",
       "route add 12.0.0.0/8 via 172.16.0.1\n", "route del 12.0.0.0/8 via 172.16.0.1\n", true},
      {"one through another gateway at the handler's metric", "12",
       "route add 12.0.0.0/8 via 172.16.0.1 metric " + kMetric + "\n",
       "route del 12.0.0.0/8 via 172.16.0.1 metric " + kMetric + "\n", true},
      // A default route through the gateway that reads as protocol 3 would count as the same
      // route (the mask is not compared) and the handler would make none; a routing daemon's
      // does not.
      {"the default route, with CAI 0", "0",
       "route replace default via 192.168.1.1 metric 20 proto bgp\n", "", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    IpBatch(c.arrange);
    const std::vector<WitnessRow> before = IpRouteRows();

    KernelDialog window;
    ASSERT_EQ(window.view.edits[kIdGate], "192.168.1.1") << "the first address is selected";
    window.view.edits[kIdCai] = c.cai;
    window.view.edits[kIdMetric] = "7";
    window.dialog->OnHandlerAdd();
    ASSERT_EQ(window.LastLine(), "SUCCEED Handler Add CAI:" + c.cai + "  Gate: 192.168.1.1");
    const std::string network = c.cai + ".0.0.0";
    const WitnessRow handlerRow = ClassARow(network, "192.168.1.1", "kd0", kHandlerRouteMetric);
    const std::vector<WitnessRow> open = IpRouteRows();
    EXPECT_EQ(Sorted(open), Sorted(With(before, handlerRow)));
    auto firstToNetwork = std::find_if(open.begin(), open.end(), [&](const WitnessRow& row) {
      return row.destination == handlerRow.destination;
    });
    ASSERT_NE(firstToNetwork, open.end());
    EXPECT_EQ(*firstToNetwork != handlerRow, c.otherFirst) << "first in table order";

    window.Close();
    EXPECT_EQ(IpRouteRows(), before);

    if (!c.undo.empty()) {
      IpBatch(c.undo);
    }
  }
}

TEST_F(DialogRoutesKernel, HandlerRemoveDeletesItsOwnRouteOrNothing) {
  Ip({"route", "add", "12.0.0.0/8", "via", "172.16.0.1"});
  const std::vector<WitnessRow> before = IpRouteRows();
  KernelDialog window;
  window.view.edits[kIdCai] = "12";
  window.dialog->OnHandlerAdd();
  ASSERT_EQ(window.LastLine(), "SUCCEED Handler Add CAI:12  Gate: 192.168.1.1");
  window.dialog->OnHandlerRemove();
  EXPECT_EQ(window.LastLine(), "SUCCEED Handler Delete CAI:12");
  EXPECT_EQ(IpRouteRows(), before) << "the route through 172.16.0.1 came first and stays";

  // Its route deleted behind its back: Remove deletes nothing and drops the entry.
  window.dialog->OnHandlerAdd();
  ASSERT_EQ(window.LastLine(), "SUCCEED Handler Add CAI:12  Gate: 192.168.1.1");
  Ip({"route", "del", "12.0.0.0/8", "via", "192.168.1.1", "metric", kMetric});
  window.dialog->OnHandlerRemove();
  EXPECT_EQ(window.LastLine(), "* FAIL Handler Delete CAI:12");
  window.dialog->OnHandlerList();
  EXPECT_EQ(window.LastLine(), "--- List Route Handler Tables (0) ---");
  window.Close();
  EXPECT_EQ(IpRouteRows(), before);
}

// Wired and wireless on one router: both adapters have the gateway 192.168.80.1. Each add command
// makes its route out of the adapter whose address is selected, not the first with the gateway.
class SharedGatewayKernel : public NetnsTest {
 protected:
  SharedGatewayKernel()
      : NetnsTest(VethAdapter("sg0", "192.168.80.10/24") + VethAdapter("sg1", "192.168.80.20/24") +
                  "route add default via 192.168.80.1 dev sg0 metric 100\n"
                  "route add default via 192.168.80.1 dev sg1 metric 600\n") {}
};

TEST_F(SharedGatewayKernel, BothAddCommandsGoOutOfTheSelectedAdapter) {
  KernelDialog window;
  ASSERT_TRUE(window.ChooseSrcIp("192.168.80.20")) << "no item 192.168.80.20";
  ASSERT_EQ(window.view.edits[kIdGate], "192.168.80.1");
  window.view.edits[kIdCai] = "44";
  const std::vector<WitnessRow> before = IpRouteRows();

  window.dialog->OnRouteAdd();
  EXPECT_EQ(window.LastLine(),
            "SUCCESS Adding- Dest:44.0.0.0 Mask:255.0.0.0 Gate:192.168.80.1 IP:192.168.80.20 "
            "Metric:600");
  window.view.edits[kIdCai] = "45";
  window.dialog->OnHandlerAdd();
  EXPECT_EQ(window.LastLine(), "SUCCEED Handler Add CAI:45  Gate: 192.168.80.1");
  EXPECT_EQ(Sorted(IpRouteRows()),
            Sorted(With(With(before, ClassARow("44.0.0.0", "192.168.80.1", "sg1", 600)),
                        ClassARow("45.0.0.0", "192.168.80.1", "sg1", kHandlerRouteMetric))));

  // The first adapter selected: its own interface.
  ASSERT_TRUE(window.ChooseSrcIp("192.168.80.10"));
  window.view.edits[kIdCai] = "46";
  window.dialog->OnRouteAdd();
  nlohmann::json shown = IpJson({"route", "show", "46.0.0.0/8"});
  ASSERT_EQ(shown.size(), 1u) << shown.dump();
  EXPECT_EQ(shown[0]["dev"], "sg0");
  window.Close();
}

}  // namespace
}  // namespace korvel::test

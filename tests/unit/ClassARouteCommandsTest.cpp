/*
 * Tests the dialog's commands for adding and removing class-A routes, and the AddClassARoute
 * function by direct calls. The dialog tests arrange adapters and table rows on the recording
 * platform, open the harness, type into the edit fields and call the handler that a button press
 * would. They then compare the log lines, the message boxes and the requests that reached the
 * platform. Arranging the adapters comes before Open and typing comes after it. The direct tests
 * work without a dialog and look at the result, the metric handed back and the platform's call
 * counts.
 */
#include <gtest/gtest.h>

#include "routing/ClassARoutes.h"
#include "support/PlatformFixtures.h"

namespace korvel {
namespace {

using Call = InMemoryIpHelper::Call;
using Lines = std::vector<std::string>;

const uint32_t kDest10 = Ipv4(10, 0, 0, 0);
const uint32_t kMask8 = Ipv4(255, 0, 0, 0);
const uint32_t kGate = Ipv4(192, 168, 1, 1);

// One adapter, interface 7 with metric 20: 192.168.1.20 via 192.168.1.1, and an address whose
// adapter has no gateway.
void ArrangeAdapters(RecordingIpHelper& platform) {
  platform.adapters = {
      MakeAdapter(7, "eth", {{"192.168.1.20", "255.255.255.0"}}, "192.168.1.1"),
      MakeAdapter(8, "lonely", {{"192.168.9.9", "255.255.255.0"}}, ""),
  };
  // Only interface 7 gets a metric. The tests that type a metric use another number than 20, so a
  // 20 in a line or a row must come from the interface.
  platform.interfaceMetrics = {{7, 20}};
}

TEST(ClassARouteCommandsTest, AddRouteReportsEachOutcomeInOneLine) {
  const std::string success =
      "SUCCESS Adding- Dest:10.0.0.0 Mask:255.0.0.0 Gate:192.168.1.1 IP:192.168.1.20 Metric:20";
  // A failure line shows the metric typed into the field, 99, whereas the success line shows the
  // interface's 20.
  const std::string failure =
      "* FAILS Adding- Dest:10.0.0.0 Mask:255.0.0.0 Gate:192.168.1.1 IP:192.168.1.20 Metric:99";
  struct Case {
    const char* name;
    void (*arrange)(DialogHarness&);
    Lines log;
    // Counts the default route that each case starts with, so 2 after a success means that one
    // route was added and 1 means that the table is unchanged.
    size_t routesAfter;
  } cases[] = {
      {"created with the interface's metric", [](DialogHarness&) {}, {success}, 2},
      {"no selection",
       [](DialogHarness& h) { h.view.SelectSrcIp(-1); },
       {"* * INVALID ComboBox selection"},
       1},
      {"an address without gateway",
       [](DialogHarness& h) { h.view.SelectSrcIp(1); },
       {"* FAILS Adding- Dest:10.0.0.0 Mask:255.0.0.0 Gate: IP:192.168.9.9 Metric:99"},
       1},
      {"an equal route exists",
       [](DialogHarness& h) {
         h.platform.rows.push_back(
             InMemoryIpHelper::Route(kDest10, Ipv4(255, 255, 0, 0), kGate, 7, 5));
       },
       {failure},
       2},
      {"the metric cannot be read",
       [](DialogHarness& h) { h.platform.failures[Call::kGetInterfaceMetricParameter] = 50; },
       {"SUCCESS Adding- Dest:10.0.0.0 Mask:255.0.0.0 Gate:192.168.1.1 IP:192.168.1.20 Metric:0"},
       2},
      {"the platform refuses",
       [](DialogHarness& h) { h.platform.failures[Call::kCreateIpForwardEntry] = 5; },
       {failure},
       1},
      {"the table cannot be read",
       [](DialogHarness& h) { h.platform.failAllocation = true; },
       {failure},
       1},
      {"item data outside the list",
       [](DialogHarness& h) { h.view.srcIpItems[0].data = 2; },
       {},
       1},
      {"negative item data", [](DialogHarness& h) { h.view.srcIpItems[0].data = -1; }, {}, 1},
  };
  // Two cases are easy to misread. An unreadable interface metric doesn't stop the add; the route
  // is made and the line says Metric:0. Item data of 2 or -1 lies outside the two records, 0 and
  // 1, and then the command writes no line at all, unlike a missing selection.
  for (const Case& c : cases) {
    DialogHarness harness;
    ArrangeAdapters(harness.platform);
    harness.platform.rows = {InMemoryIpHelper::Route(0, 0, kGate, 7, 20)};
    harness.Open();
    harness.Edit(kIdCai) = "10";
    harness.Edit(kIdMetric) = "99";
    // Runs after Open, so that a failure set here meets the button press and not the opening of
    // the dialog, and a changed selection isn't replaced by it.
    c.arrange(harness);

    harness.dialog->OnRouteAdd();

    EXPECT_EQ(harness.view.log, c.log) << c.name;
    EXPECT_EQ(harness.platform.rows.size(), c.routesAfter) << c.name;
    EXPECT_TRUE(harness.view.messages.empty()) << c.name;
  }
}

TEST(ClassARouteCommandsTest, AddRouteMakesTheClassARouteOnTheGatewaysInterface) {
  DialogHarness harness;
  ArrangeAdapters(harness.platform);
  harness.Open();
  harness.Edit(kIdCai) = "10";
  harness.Edit(kIdMetric) = "99";

  harness.dialog->OnRouteAdd();

  // createRequests holds the row as it was passed to the platform, so this checks the command's
  // own request and not what the platform made of it.
  ASSERT_EQ(harness.platform.createRequests.size(), 1u);
  const ForwardRow& row = harness.platform.createRequests[0];
  EXPECT_EQ(row.dwForwardDest, kDest10);
  EXPECT_EQ(row.dwForwardMask, kMask8);
  EXPECT_EQ(row.dwForwardNextHop, kGate);
  EXPECT_EQ(row.dwForwardIfIndex, 7u);
  EXPECT_EQ(row.dwForwardMetric1, 20u);
  // The metric in the row comes from the interface, while the dialog's own value keeps the 99 that
  // was typed.
  EXPECT_EQ(harness.dialog->m_nMetric, 99);
}

// Adapters share a gateway text: wired and wireless on one router, and every adapter without a
// gateway ("0.0.0.0"). Both add commands make the route on the selected address's interface;
// the lines stay as they were.
TEST(ClassARouteCommandsTest, BothAddCommandsTakeTheSelectedAdaptersInterface) {
  struct Case {
    const char* name;
    std::string address;  // the selected "Src Ip"
    std::string gate;
    uint32_t interfaceIndex;
  } cases[] = {
      {"the second of two on one router", "192.168.1.30", "192.168.1.1", 9},
      {"the first of two on one router", "192.168.1.20", "192.168.1.1", 7},
      {"the second of two without a gateway", "10.9.0.2", "0.0.0.0", 12},
      {"the first of two without a gateway", "10.8.0.2", "0.0.0.0", 11},
  };
  // Pointers to member functions let the same cases run through both buttons. Only the start of
  // each success line is given, because the rest differs with the case.
  const struct {
    const char* name;
    void (CKorvelDlg::*press)();
    std::string line;  // the success line's start
  } presses[] = {{"Add Route", &CKorvelDlg::OnRouteAdd, "SUCCESS Adding- Dest:10.0.0.0"},
                 {"handler Add Route", &CKorvelDlg::OnHandlerAdd, "SUCCEED Handler Add CAI:10"}};
  for (const Case& c : cases) {
    for (const auto& press : presses) {
      SCOPED_TRACE(std::string(c.name) + ", " + press.name);
      DialogHarness harness;
      harness.platform.adapters = {
          MakeAdapter(7, "wired", {{"192.168.1.20", "255.255.255.0"}}, "192.168.1.1"),
          MakeAdapter(9, "wireless", {{"192.168.1.30", "255.255.255.0"}}, "192.168.1.1"),
          MakeAdapter(11, "tunnel", {{"10.8.0.2", "255.255.0.0"}}, "0.0.0.0"),
          MakeAdapter(12, "link", {{"10.9.0.2", "255.255.0.0"}}, "0.0.0.0"),
      };
      // All four metrics are equal, so a route on the wrong interface would show only in its
      // interface index, which is what the test compares.
      harness.platform.interfaceMetrics = {{7, 20}, {9, 20}, {11, 20}, {12, 20}};
      harness.Open();
      ASSERT_TRUE(harness.ChooseSrcIp(c.address));
      // Choosing the address also fills in the gateway field. Both adapters of a pair give the
      // same text here, so the gateway alone can't tell them apart.
      ASSERT_EQ(harness.Edit(kIdGate), c.gate);
      harness.Edit(kIdCai) = "10";
      harness.Edit(kIdMetric) = "40";

      (harness.dialog.get()->*press.press)();

      // rfind with position 0 matches only at the very start, so this tests a prefix without
      // searching the whole line.
      EXPECT_EQ(harness.LastLine().rfind(press.line, 0), 0u) << harness.LastLine();
      ASSERT_EQ(harness.platform.createRequests.size(), 1u);
      EXPECT_EQ(harness.platform.createRequests[0].dwForwardIfIndex, c.interfaceIndex);
    }
  }
  // Without a selection the handler takes the first adapter with the gateway, as the lookup
  // answers every other caller.
  DialogHarness harness;
  harness.platform.adapters = {
      MakeAdapter(7, "wired", {{"192.168.1.20", "255.255.255.0"}}, "192.168.1.1"),
      MakeAdapter(9, "wireless", {{"192.168.1.30", "255.255.255.0"}}, "192.168.1.1"),
  };
  harness.Open();
  // Takes the selection away and leaves only the typed gateway to find the interface. Interfaces 7
  // and 9 both have it, and 7 is listed first.
  harness.view.SelectSrcIp(-1);
  harness.Edit(kIdCai) = "10";
  harness.Edit(kIdGate) = "192.168.1.1";
  harness.dialog->OnHandlerAdd();
  ASSERT_EQ(harness.platform.createRequests.size(), 1u);
  EXPECT_EQ(harness.platform.createRequests[0].dwForwardIfIndex, 7u);
  uint32_t index = 0;
  ASSERT_TRUE(harness.adapters.FindAdapterIndexByGateway("192.168.1.1", index));
  EXPECT_EQ(index, 7u);
}

// The first add takes the interface's metric, 20. The second meets the route just made and fails,
// so its line shows the field instead: nothing was typed there, and 25 is the dialog's own value.
TEST(ClassARouteCommandsTest, ASecondAddOfTheSameRouteFailsWithTheMetricField) {
  DialogHarness harness;
  ArrangeAdapters(harness.platform);
  harness.Open();
  harness.Edit(kIdCai) = "10";

  harness.dialog->OnRouteAdd();
  harness.dialog->OnRouteAdd();

  EXPECT_EQ(harness.view.log,
            (Lines{"SUCCESS Adding- Dest:10.0.0.0 Mask:255.0.0.0 Gate:192.168.1.1 "
                   "IP:192.168.1.20 Metric:20",
                   "* FAILS Adding- Dest:10.0.0.0 Mask:255.0.0.0 Gate:192.168.1.1 "
                   "IP:192.168.1.20 Metric:25"}));
}

TEST(ClassARouteCommandsTest, AnInvalidFieldShowsItsMessageAndTheCommandGoesOn) {
  DialogHarness harness;
  ArrangeAdapters(harness.platform);
  harness.Open();
  // 300 is out of range, so the dialog shows its message and keeps the CAI it had, 12. The command
  // then goes on with that value, hence the route to 12.0.0.0.
  harness.Edit(kIdCai) = "300";

  harness.dialog->OnRouteAdd();

  EXPECT_EQ(harness.view.messages, (Lines{"Please enter an integer between 0 and 255."}));
  EXPECT_EQ(harness.view.log,
            (Lines{"SUCCESS Adding- Dest:12.0.0.0 Mask:255.0.0.0 Gate:192.168.1.1 "
                   "IP:192.168.1.20 Metric:20"}));
}

// A termination signal closes the refusal's box and ends the window with it: the press that
// waited on the box then changes no route and writes no line. Each press would change a route
// with the CAI it reads.
TEST(ClassARouteCommandsTest, AWindowEndedWhileItsBoxIsOpenChangesNoRoute) {
  // Each CAI is picked so that the press would have an effect: 14 has no route yet and can be
  // added, 12 is in the table from the start, and 13 is added through the handler below.
  const struct {
    const char* name;
    void (CKorvelDlg::*press)();
    const char* cai;
  } presses[] = {
      {"Add Route", &CKorvelDlg::OnRouteAdd, "14"},
      {"Remove", &CKorvelDlg::OnRouteRemove, "12"},
      {"handler Add Route", &CKorvelDlg::OnHandlerAdd, "14"},
      {"handler Remove", &CKorvelDlg::OnHandlerRemove, "13"},
  };
  for (const auto& press : presses) {
    DialogHarness harness;
    ArrangeAdapters(harness.platform);
    harness.platform.rows = {InMemoryIpHelper::Route(Ipv4(12, 0, 0, 0), kMask8, kGate, 7, 20)};
    harness.Open();
    harness.Edit(kIdCai) = "13";
    harness.dialog->OnHandlerAdd();
    ASSERT_EQ(harness.platform.rows.size(), 2u);
    // Forgets the request and the line of the preparation, so that anything found later was caused
    // by the press under test.
    harness.platform.createRequests.clear();
    harness.view.log.clear();
    harness.Edit(kIdCai) = press.cai;
    // Text that isn't a number makes every one of the four presses open the message box, even
    // though the CAI itself is valid.
    harness.Edit(kIdMetric) = "abc";
    harness.view.endsOnMessage = true;

    (harness.dialog.get()->*press.press)();

    EXPECT_EQ(harness.view.messages, (Lines{"Please enter an integer."})) << press.name;
    EXPECT_TRUE(harness.view.log.empty()) << press.name;
    EXPECT_TRUE(harness.platform.createRequests.empty()) << press.name;
    EXPECT_TRUE(harness.platform.deleteRequests.empty()) << press.name;
    // Two rows can't prove by themselves that nothing happened, as an add and a delete would
    // cancel out; the empty request lists above rule that out.
    EXPECT_EQ(harness.platform.rows.size(), 2u) << press.name;
  }
}

// No adapters are arranged, so there is no address to select and the add is refused. Remove needs
// only the route table and the CAI, here the 12 that the dialog starts with.
TEST(ClassARouteCommandsTest, AnEmptyBoxRefusesAddButRemoveStillWorks) {
  DialogHarness harness;
  harness.platform.rows = {InMemoryIpHelper::Route(Ipv4(12, 0, 0, 0), kMask8, kGate, 7, 20)};
  harness.Open();

  harness.dialog->OnRouteAdd();
  harness.dialog->OnRouteRemove();

  EXPECT_EQ(harness.view.log,
            (Lines{"* * INVALID ComboBox selection", "SUCCESS Deleting - Dest:12.0.0.0"}));
  EXPECT_TRUE(harness.platform.rows.empty());
}

TEST(ClassARouteCommandsTest, RemoveDeletesRoutesToTheNetworkOneAtATimeInTableOrder) {
  DialogHarness harness;
  ArrangeAdapters(harness.platform);
  // Shares only the destination with the route that the dialog would make: mask, gateway,
  // interface and metric all differ. It is still removed, and first, because it stands before the
  // other one in the table.
  ForwardRow foreign =
      InMemoryIpHelper::Route(kDest10, Ipv4(255, 255, 0, 0), Ipv4(192, 168, 1, 254), 9, 3, 3, 2);
  ForwardRow ours = InMemoryIpHelper::Route(kDest10, kMask8, kGate, 7, 20);
  ForwardRow other = InMemoryIpHelper::Route(Ipv4(11, 0, 0, 0), kMask8, kGate, 7, 20);
  harness.platform.rows = {other, foreign, ours};
  harness.Open();
  harness.Edit(kIdCai) = "10";

  harness.dialog->OnRouteRemove();
  harness.dialog->OnRouteRemove();
  harness.dialog->OnRouteRemove();

  EXPECT_EQ(harness.view.log,
            (Lines{"SUCCESS Deleting - Dest:10.0.0.0", "SUCCESS Deleting - Dest:10.0.0.0",
                   "* FAILS Deleting- Dest:10.0.0.0"}));
  ASSERT_EQ(harness.platform.deleteRequests.size(), 2u);
  // The request must equal the table's row in every field, so the command has to pass on the row
  // it read and not one rebuilt from the CAI.
  EXPECT_TRUE(AllFieldsEqual(harness.platform.deleteRequests[0], foreign));
  EXPECT_TRUE(AllFieldsEqual(harness.platform.deleteRequests[1], ours));
  ASSERT_EQ(harness.platform.rows.size(), 1u);
  EXPECT_EQ(harness.platform.rows[0].dwForwardDest, other.dwForwardDest);
}

TEST(ClassARouteCommandsTest, RemoveOfCaiZeroDeletesTheFirstDefaultRoute) {
  DialogHarness harness;
  harness.platform.rows = {InMemoryIpHelper::Route(kDest10, kMask8, kGate, 7, 20),
                           InMemoryIpHelper::Route(0, 0, kGate, 7, 100),
                           InMemoryIpHelper::Route(0, kMask8, kGate, 7, 32)};
  harness.Open();
  harness.Edit(kIdCai) = "0";

  harness.dialog->OnRouteRemove();

  EXPECT_EQ(harness.view.log, (Lines{"SUCCESS Deleting - Dest:0.0.0.0"}));
  ASSERT_EQ(harness.platform.deleted.size(), 1u);
  // The metric identifies the deleted row, since both candidates have the same destination,
  // gateway and interface.
  EXPECT_EQ(harness.platform.deleted[0].dwForwardMetric1, 100u);
}

TEST(ClassARouteCommandsTest, RemoveFailsWithoutATable) {
  DialogHarness harness;
  harness.platform.rows = {InMemoryIpHelper::Route(kDest10, kMask8, kGate, 7, 20)};
  harness.Open();
  harness.Edit(kIdCai) = "10";
  // Set after Open, so that it is the read made by Remove that fails. The line is the same as for
  // a missing route, and the row stays.
  harness.platform.failures[Call::kGetIpForwardTableFill] = 50;

  harness.dialog->OnRouteRemove();

  EXPECT_EQ(harness.view.log, (Lines{"* FAILS Deleting- Dest:10.0.0.0"}));
  EXPECT_EQ(harness.platform.rows.size(), 1u);
}

// Calls AddClassARoute without a dialog. The list is constructed before SetUp arranges the
// adapters, which works because it is built only at the first gateway lookup.
class ClassARouteWorkerTest : public ::testing::Test {
 protected:
  RecordingIpHelper platform;
  AdapterList adapters{platform};

  void SetUp() override { ArrangeAdapters(platform); }
};

TEST_F(ClassARouteWorkerTest, EmptyTextsFailBeforeAnyLookup) {
  struct Case {
    const char* dest;
    const char* mask;
    const char* gate;
  } cases[] = {
      {"", "255.0.0.0", "192.168.1.1"},
      {"10.0.0.0", "", "192.168.1.1"},
      {"10.0.0.0", "255.0.0.0", ""},
  };
  for (const Case& c : cases) {
    // A fresh platform and list for each case, hiding the fixture's, so that the call counts below
    // start at zero.
    RecordingIpHelper platform;
    ArrangeAdapters(platform);
    AdapterList adapters(platform);
    int32_t metric = 99;

    EXPECT_FALSE(AddClassARoute(adapters, c.dest, c.mask, c.gate, metric));

    EXPECT_EQ(metric, 99);
    // A gateway lookup on a list that was never built would query the adapters, so zero calls show
    // that the empty text was refused before it.
    EXPECT_EQ(platform.calls[Call::kGetAdaptersInfo], 0);
    EXPECT_EQ(platform.calls[Call::kConvertInterfaceIndexToLuid], 0);
    EXPECT_TRUE(platform.createRequests.empty());
  }
}

// The gateway differs from the adapter's only in its last number. The conversion to a LUID belongs
// to reading the interface metric, so its count of zero shows that the metric was never asked for.
TEST_F(ClassARouteWorkerTest, AGatewayNoAdapterHasFailsWithoutReadingAMetric) {
  int32_t metric = 99;
  EXPECT_FALSE(AddClassARoute(adapters, "10.0.0.0", "255.0.0.0", "192.168.1.2", metric));
  EXPECT_EQ(metric, 99);
  EXPECT_EQ(platform.calls[Call::kConvertInterfaceIndexToLuid], 0);
  EXPECT_TRUE(platform.createRequests.empty());
}

// The caller's metric is overwritten before the route is created. After a false result it may
// therefore hold either the old value, as with an unknown gateway, or the interface's metric, as
// here.
TEST_F(ClassARouteWorkerTest, TheMetricLeftIsTheInterfacesEvenWhenCreationFails) {
  platform.failures[Call::kCreateIpForwardEntry] = 5;
  int32_t metric = 99;
  EXPECT_FALSE(AddClassARoute(adapters, "10.0.0.0", "255.0.0.0", "192.168.1.1", metric));
  EXPECT_EQ(metric, 20);
}

TEST_F(ClassARouteWorkerTest, TheFirstAdapterWithTheGatewayGivesTheInterface) {
  // Has to happen before the first AddClassARoute call, because the list is built once and
  // wouldn't see an adapter added later.
  platform.adapters.insert(
      platform.adapters.begin(),
      MakeAdapter(3, "first", {{"192.168.1.30", "255.255.255.0"}}, "192.168.1.1"));
  platform.interfaceMetrics[3] = 40;
  int32_t metric = 0;

  ASSERT_TRUE(AddClassARoute(adapters, "10.0.0.0", "255.0.0.0", "192.168.1.1", metric));

  // The metric 40 belongs to interface 3, so the metric and the index in the row come from the
  // same adapter; interface 7 would have given 20.
  EXPECT_EQ(metric, 40);
  ASSERT_EQ(platform.createRequests.size(), 1u);
  EXPECT_EQ(platform.createRequests[0].dwForwardIfIndex, 3u);
  EXPECT_EQ(platform.createRequests[0].dwForwardMetric1, 40u);
}

TEST_F(ClassARouteWorkerTest, UnreadableTextsGoOnAsAllBitsSet) {
  int32_t metric = 0;
  // Unreadable for every platform's parser: the Windows one also reads "10.0.0".
  ASSERT_TRUE(AddClassARoute(adapters, "10.0.0.x", "255.0.0.0", "192.168.1.1", metric));
  ASSERT_EQ(platform.createRequests.size(), 1u);
  // The unreadable text isn't refused: it reaches the platform as a destination with all 32 bits
  // set.
  EXPECT_EQ(platform.createRequests[0].dwForwardDest, 0xFFFFFFFFu);
}

}  // namespace
}  // namespace korvel

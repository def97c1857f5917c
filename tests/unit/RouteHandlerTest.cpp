/*
 * The tests exercise the route handler, which creates class A routes through an adapter's gateway
 * and remembers each attempt in a table, in order and with a flag for success. Most go through the
 * dialog: fields are filled, a handler is called, and the log, the fake platform's rows and its
 * recorded delete requests are compared. Removing takes a CAI and drops its first remembered
 * entry; closing deletes the routes still remembered as created. In both cases only the very row
 * the handler made may go, so many tests place similar rows beside it. The last two tests use
 * RouteHandlerTable directly.
 */
#include <gtest/gtest.h>

#include "handler/RouteHandlerTable.h"
#include "support/PlatformFixtures.h"

namespace korvel {
namespace {

using Call = InMemoryIpHelper::Call;
using Lines = std::vector<std::string>;

const uint32_t kMask8 = Ipv4(255, 0, 0, 0);
const uint32_t kGateA = Ipv4(192, 168, 1, 1);
const uint32_t kGateB = Ipv4(192, 168, 2, 1);

ForwardRow HandlerRoute(uint8_t cai, uint32_t gateway, uint32_t ifIndex) {
  return InMemoryIpHelper::Route(Ipv4(cai, 0, 0, 0), kMask8, gateway, ifIndex, kHandlerRouteMetric);
}

// Compares whole rows, so a route with the right destination but a wrong interface or metric does
// not count.
bool Holds(const std::vector<ForwardRow>& rows, const ForwardRow& wanted) {
  return std::any_of(rows.begin(), rows.end(),
                     [&](const ForwardRow& row) { return AllFieldsEqual(row, wanted); });
}

// Two adapters: interface 7 behind 192.168.1.1 and interface 8 behind 192.168.2.1.
class RouteHandlerTest : public ::testing::Test, protected DialogHarness {
 protected:
  // Open comes last because the dialog builds its adapter list from the platform's adapters when
  // it opens.
  void SetUp() override {
    platform.adapters = {
        MakeAdapter(7, "A", {{"192.168.1.20", "255.255.255.0"}}, "192.168.1.1"),
        MakeAdapter(8, "B", {{"192.168.2.20", "255.255.255.0"}}, "192.168.2.1"),
    };
    platform.interfaceMetrics = {{7, 20}, {8, 30}};
    Open();
  }

  // Fills the fields and calls the given dialog method. A null gate leaves the Gate field as it
  // is, whereas "" would empty it.
  void Press(void (CKorvelDlg::*handler)(), const char* cai, const char* gate = nullptr) {
    Edit(kIdCai) = cai;
    if (gate != nullptr) {
      Edit(kIdGate) = gate;
    }
    (dialog.get()->*handler)();
  }
  void Add(const char* cai, const char* gate) { Press(&CKorvelDlg::OnHandlerAdd, cai, gate); }
  void Remove(const char* cai) { Press(&CKorvelDlg::OnHandlerRemove, cai); }
  // Clears the log first so that the result holds the listing alone. Lines logged by earlier
  // presses are lost, so a test that needs them must check them before calling List.
  Lines List() {
    view.log.clear();
    dialog->OnHandlerList();
    return view.log;
  }
};

TEST_F(RouteHandlerTest, AnEmptyTableListsItsHeaderAlone) {
  EXPECT_EQ(List(), (Lines{"--- List Route Handler Tables (0) ---"}));
}

TEST_F(RouteHandlerTest, AddCreatesTheRouteWithTheHandlersMetricAndRemembersIt) {
  // The Metric field must have no influence here: the created row is compared with the handler's
  // own metric, not with 99.
  Edit(kIdMetric) = "99";
  Add("10", "192.168.1.1");

  EXPECT_EQ(view.log, (Lines{"SUCCEED Handler Add CAI:10  Gate: 192.168.1.1"}));
  EXPECT_TRUE(Holds(platform.rows, HandlerRoute(10, kGateA, 7)));
  EXPECT_EQ(List(), (Lines{"--- List Route Handler Tables (1) ---",
                           "Table[0] Add:T CAI:10 Dest:10.0.0.0 Gate:192.168.1.1"}));
  // Creating the route gets by without converting an interface index to a LUID.
  EXPECT_EQ(platform.calls[Call::kConvertInterfaceIndexToLuid], 0);
}

// A gateway that no adapter has is turned down before anything is remembered, so the listing stays
// at (0). Once a gateway is found the attempt is remembered even if creating the route fails, and
// the listing shows it with Add:F.
TEST_F(RouteHandlerTest, AddReportsEachOutcomeAndKeepsTheTableAsItShould) {
  struct Case {
    const char* name;
    // Runs after Open, so it can alter the adapter records already built as well as the platform.
    // The case with an empty gateway depends on this.
    void (*arrange)(DialogHarness&);
    const char* cai;
    const char* gate;
    Lines log;
    Lines listing;
  } cases[] = {
      {"a gateway no adapter has",
       [](DialogHarness&) {},
       "10",
       "192.168.1.2",
       {"* FAIL Handler Add CAI:10  Gate: 192.168.1.2"},
       {"--- List Route Handler Tables (0) ---"}},
      {"an empty gateway no adapter has",
       [](DialogHarness&) {},
       "10",
       "",
       {"* FAIL Handler Add CAI:10  Gate: "},
       {"--- List Route Handler Tables (0) ---"}},
      {"the platform refuses",
       [](DialogHarness& h) { h.platform.failures[Call::kCreateIpForwardEntry] = 5; },
       "10",
       "192.168.1.1",
       {"* FAIL Handler Add CAI:10  Gate: 192.168.1.1"},
       {"--- List Route Handler Tables (1) ---",
        "Table[0] Add:F CAI:10 Dest:10.0.0.0 Gate:192.168.1.1"}},
      {"an equal route exists already",
       [](DialogHarness& h) {
         // This row shares network, mask, gateway and interface with the wanted one but has metric
         // 20. It still makes the add fail.
         h.platform.rows.push_back(
             InMemoryIpHelper::Route(Ipv4(10, 0, 0, 0), kMask8, kGateA, 7, 20));
       },
       "10",
       "192.168.1.1",
       {"* FAIL Handler Add CAI:10  Gate: 192.168.1.1"},
       {"--- List Route Handler Tables (1) ---",
        "Table[0] Add:F CAI:10 Dest:10.0.0.0 Gate:192.168.1.1"}},
      {"the table cannot be read",
       [](DialogHarness& h) { h.platform.failAllocation = true; },
       "255",
       "192.168.2.1",
       {"* FAIL Handler Add CAI:255  Gate: 192.168.2.1"},
       {"--- List Route Handler Tables (1) ---",
        "Table[0] Add:F CAI:255 Dest:255.0.0.0 Gate:192.168.2.1"}},
      {"an adapter without gateway matches an empty Gate",
       [](DialogHarness& h) { h.adapters.records[1].gateway = ""; },
       "0",
       "",
       {"SUCCEED Handler Add CAI:0  Gate: "},
       {"--- List Route Handler Tables (1) ---",
        "Table[0] Add:T CAI:0 Dest:0.0.0.0 Gate:255.255.255.255"}},
  };
  for (const Case& c : cases) {
    // A fresh harness for each case, so entries and injected failures do not carry over.
    DialogHarness harness;
    harness.platform.adapters = {
        MakeAdapter(7, "A", {{"192.168.1.20", "255.255.255.0"}}, "192.168.1.1"),
        MakeAdapter(8, "B", {{"192.168.2.20", "255.255.255.0"}}, "192.168.2.1"),
    };
    harness.Open();
    c.arrange(harness);
    harness.Edit(kIdCai) = c.cai;
    harness.Edit(kIdGate) = c.gate;

    harness.dialog->OnHandlerAdd();
    EXPECT_EQ(harness.view.log, c.log) << c.name;

    // Drops the line of the add, so the next comparison sees only the listing.
    harness.view.log.clear();
    harness.dialog->OnHandlerList();
    EXPECT_EQ(harness.view.log, c.listing) << c.name;
  }
}

TEST_F(RouteHandlerTest, APairAlreadyRememberedFailsWithoutTouchingAnything) {
  Add("10", "192.168.1.1");
  // Forgets the calls of the first add, so the counts below belong to the second one alone.
  platform.calls.clear();

  Add("10", "192.168.1.1");

  EXPECT_EQ(view.log, (Lines{"SUCCEED Handler Add CAI:10  Gate: 192.168.1.1",
                             "* FAIL Handler Add CAI:10  Gate: 192.168.1.1"}));
  // The repeated pair of CAI and gateway is found in the handler's own table, so the platform's
  // table is neither read nor changed.
  EXPECT_EQ(platform.calls[Call::kGetIpForwardTable], 0);
  EXPECT_EQ(platform.calls[Call::kCreateIpForwardEntry], 0);
  EXPECT_EQ(dialog->m_RouteHandlerTable.size(), 1u);
}

TEST_F(RouteHandlerTest, OneNetworkThroughTwoGatewaysIsRemovedInOrderOfAdding) {
  Add("10", "192.168.2.1");
  Add("10", "192.168.1.1");
  ASSERT_EQ(List(), (Lines{"--- List Route Handler Tables (2) ---",
                           "Table[0] Add:T CAI:10 Dest:10.0.0.0 Gate:192.168.2.1",
                           "Table[1] Add:T CAI:10 Dest:10.0.0.0 Gate:192.168.1.1"}));

  Remove("10");
  EXPECT_FALSE(Holds(platform.rows, HandlerRoute(10, kGateB, 8)));
  EXPECT_TRUE(Holds(platform.rows, HandlerRoute(10, kGateA, 7)));
  EXPECT_EQ(List(), (Lines{"--- List Route Handler Tables (1) ---",
                           "Table[0] Add:T CAI:10 Dest:10.0.0.0 Gate:192.168.1.1"}));

  // Of these two presses the first removes the remaining entry; the second finds none and fails.
  view.log.clear();
  Remove("10");
  Remove("10");
  EXPECT_EQ(view.log, (Lines{"SUCCEED Handler Delete CAI:10", "* FAIL Handler Delete CAI:10"}));
  EXPECT_TRUE(platform.rows.empty());
}

TEST_F(RouteHandlerTest, AFailedEntryIsDroppedByRemoveAndMayBeAddedAgain) {
  platform.failures[Call::kCreateIpForwardEntry] = 5;
  Add("10", "192.168.1.1");
  platform.failures.clear();

  // Fails although the platform would accept it now, because the failed attempt is still
  // remembered for this pair. Remove has to drop it before the third add can succeed.
  Add("10", "192.168.1.1");
  Remove("10");
  Add("10", "192.168.1.1");

  EXPECT_EQ(view.log,
            (Lines{"* FAIL Handler Add CAI:10  Gate: 192.168.1.1",
                   "* FAIL Handler Add CAI:10  Gate: 192.168.1.1", "* FAIL Handler Delete CAI:10",
                   "SUCCEED Handler Add CAI:10  Gate: 192.168.1.1"}));
  // Remove of an entry that never got its route reports a failure and asks the platform to delete
  // nothing.
  EXPECT_TRUE(platform.deleteRequests.empty());
  EXPECT_EQ(List(), (Lines{"--- List Route Handler Tables (1) ---",
                           "Table[0] Add:T CAI:10 Dest:10.0.0.0 Gate:192.168.1.1"}));
}

// An unknown CAI is reported as a failure, and neither the remembered entry for 10 nor its route
// is touched.
TEST_F(RouteHandlerTest, RemoveOfAnUnknownNetworkChangesNothing) {
  Add("10", "192.168.1.1");
  Remove("11");
  EXPECT_EQ(view.log.back(), "* FAIL Handler Delete CAI:11");
  EXPECT_EQ(dialog->m_RouteHandlerTable.size(), 1u);
  EXPECT_TRUE(platform.deleteRequests.empty());
}

TEST_F(RouteHandlerTest, ARouteGoneMeanwhileFailsRemoveButTheEntryIsDropped) {
  Add("10", "192.168.1.1");
  // OnRouteRemove deletes the route from the platform but leaves the handler's table alone, so the
  // entry for 10 now stands for a route that is gone.
  Press(&CKorvelDlg::OnRouteRemove, "10");

  Remove("10");

  EXPECT_EQ(view.log.back(), "* FAIL Handler Delete CAI:10");
  // The entry goes even though the delete failed; kept, it would block a new add of the same pair.
  EXPECT_EQ(dialog->m_RouteHandlerTable.size(), 0u);
}

// The handler deletes only the route it made, however many other routes lead to the same network
// and wherever they stand in the table.
TEST_F(RouteHandlerTest, RemoveLeavesOtherRoutesToTheSameNetworkAlone) {
  struct Case {
    const char* name;
    uint8_t cai;
    ForwardRow foreign;
  } cases[] = {
      {"another gateway", 10,
       InMemoryIpHelper::Route(Ipv4(10, 0, 0, 0), kMask8, Ipv4(192, 168, 2, 9), 8,
                               kHandlerRouteMetric)},
      {"another mask on another interface", 10,
       InMemoryIpHelper::Route(Ipv4(10, 0, 0, 0), Ipv4(255, 255, 0, 0), kGateA, 8,
                               kHandlerRouteMetric)},
      {"another metric on another interface", 10,
       InMemoryIpHelper::Route(Ipv4(10, 0, 0, 0), kMask8, kGateA, 8, 20)},
      {"another protocol on another interface", 10,
       InMemoryIpHelper::Route(Ipv4(10, 0, 0, 0), kMask8, kGateA, 8, kHandlerRouteMetric, 4, 2)},
      {"another type on another interface", 10,
       InMemoryIpHelper::Route(Ipv4(10, 0, 0, 0), kMask8, kGateA, 8, kHandlerRouteMetric, 3, 3)},
      {"the default route", 0,
       InMemoryIpHelper::Route(0, 0, Ipv4(192, 168, 1, 254), 7, kHandlerRouteMetric)},
  };
  for (const Case& c : cases) {
    DialogHarness harness;
    harness.platform.adapters = {
        MakeAdapter(7, "A", {{"192.168.1.20", "255.255.255.0"}}, "192.168.1.1")};
    // Placed before the handler adds its route, so the foreign row stands first in the table and a
    // search by destination alone would meet it first.
    harness.platform.rows = {c.foreign};
    harness.Open();
    harness.Edit(kIdCai) = std::to_string(c.cai);

    harness.dialog->OnHandlerAdd();
    harness.dialog->OnHandlerRemove();

    EXPECT_EQ(harness.view.log,
              (Lines{"SUCCEED Handler Add CAI:" + std::to_string(c.cai) + "  Gate: 192.168.1.1",
                     "SUCCEED Handler Delete CAI:" + std::to_string(c.cai)}))
        << c.name;
    // One row left, and it is the foreign one: the handler's route came and went without it.
    ASSERT_EQ(harness.platform.rows.size(), 1u) << c.name;
    EXPECT_TRUE(AllFieldsEqual(harness.platform.rows[0], c.foreign)) << c.name;
  }
}

TEST_F(RouteHandlerTest, ClosingDeletesOnlyTheCreatedRoutesInTableOrder) {
  ForwardRow foreign = InMemoryIpHelper::Route(Ipv4(10, 0, 0, 0), kMask8, Ipv4(192, 168, 2, 9), 8,
                                               kHandlerRouteMetric, 4, 2);
  ForwardRow defaultRoute = InMemoryIpHelper::Route(0, 0, kGateB, 8, kHandlerRouteMetric);
  platform.rows = {defaultRoute, foreign};
  Add("0", "192.168.1.1");
  Add("10", "192.168.2.1");
  Add("10", "192.168.1.1");
  // Only the add for CAI 11 is refused, which leaves a fourth entry marked Add:F among three
  // created ones.
  platform.failures[Call::kCreateIpForwardEntry] = 5;
  Add("11", "192.168.1.1");
  platform.failures.clear();
  // Equal in its fields to the route the refused add would have made. The entry is marked as not
  // created, so closing must leave this row alone.
  ForwardRow mine11 = HandlerRoute(11, kGateA, 7);
  platform.rows.push_back(mine11);  // made elsewhere, after the handler's attempt failed
  ASSERT_EQ(List(), (Lines{"--- List Route Handler Tables (4) ---",
                           "Table[0] Add:T CAI:0 Dest:0.0.0.0 Gate:192.168.1.1",
                           "Table[1] Add:T CAI:10 Dest:10.0.0.0 Gate:192.168.2.1",
                           "Table[2] Add:T CAI:10 Dest:10.0.0.0 Gate:192.168.1.1",
                           "Table[3] Add:F CAI:11 Dest:11.0.0.0 Gate:192.168.1.1"}));
  // Emptied so that the last check can show that closing writes nothing to the log.
  view.log.clear();

  Close();

  // Four entries but three requests: the failed one is skipped, and the others follow the order in
  // which they were added.
  ASSERT_EQ(platform.deleteRequests.size(), 3u);
  EXPECT_TRUE(AllFieldsEqual(platform.deleteRequests[0], HandlerRoute(0, kGateA, 7)));
  EXPECT_TRUE(AllFieldsEqual(platform.deleteRequests[1], HandlerRoute(10, kGateB, 8)));
  EXPECT_TRUE(AllFieldsEqual(platform.deleteRequests[2], HandlerRoute(10, kGateA, 7)));
  // What remains are the two rows present from the start and the one for 11 pushed in by the test.
  ASSERT_EQ(platform.rows.size(), 3u);
  EXPECT_TRUE(AllFieldsEqual(platform.rows[0], defaultRoute));
  EXPECT_TRUE(AllFieldsEqual(platform.rows[1], foreign));
  EXPECT_TRUE(AllFieldsEqual(platform.rows[2], mine11));
  EXPECT_TRUE(view.log.empty());
}

TEST_F(RouteHandlerTest, ClosingAfterTheRoutesWentElsewhereDeletesNothing) {
  Add("10", "192.168.1.1");
  Press(&CKorvelDlg::OnRouteRemove, "10");
  // A route to the same network as the remembered one, but through the other gateway and
  // interface. Closing must not take it for the handler's.
  platform.rows.push_back(
      InMemoryIpHelper::Route(Ipv4(10, 0, 0, 0), kMask8, kGateB, 8, kHandlerRouteMetric));
  // Drops the request made by OnRouteRemove, so that only what closing asks for is counted.
  platform.deleteRequests.clear();

  Close();

  EXPECT_TRUE(platform.deleteRequests.empty());
  EXPECT_EQ(platform.rows.size(), 1u);
}

// Rows that read exactly like the handler's route and differ only in the platform's identity
// (another table, another maker's protocol): Remove and the closing leave them, whether they
// stood beside the handler's route or took its place.
TEST_F(RouteHandlerTest, OnlyARowIdenticalToTheCreatedOneIsDeleted) {
  const struct {
    const char* name;
    RouteKey key;
    // True puts the look-alike where the handler's route was; false keeps both rows in the table.
    bool replacesOurs;
  } cases[] = {
      {"in another table", InMemoryIpHelper::Key(100, InMemoryIpHelper::kCreatedProtocol), false},
      {"of another protocol", InMemoryIpHelper::Key(InMemoryIpHelper::kMainTable, 4), false},
      {"of another protocol, in place of ours",
       InMemoryIpHelper::Key(InMemoryIpHelper::kMainTable, 4), true},
  };
  for (const auto& c : cases) {
    // Both ways of deleting must tell the rows apart, so each case runs once with Remove before
    // the closing and once with the closing alone.
    for (const bool byRemove : {true, false}) {
      SCOPED_TRACE(std::string(c.name) + (byRemove ? ", Remove" : ", closing"));
      DialogHarness harness;
      harness.platform.adapters = platform.adapters;
      harness.Open();
      harness.Edit(kIdCai) = "10";
      harness.dialog->OnHandlerAdd();
      ASSERT_EQ(harness.platform.rows.size(), 1u);
      // Copied from the row the platform really created, so that nothing but the key differs.
      ForwardRow lookAlike = harness.platform.rows[0];
      lookAlike.key = c.key;
      if (c.replacesOurs) {
        harness.platform.rows[0] = lookAlike;
      } else {
        // Goes in front of the handler's route, so a search that ignored the key would hit the
        // look-alike first.
        harness.platform.rows.insert(harness.platform.rows.begin(), lookAlike);
      }

      if (byRemove) {
        harness.dialog->OnHandlerRemove();
        // With its own row replaced, Remove finds nothing to delete and reports a failure. With
        // both rows present it deletes its own and succeeds.
        EXPECT_EQ(harness.view.log.back(), c.replacesOurs ? "* FAIL Handler Delete CAI:10"
                                                          : "SUCCEED Handler Delete CAI:10");
      }
      harness.Close();

      // The look-alike is left in both arrangements: either the handler's row beside it was
      // deleted, or there was none and nothing was.
      ASSERT_EQ(harness.platform.rows.size(), 1u);
      EXPECT_EQ(harness.platform.rows[0], lookAlike);
    }
  }
}

// Capacity goes up in steps of ten when an entry no longer fits: 10 for entries 1 to 10, 20 from
// the 11th and 30 from the 21st. Removing entries does not give room back.
TEST(RouteHandlerTableTest, RoomGrowsTenEntriesAtATimeAndNeverShrinks) {
  RecordingIpHelper platform;
  platform.adapters = {MakeAdapter(7, "A", {{"192.168.1.20", "255.255.255.0"}}, "192.168.1.1")};
  AdapterList adapters(platform);
  RouteHandlerTable table(adapters);
  EXPECT_EQ(table.capacity(), 0u);

  std::vector<size_t> capacities;
  for (int cai = 1; cai <= 21; ++cai) {
    ASSERT_TRUE(table.Add(cai, "192.168.1.1")) << cai;
    // Recorded after each add, so index 10 holds the capacity once the 11th entry is in.
    capacities.push_back(table.capacity());
  }
  EXPECT_EQ(capacities[0], 10u);
  EXPECT_EQ(capacities[9], 10u);
  EXPECT_EQ(capacities[10], 20u);
  EXPECT_EQ(capacities[19], 20u);
  EXPECT_EQ(capacities[20], 30u);

  // Removes 1 to 15 from the front. The entries 16 to 21 close up without changing their order, so
  // 16 ends at index 0 and 21 at index 5.
  for (int cai = 1; cai <= 15; ++cai) {
    ASSERT_TRUE(table.Remove(cai)) << cai;
  }
  EXPECT_EQ(table.size(), 6u);
  EXPECT_EQ(table.capacity(), 30u);
  EXPECT_EQ(table[0].cai, 16);
  EXPECT_EQ(table[5].cai, 21);
}

TEST(RouteHandlerTableTest, AnEntryHoldsTheParsedGatewayAndTheClassADestination) {
  RecordingIpHelper platform;
  platform.adapters = {MakeAdapter(7, "A", {{"192.168.1.20", "255.255.255.0"}}, "192.168.1.1")};
  AdapterList adapters(platform);
  RouteHandlerTable table(adapters);

  ASSERT_TRUE(table.Add(172, "192.168.1.1"));

  ASSERT_EQ(table.size(), 1u);
  EXPECT_TRUE(table[0].added);
  EXPECT_EQ(table[0].cai, 172);
  EXPECT_EQ(table[0].gatewayAddress, kGateA);
  EXPECT_EQ(table[0].destAddress, Ipv4(172, 0, 0, 0));
}

}  // namespace
}  // namespace korvel

/*
 * Pins down the routing primitives below the dialog: reading an address, adding and deleting
 * routes, and reading an interface's metric. The route tests run against an in-memory platform
 * that records requests, so they can tell a request never sent from one the platform refused.
 * Adding and deleting both read the table first, with a sizing call and a filling call, and send
 * nothing if that read fails. The metric is likewise read in two steps, index to LUID and then the
 * parameter, and the first failure ends the sequence.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "routing/RoutePrimitives.h"
#include "support/PlatformFixtures.h"

namespace korvel {
namespace {

using Call = InMemoryIpHelper::Call;
using namespace std::string_view_literals;

constexpr uint32_t kNone = 0xFFFFFFFF;

// Whatever the platform's own parser accepts is an address: the Windows one is the classic,
// lenient reader (fewer parts, hexadecimal), the Linux one the strict dotted form.
#ifdef _WIN32
constexpr bool kLenientPlatformParser = true;
#else
constexpr bool kLenientPlatformParser = false;
#endif

// The whole text must be an address, so a space at either end is refused on both platforms. The
// cases with an embedded null need the sv suffix: a plain literal would be cut at the null and
// arrive as the valid 1.2.3.4. They show that text behind a null is not silently dropped.
TEST(ParseIPv4Test, AcceptsWhatThePlatformParserAccepts) {
  struct Case {
    std::string_view text;
    uint32_t expected;
  } cases[] = {
      {"10.0.0.0", Ipv4(10, 0, 0, 0)},
      {"192.168.1.20", Ipv4(192, 168, 1, 20)},
      {"0.0.0.0", 0},
      {"255.0.0.0", Ipv4(255, 0, 0, 0)},
      {"255.255.255.255", kNone},
      {"", kNone},
      {"abc", kNone},
      {"1.2.3", kLenientPlatformParser ? Ipv4(1, 2, 0, 3) : kNone},
      {"1.2.3.4.5", kNone},
      {"256.1.1.1", kNone},
      {" 1.2.3.4", kNone},
      {"1.2.3.4 ", kNone},
      {"1.2.3.4\0"sv, kNone},
      {"1.2.3.4\0.5"sv, kNone},
      {"0x0a.0.0.1", kLenientPlatformParser ? Ipv4(10, 0, 0, 1) : kNone},
      {"-1.2.3.4", kNone},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ParseIPv4(c.text), c.expected) << '"' << std::string(c.text) << '"';
  }
}

TEST(ParseIPv4Test, TheFirstNumberLiesInTheLowestAddressedByte) {
  uint32_t address = ParseIPv4("10.0.0.0");
  uint8_t bytes[4];
  std::memcpy(bytes, &address, sizeof bytes);
  EXPECT_EQ(bytes[0], 10);
  EXPECT_EQ(bytes[1], 0);
  EXPECT_EQ(bytes[2], 0);
  EXPECT_EQ(bytes[3], 0);
}

TEST(ParseIPv4Test, ReadsOnlyTheTextItIsGiven) {
  const char buffer[] = "10.1.2.34";
  EXPECT_EQ(ParseIPv4(std::string_view(buffer, 8)), Ipv4(10, 1, 2, 3));
}

// The row as another routing table than the main one holds it.
ForwardRow InTable(ForwardRow row, uint32_t table) {
  // Replaces the key alone. Every address, interface and metric field stays equal, so code that
  // compares just those fields would take the row for its main table counterpart.
  row.key = InMemoryIpHelper::Key(table, InMemoryIpHelper::kCreatedProtocol);
  return row;
}

// GoogleTest builds a new fixture for each test, so the platform starts empty every time. Tests
// that loop over cases declare a local platform that hides this one, which keeps rows, failures
// and counters from carrying over between cases.
class RouteTableTest : public ::testing::Test {
 protected:
  RecordingIpHelper platform;

  const uint32_t dest = Ipv4(10, 0, 0, 0);
  const uint32_t mask = Ipv4(255, 0, 0, 0);
  const uint32_t gateway = Ipv4(192, 168, 1, 1);
};

TEST_F(RouteTableTest, AddRouteCreatesAFullyDescribedRow) {
  ASSERT_TRUE(AddRoute(platform, dest, mask, gateway, 7, 20));

  // Must be an ASSERT: the next line indexes the first request, which would be out of bounds if
  // none had been recorded.
  ASSERT_EQ(platform.createRequests.size(), 1u);
  const ForwardRow& row = platform.createRequests[0];
  EXPECT_EQ(row.dwForwardDest, dest);
  EXPECT_EQ(row.dwForwardMask, mask);
  EXPECT_EQ(row.dwForwardPolicy, 0u);
  EXPECT_EQ(row.dwForwardNextHop, gateway);
  EXPECT_EQ(row.dwForwardIfIndex, 7u);
  // Type 4 and protocol 3 are what the route listing prints as EIPFT_Remote and EIPFP_NetMgt.
  // AddRoute's caller does not pass them, yet they decide which existing rows count as equal.
  EXPECT_EQ(row.dwForwardType, 4u);
  EXPECT_EQ(row.dwForwardProto, 3u);
  EXPECT_EQ(row.dwForwardAge, 0u);
  EXPECT_EQ(row.dwForwardNextHopAS, 0u);
  EXPECT_EQ(row.dwForwardMetric1, 20u);
  EXPECT_EQ(row.dwForwardMetric2, kNone);
  EXPECT_EQ(row.dwForwardMetric3, kNone);
  EXPECT_EQ(row.dwForwardMetric4, kNone);
  EXPECT_EQ(row.dwForwardMetric5, kNone);
  EXPECT_EQ(platform.rows.size(), 1u);
  EXPECT_EQ(platform.allocations, 1);
  EXPECT_EQ(platform.frees, 1);
}

// The existing row is a variation of the route AddRoute is asked for: 10.0.0.0/8 via
// 192.168.1.1 on interface 7, type 4, protocol 3, metric 20.
TEST_F(RouteTableTest, AddRouteRefusesOnlyAnEqualRouteOfItsOwnKind) {
  struct Case {
    const char* name;
    ForwardRow existing;
    bool attempted;
  } cases[] = {
      {"the same route", InMemoryIpHelper::Route(dest, mask, gateway, 7, 20), false},
      {"another mask", InMemoryIpHelper::Route(dest, Ipv4(255, 255, 0, 0), gateway, 7, 20), false},
      {"another metric", InMemoryIpHelper::Route(dest, mask, gateway, 7, 99), false},
      {"another type", InMemoryIpHelper::Route(dest, mask, gateway, 7, 20, 3), true},
      {"another protocol", InMemoryIpHelper::Route(dest, mask, gateway, 7, 20, 4, 2), true},
      {"another interface", InMemoryIpHelper::Route(dest, mask, gateway, 8, 20), true},
      {"another gateway", InMemoryIpHelper::Route(dest, mask, Ipv4(192, 168, 1, 2), 7, 20), true},
      {"another destination", InMemoryIpHelper::Route(Ipv4(11, 0, 0, 0), mask, gateway, 7, 20),
       true},
      {"the same route in another table",
       InTable(InMemoryIpHelper::Route(dest, mask, gateway, 7, 20), 100), true},
  };
  for (const Case& c : cases) {
    RecordingIpHelper platform;
    // The default route stands first and shares gateway and interface with the new route, so the
    // search has to go past a non-matching row to reach the one under test.
    platform.rows = {InMemoryIpHelper::Route(0, 0, gateway, 7, 1), c.existing};

    bool created = AddRoute(platform, dest, mask, gateway, 7, 20);

    EXPECT_EQ(platform.createRequests.size(), c.attempted ? 1u : 0u) << c.name;
    // The result is checked just for refusals by AddRoute itself. Once a request is sent the
    // platform may still refuse it, as it does for the row of another type.
    if (!c.attempted) {
      EXPECT_FALSE(created) << c.name;
      EXPECT_EQ(platform.rows.size(), 2u) << c.name;
    }
    EXPECT_EQ(platform.allocations, platform.frees) << c.name;
  }
}

TEST_F(RouteTableTest, AddRouteLetsThePlatformDecideOnARouteOfAnotherKind) {
  platform.rows = {InMemoryIpHelper::Route(dest, mask, gateway, 7, 20, 3)};
  // The in-memory platform, like the kernel, holds one route per destination, mask, gateway and
  // interface, whatever its type.
  EXPECT_FALSE(AddRoute(platform, dest, mask, gateway, 7, 20));
  // The existing row is of type 3, so it does not count as equal, and the platform has no route
  // with this mask yet. Were that row of type 4, AddRoute would refuse despite the different mask.
  EXPECT_TRUE(AddRoute(platform, dest, Ipv4(255, 255, 0, 0), gateway, 7, 20));
}

// Without the table AddRoute cannot tell whether an equal route exists, so it must not send a
// request. The sizing call has to fail with the table call's own "buffer too small" code; success
// or the code the adapter call uses for the same condition ends the attempt.
TEST_F(RouteTableTest, AddRouteCreatesNothingWhenTheTableCannotBeRead) {
  struct Case {
    const char* name;
    void (*arrange)(RecordingIpHelper&);
  } cases[] = {
      {"sizing call fails",
       [](RecordingIpHelper& p) { p.failures[Call::kGetIpForwardTable] = 50; }},
      {"sizing call answers success",
       [](RecordingIpHelper& p) { p.failures[Call::kGetIpForwardTable] = kStatusOk; }},
      {"sizing call answers the adapter code",
       [](RecordingIpHelper& p) { p.failures[Call::kGetIpForwardTable] = kErrorBufferOverflow; }},
      {"no memory", [](RecordingIpHelper& p) { p.failAllocation = true; }},
      {"filling call fails",
       [](RecordingIpHelper& p) { p.failures[Call::kGetIpForwardTableFill] = 50; }},
      {"table grows between the calls",
       [](RecordingIpHelper& p) {
         p.betweenTableCalls = [](InMemoryIpHelper& q) {
           q.rows.push_back(InMemoryIpHelper::Route(Ipv4(9, 0, 0, 0), 0, 0, 1, 1));
         };
       }},
  };
  for (const Case& c : cases) {
    RecordingIpHelper platform;
    platform.rows = {InMemoryIpHelper::Route(0, 0, gateway, 7, 1)};
    c.arrange(platform);

    EXPECT_FALSE(AddRoute(platform, dest, mask, gateway, 7, 20)) << c.name;
    EXPECT_TRUE(platform.createRequests.empty()) << c.name;
    EXPECT_LE(
        platform.calls[Call::kGetIpForwardTable] + platform.calls[Call::kGetIpForwardTableFill], 2)
        << c.name;
    EXPECT_EQ(platform.allocations, platform.frees) << c.name;
  }
}

// A table of no rows is a successful read and not a failure: both calls are made once, and the
// route is created.
TEST_F(RouteTableTest, AddRouteOnAnEmptyTableGoesStraightToCreation) {
  ASSERT_TRUE(platform.rows.empty());
  EXPECT_TRUE(AddRoute(platform, dest, mask, gateway, 7, 20));
  EXPECT_EQ(platform.calls[Call::kGetIpForwardTable], 1);
  EXPECT_EQ(platform.calls[Call::kGetIpForwardTableFill], 1);
}

TEST_F(RouteTableTest, AddRouteAnswersFalseWhenThePlatformRefuses) {
  platform.failures[Call::kCreateIpForwardEntry] = 5;
  EXPECT_FALSE(AddRoute(platform, dest, mask, gateway, 7, 20));
  // The request is recorded even though the platform refuses it, so a count of 1 also shows that
  // AddRoute does not try again.
  EXPECT_EQ(platform.createRequests.size(), 1u);
  EXPECT_EQ(platform.allocations, platform.frees);
}

// Only the main table is where routes are deleted: a route to the destination in another table,
// even one listed first, stays.
TEST_F(RouteTableTest, DeleteRouteDeletesTheFirstMainTableRouteToADestinationPerCall) {
  ForwardRow other = InMemoryIpHelper::Route(Ipv4(11, 0, 0, 0), mask, gateway, 7, 5);
  ForwardRow otherTable = InTable(InMemoryIpHelper::Route(dest, mask, gateway, 7, 5), 255);
  // Differs from the second route in mask, type and protocol, and gets another protocol in its key
  // below. DeleteRoute must still choose it, since a match depends on destination and table, and
  // must hand it over with every field unchanged.
  ForwardRow first = InMemoryIpHelper::Route(dest, Ipv4(255, 255, 0, 0), gateway, 7, 5, 3, 2);
  first.key = InMemoryIpHelper::Key(InMemoryIpHelper::kMainTable, 16);
  ForwardRow second = InMemoryIpHelper::Route(dest, mask, Ipv4(192, 168, 1, 2), 8, 9);
  platform.rows = {other, otherTable, first, second};

  ASSERT_TRUE(DeleteRoute(platform, dest));
  ASSERT_EQ(platform.deleteRequests.size(), 1u);
  EXPECT_TRUE(AllFieldsEqual(platform.deleteRequests[0], first));

  ASSERT_TRUE(DeleteRoute(platform, dest));
  ASSERT_EQ(platform.deleteRequests.size(), 2u);
  EXPECT_TRUE(AllFieldsEqual(platform.deleteRequests[1], second));

  EXPECT_FALSE(DeleteRoute(platform, dest));
  EXPECT_EQ(platform.deleteRequests.size(), 2u);
  EXPECT_EQ(platform.rows, (std::vector<ForwardRow>{other, otherTable}));
  EXPECT_EQ(platform.allocations, platform.frees);
}

TEST_F(RouteTableTest, DeleteRouteOfZeroDeletesTheFirstDefaultRoute) {
  platform.rows = {InMemoryIpHelper::Route(dest, mask, gateway, 7, 5),
                   InMemoryIpHelper::Route(0, 0, gateway, 7, 100),
                   InMemoryIpHelper::Route(0, mask, gateway, 7, 50)};
  ASSERT_TRUE(DeleteRoute(platform, 0));
  ASSERT_EQ(platform.deleted.size(), 1u);
  EXPECT_EQ(platform.deleted[0].dwForwardMetric1, 100u);
}

TEST_F(RouteTableTest, DeleteRouteFailsWithoutARouteOrATable) {
  struct Case {
    const char* name;
    void (*arrange)(RecordingIpHelper&);
  } cases[] = {
      {"no route to the destination", [](RecordingIpHelper&) {}},
      {"sizing call fails",
       [](RecordingIpHelper& p) { p.failures[Call::kGetIpForwardTable] = 50; }},
      {"no memory", [](RecordingIpHelper& p) { p.failAllocation = true; }},
      {"filling call fails",
       [](RecordingIpHelper& p) { p.failures[Call::kGetIpForwardTableFill] = 50; }},
  };
  for (const Case& c : cases) {
    RecordingIpHelper platform;
    platform.rows = {InMemoryIpHelper::Route(Ipv4(11, 0, 0, 0), mask, gateway, 7, 5)};
    c.arrange(platform);

    EXPECT_FALSE(DeleteRoute(platform, dest)) << c.name;
    EXPECT_TRUE(platform.deleteRequests.empty()) << c.name;
    EXPECT_EQ(platform.allocations, platform.frees) << c.name;
  }
}

// Two rows equal in every field and in the platform's identity are two routes that differ only
// in what the platform never lists: neither the first route to a destination nor the route a
// handler made can be told from the other, wherever the twin stands.
TEST_F(RouteTableTest, DeletesRefuseARowListedTwice) {
  const ForwardRow twin = InMemoryIpHelper::Route(dest, mask, gateway, 7, 5);
  const ForwardRow other = InMemoryIpHelper::Route(dest, mask, Ipv4(192, 168, 1, 2), 8, 9);
  // In the second list the twin stands behind another route, so the search cannot stop at its
  // first match. DeleteRoute must not fall back to the unambiguous route in the middle either,
  // although it leads to the same destination.
  for (const std::vector<ForwardRow>& rows :
       {std::vector<ForwardRow>{twin, twin}, std::vector<ForwardRow>{twin, other, twin}}) {
    RecordingIpHelper platform;
    platform.rows = rows;
    EXPECT_FALSE(DeleteRoute(platform, dest));
    EXPECT_FALSE(DeleteCreatedRoute(platform, twin));
    EXPECT_TRUE(platform.deleteRequests.empty());
    EXPECT_EQ(platform.allocations, platform.frees);
  }
}

TEST_F(RouteTableTest, DeleteRouteAnswersFalseWhenThePlatformRefuses) {
  platform.rows = {InMemoryIpHelper::Route(dest, mask, gateway, 7, 5)};
  platform.failures[Call::kDeleteIpForwardEntry] = 5;
  EXPECT_FALSE(DeleteRoute(platform, dest));
  EXPECT_EQ(platform.deleteRequests.size(), 1u);
  // A refused delete leaves the row in place, so the route is still there after the false answer.
  EXPECT_EQ(platform.rows.size(), 1u);
}

TEST(GetInterfaceMetricTest, ReadsTheMetricOrLeavesZero) {
  struct Case {
    const char* name;
    uint32_t interfaceIndex;
    std::map<Call, Status> failures;
    bool succeeds;
    uint32_t metric;
  } cases[] = {
      {"known interface", 7, {}, true, 20},
      {"unknown interface", 99, {}, false, 0},
      {"conversion fails", 7, {{Call::kConvertInterfaceIndexToLuid, 1168}}, false, 0},
      {"read fails", 7, {{Call::kGetInterfaceMetricParameter, 50}}, false, 0},
      {"no metric for a known adapter", 8, {}, false, 0},
  };
  for (const Case& c : cases) {
    InMemoryIpHelper platform;
    // Adapter 8 exists but has no entry in interfaceMetrics, which makes a known adapter without a
    // metric differ from index 99, which is not known at all.
    platform.adapters = {MakeAdapter(8, "eth", {{"10.0.0.2", "255.0.0.0"}}, "10.0.0.1")};
    platform.interfaceMetrics = {{7, 20}};
    platform.failures = c.failures;
    // Starts at a value no case expects, so a zero after a failure proves that GetInterfaceMetric
    // wrote it.
    uint32_t metric = 12345;

    Status status = GetInterfaceMetric(platform, c.interfaceIndex, metric);

    EXPECT_EQ(status == kStatusOk, c.succeeds) << c.name;
    EXPECT_EQ(metric, c.metric) << c.name;
  }
}

TEST(GetInterfaceMetricTest, AnswersTheFailingStepsOwnStatus) {
  InMemoryIpHelper platform;
  platform.interfaceMetrics = {{7, 20}};
  uint32_t metric = 0;

  platform.failures = {{Call::kConvertInterfaceIndexToLuid, 1234}};
  EXPECT_EQ(GetInterfaceMetric(platform, 7, metric), 1234u);
  // When the conversion fails there is no LUID to ask about, so the second step must not run.
  EXPECT_EQ(platform.calls[Call::kGetInterfaceMetricParameter], 0);

  // Assigning a new map also removes the conversion failure, so this call gets as far as the
  // second step.
  platform.failures = {{Call::kGetInterfaceMetricParameter, 4321}};
  EXPECT_EQ(GetInterfaceMetric(platform, 7, metric), 4321u);
}

}  // namespace
}  // namespace korvel

/*
 * Checks what OnRouteList writes to the dialog's log, using a routing table held in memory. Each
 * test opens the dialog through a harness, presses the handler and compares the log or the
 * dialog's state with exact expectations. A readable table gives one numbered line per row, then a
 * separator and a recap of the default route; an unreadable one gives failure lines alone.
 * Failures are injected after Open, so they strike the listing and not the opening.
 */
#include <gtest/gtest.h>

#include "support/PlatformFixtures.h"

namespace korvel {
namespace {

using Call = InMemoryIpHelper::Call;
using Lines = std::vector<std::string>;

constexpr const char* kSeparator = "-------------------------------";
// The recap when no listed row has destination 0: a row of zeros, whose type 0 and protocol 0 have
// no names and so print as unknown. The trailing space is part of the format, and the exact
// comparisons depend on it.
constexpr const char* kZeroRecap =
    "Dest:0.0.0.0 Mask:0.0.0.0 Gate:0.0.0.0 Adapt:0 Type:** Unknown Ip Forward Type **(0) "
    "Proto:** Unknown Ip Forward Forward **(0) Metric:0 ";
// Logged ahead of kReadFailed when the table's buffer cannot be allocated, so that one failure
// yields two lines.
constexpr const char* kMallocFailed = "Malloc failed. Out of memory.";
constexpr const char* kReadFailed = "GetIpForwardTable failed.";

// Takes the numbers in the order the log prints them, metric last, whereas Route wants the metric
// before type and protocol. Every parameter is a uint32_t, so a swapped pair would compile
// silently.
ForwardRow Row(uint32_t dest, uint32_t mask, uint32_t gate, uint32_t ifIndex, uint32_t type,
               uint32_t proto, uint32_t metric) {
  return InMemoryIpHelper::Route(dest, mask, gate, ifIndex, metric, type, proto);
}

TEST(RouteListTest, ListsEveryRowThenTheSeparatorAndTheDefaultRouteRecap) {
  struct Case {
    const char* name;
    std::vector<ForwardRow> rows;
    Lines expected;
  } cases[] = {
      {"no rows", {}, {kSeparator, kZeroRecap}},
      {"one default route",
       {Row(0, 0, Ipv4(192, 168, 1, 1), 11, 4, 3, 25)},
       {"Row[0]Dest:0.0.0.0 Mask:0.0.0.0 Gate:192.168.1.1 Adapt:11 Type:EIPFT_Remote(4) "
        "Proto:EIPFP_NetMgt(3) Metric:25 ",
        kSeparator,
        "Dest:0.0.0.0 Mask:0.0.0.0 Gate:192.168.1.1 Adapt:11 Type:EIPFT_Remote(4) "
        "Proto:EIPFP_NetMgt(3) Metric:25 "}},
      {"address bytes in memory order",
       {Row(Ipv4(10, 1, 2, 3), Ipv4(255, 255, 255, 0), Ipv4(172, 16, 0, 254), 2, 3, 2, 0)},
       {"Row[0]Dest:10.1.2.3 Mask:255.255.255.0 Gate:172.16.0.254 Adapt:2 Type:EIPFT_Local(3) "
        "Proto:EIPFP_Local(2) Metric:0 ",
        kSeparator, kZeroRecap}},
      {"unknown numbers and values printed signed",
       {Row(Ipv4(1, 0, 0, 0), 0, 0, 0xFFFFFFFF, 0, 16, 0xFFFFFFFF),
        Row(Ipv4(2, 0, 0, 0), 0, 0, 3, 5, 10002, 7), Row(Ipv4(3, 0, 0, 0), 0, 0, 3, 1, 15, 7)},
       {"Row[0]Dest:1.0.0.0 Mask:0.0.0.0 Gate:0.0.0.0 Adapt:-1 Type:** Unknown Ip Forward Type "
        "**(0) Proto:** Unknown Ip Forward Forward **(16) Metric:-1 ",
        "Row[1]Dest:2.0.0.0 Mask:0.0.0.0 Gate:0.0.0.0 Adapt:3 Type:** Unknown Ip Forward Type "
        "**(5) Proto:** Unknown Ip Forward Forward **(10002) Metric:7 ",
        "Row[2]Dest:3.0.0.0 Mask:0.0.0.0 Gate:0.0.0.0 Adapt:3 Type:EIPFT_Other(1) "
        "Proto:EIPFP_IPR(15) Metric:7 ",
        kSeparator, kZeroRecap}},
      {"the later of two default routes is the recap",
       {Row(0, 0, Ipv4(10, 0, 0, 1), 2, 4, 3, 100), Row(0, 0, Ipv4(10, 0, 0, 2), 3, 4, 2, 200)},
       {"Row[0]Dest:0.0.0.0 Mask:0.0.0.0 Gate:10.0.0.1 Adapt:2 Type:EIPFT_Remote(4) "
        "Proto:EIPFP_NetMgt(3) Metric:100 ",
        "Row[1]Dest:0.0.0.0 Mask:0.0.0.0 Gate:10.0.0.2 Adapt:3 Type:EIPFT_Remote(4) "
        "Proto:EIPFP_Local(2) Metric:200 ",
        kSeparator,
        "Dest:0.0.0.0 Mask:0.0.0.0 Gate:10.0.0.2 Adapt:3 Type:EIPFT_Remote(4) "
        "Proto:EIPFP_Local(2) Metric:200 "}},
      {"the destination decides the recap, not the mask",
       {Row(0, Ipv4(255, 0, 0, 0), Ipv4(10, 0, 0, 1), 2, 4, 3, 1),
        Row(Ipv4(9, 0, 0, 0), 0, Ipv4(10, 0, 0, 1), 2, 4, 3, 2)},
       {"Row[0]Dest:0.0.0.0 Mask:255.0.0.0 Gate:10.0.0.1 Adapt:2 Type:EIPFT_Remote(4) "
        "Proto:EIPFP_NetMgt(3) Metric:1 ",
        "Row[1]Dest:9.0.0.0 Mask:0.0.0.0 Gate:10.0.0.1 Adapt:2 Type:EIPFT_Remote(4) "
        "Proto:EIPFP_NetMgt(3) Metric:2 ",
        kSeparator,
        "Dest:0.0.0.0 Mask:255.0.0.0 Gate:10.0.0.1 Adapt:2 Type:EIPFT_Remote(4) "
        "Proto:EIPFP_NetMgt(3) Metric:1 "}},
  };
  for (const Case& c : cases) {
    DialogHarness harness;
    harness.platform.rows = c.rows;
    harness.Open();

    harness.dialog->OnRouteList();

    EXPECT_EQ(harness.view.log, c.expected) << c.name;
    // The table's buffer must be released by the time the handler returns.
    EXPECT_EQ(harness.platform.allocations, harness.platform.frees) << c.name;
  }
}

// The sizing call passes no buffer and is expected to be refused for that reason, so an answer of
// success there counts as a failed read too.
TEST(RouteListTest, AFailedReadLogsOnlyItsFailureLines) {
  struct Case {
    const char* name;
    void (*arrange)(RecordingIpHelper&);
    Lines expected;
  } cases[] = {
      {"no memory",
       [](RecordingIpHelper& p) { p.failAllocation = true; },
       {kMallocFailed, kReadFailed}},
      {"sizing call fails",
       [](RecordingIpHelper& p) { p.failures[Call::kGetIpForwardTable] = 50; },
       {kReadFailed}},
      {"sizing call answers success without a buffer",
       [](RecordingIpHelper& p) { p.failures[Call::kGetIpForwardTable] = kStatusOk; },
       {kReadFailed}},
      {"filling call fails",
       [](RecordingIpHelper& p) { p.failures[Call::kGetIpForwardTableFill] = 50; },
       {kReadFailed}},
      {"table grows between the calls",
       [](RecordingIpHelper& p) {
         // Runs after the size is known and before the table is filled: the buffer was sized for
         // one row, and the table now has two. The listing reports a failure instead of sizing
         // again.
         p.betweenTableCalls = [](InMemoryIpHelper& q) {
           q.rows.push_back(InMemoryIpHelper::Route(Ipv4(9, 0, 0, 0), 0, 0, 1, 1));
         };
       },
       {kReadFailed}},
  };
  for (const Case& c : cases) {
    DialogHarness harness;
    harness.platform.rows = {Row(0, 0, Ipv4(10, 0, 0, 1), 2, 4, 3, 1)};
    harness.Open();
    // Replaces whatever the log holds after opening with one known line, which shows that the
    // handler appends and does not clear.
    harness.view.log = {"earlier line"};
    c.arrange(harness.platform);

    harness.dialog->OnRouteList();

    Lines expected = {"earlier line"};
    expected.insert(expected.end(), c.expected.begin(), c.expected.end());
    EXPECT_EQ(harness.view.log, expected) << c.name;
    // One sizing and one filling call at most, which rules out a retry.
    EXPECT_LE(harness.platform.calls[Call::kGetIpForwardTable] +
                  harness.platform.calls[Call::kGetIpForwardTableFill],
              2)
        << c.name;
    EXPECT_EQ(harness.platform.allocations, harness.platform.frees) << c.name;
  }
}

// The table is read anew on each press and row numbers restart at 0. The first press finds no
// default route and recaps zeros; the second recaps the one added in between.
TEST(RouteListTest, TwoPressesAppendTwoListingsOfTheTableAsItIsThen) {
  DialogHarness harness;
  harness.platform.rows = {Row(Ipv4(10, 0, 0, 0), Ipv4(255, 0, 0, 0), 0, 2, 3, 2, 0)};
  harness.Open();

  harness.dialog->OnRouteList();
  harness.platform.rows.push_back(Row(0, 0, Ipv4(10, 0, 0, 1), 2, 4, 3, 5));
  harness.dialog->OnRouteList();

  const std::string first =
      "Row[0]Dest:10.0.0.0 Mask:255.0.0.0 Gate:0.0.0.0 Adapt:2 Type:EIPFT_Local(3) "
      "Proto:EIPFP_Local(2) Metric:0 ";
  const std::string recap =
      "Dest:0.0.0.0 Mask:0.0.0.0 Gate:10.0.0.1 Adapt:2 Type:EIPFT_Remote(4) "
      "Proto:EIPFP_NetMgt(3) Metric:5 ";
  EXPECT_EQ(harness.view.log,
            (Lines{first, kSeparator, kZeroRecap, first, "Row[1]" + recap, kSeparator, recap}));
  EXPECT_TRUE(harness.view.messages.empty());
}

TEST(RouteListTest, ListingReadsNoField) {
  DialogHarness harness;
  harness.Open();
  // Puts text that is not a number into a field. The absence of a message and the unchanged m_nCAI
  // show that the handler does not take in the dialog's fields.
  harness.Edit(kIdCai) = "bad";

  harness.dialog->OnRouteList();

  EXPECT_TRUE(harness.view.messages.empty());
  EXPECT_EQ(harness.dialog->m_nCAI, 12);
}

}  // namespace
}  // namespace korvel

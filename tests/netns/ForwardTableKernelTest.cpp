// The forwarding table read from a real kernel in a private namespace, against ip's own listing.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "netns/KernelRows.h"
#include "platform/linux/LinuxIpHelper.h"
#include "routing/RouteListing.h"
#include "support/NetnsFixture.h"

namespace korvel::test {
using namespace korvel::linux_platform;
namespace {

// Holds the forwarding table that LinuxIpHelper returns against ip's own listing of the same
// kernel, so that the reader under test has an independent witness. Some tests first fill several
// tables with varied routes, others start from the routes the two adapters bring. They then read
// through ReadRows, through the printed listing or through GetIpForwardTable itself. The tests
// that call GetIpForwardTable directly pin down the two-call protocol: a sizing call leaves a
// snapshot for the filling call after it, and a buffer too small for that snapshot gets a new size
// instead.
class ForwardTableKernel : public NetnsTest {
 protected:
  // Two adapters on separate subnets let the kernel find the device from the gateway alone, which
  // is why most routes below name no device.
  ForwardTableKernel()
      : NetnsTest(VethAdapter("kv0", "10.1.0.2/24") + VethAdapter("kv1", "10.2.0.2/24")) {}

  // Routes of every kind the table mapping tells apart, in two tables and a table past 255.
  void AddVariedRoutes() {
    // These 19 commands give 20 rows, because the multipath route is listed once for each next
    // hop. One network stands in both the main table and table 100 with the same metric and
    // protocol, so only its gateway and table tell the two rows apart.
    IpBatch(
        "route add 10.10.0.0/16 via 10.1.0.1 proto static metric 20\n"
        "route add 10.20.0.0/16 dev kv1 proto boot\n"
        "route add 10.30.0.0/16 via 10.1.0.1 proto ospf\n"
        "route add 10.40.0.0/16 via 10.1.0.1 proto rip metric 3\n"
        "route add 10.50.0.0/16 via 10.2.0.1 proto isis\n"
        "route add 10.60.0.0/16 via 10.2.0.1 proto redirect\n"
        "route add 10.70.0.0/16 via 10.2.0.1 proto 99\n"
        "route add 10.80.0.0/16 tos 0x10 via 10.1.0.1 proto static\n"
        "route add blackhole 192.0.2.0/24 proto bgp\n"
        "route add prohibit 198.18.0.0/15 proto static\n"
        "route add 172.16.0.0/16 proto static metric 9 nexthop via 10.1.0.1 dev kv0 weight 2 "
        "nexthop via 10.2.0.1 dev kv1\n"
        "route add default via 10.1.0.1 metric 100\n"
        "route add default via 10.2.0.1 metric 200 proto dhcp\n"
        "route add unreachable 198.51.100.0/24 table 100 proto dhcp metric 7\n"
        "route add throw 198.19.0.0/16 table 100\n"
        "route add 203.0.113.0/24 via 10.2.0.1 table 100 proto static\n"
        "route add 10.10.0.0/16 via 10.2.0.1 table 100 proto static metric 20\n"
        "route add default via 10.2.0.1 table 100 metric 5 proto bgp\n"
        "route add 100.64.0.0/10 via 10.1.0.1 table 1000 proto bgp\n");
  }
};

TEST_F(ForwardTableKernel, RowsMatchIpRowForRow) {
  AddVariedRoutes();
  LinuxIpHelper platform;
  std::vector<ForwardRow> rows = ReadRows(platform);
  std::vector<WitnessRow> expected = IpRouteRows();

  // Without this guard two short lists could agree and prove little. The batch gives 20 rows, and
  // each adapter address adds at least a connected, a local and a broadcast route, so 26 or more
  // are expected.
  ASSERT_GT(expected.size(), 25u) << "the namespace did not get its routes";
  // The vectors are compared unsorted, so the order of the rows has to match ip's as well.
  EXPECT_EQ(AsWitness(rows), expected);
  for (const ForwardRow& row : rows) {
    EXPECT_EQ(row.dwForwardPolicy, 0u);
    EXPECT_EQ(row.dwForwardAge, 0u);
    EXPECT_EQ(row.dwForwardNextHopAS, 0u);
    for (uint32_t metric :
         {row.dwForwardMetric2, row.dwForwardMetric3, row.dwForwardMetric4, row.dwForwardMetric5}) {
      EXPECT_EQ(metric, 0xFFFFFFFFu);
    }
  }
}

TEST_F(ForwardTableKernel, EveryMappedTypeAndProtocolIsThere) {
  AddVariedRoutes();
  LinuxIpHelper platform;
  std::vector<WitnessRow> rows = AsWitness(ReadRows(platform));
  // Mask, gateway and table are not compared, so a network with several rows passes as soon as one
  // of them fits.
  auto has = [&](uint32_t destination, uint32_t type, uint32_t protocol) {
    return std::any_of(rows.begin(), rows.end(), [&](const WitnessRow& r) {
      return r.destination == destination && r.type == type && r.protocol == protocol;
    });
  };
  // Type 4 is expected for routes through a gateway, 3 for on-link and local ones, and 2 for those
  // that deliver nothing. Protocol 3 covers static, boot and dhcp alike.
  EXPECT_TRUE(has(AddressOf("10.10.0.0"), 4, 3));     // via a gateway, static
  EXPECT_TRUE(has(AddressOf("10.20.0.0"), 3, 3));     // on-link, boot
  EXPECT_TRUE(has(AddressOf("10.1.0.0"), 3, 2));      // the address's own route, kernel
  EXPECT_TRUE(has(AddressOf("10.1.0.2"), 3, 2));      // local
  EXPECT_TRUE(has(AddressOf("10.1.0.255"), 3, 2));    // broadcast
  EXPECT_TRUE(has(AddressOf("10.30.0.0"), 4, 13));    // ospf
  EXPECT_TRUE(has(AddressOf("10.40.0.0"), 4, 8));     // rip
  EXPECT_TRUE(has(AddressOf("10.50.0.0"), 4, 9));     // is-is
  EXPECT_TRUE(has(AddressOf("10.60.0.0"), 4, 4));     // redirect
  EXPECT_TRUE(has(AddressOf("10.70.0.0"), 4, 1));     // an unnamed protocol
  EXPECT_TRUE(has(AddressOf("192.0.2.0"), 2, 14));    // blackhole, bgp
  EXPECT_TRUE(has(AddressOf("198.18.0.0"), 2, 3));    // prohibit
  EXPECT_TRUE(has(AddressOf("198.51.100.0"), 2, 3));  // unreachable, dhcp
  // This route was added without a protocol; ip then sends boot, which also reads as 3.
  EXPECT_TRUE(has(AddressOf("198.19.0.0"), 2, 3));    // throw
  EXPECT_TRUE(has(AddressOf("100.64.0.0"), 4, 14));   // table 1000
}

std::string Expected(const WitnessRow& row) {
  return "Dest:" + DottedOf(row.destination) + " Mask:" + DottedOf(row.mask) +
         " Gate:" + DottedOf(row.gateway) + " Adapt:" + std::to_string(row.ifIndex) + " ";
}

TEST_F(ForwardTableKernel, ListingShowsEveryRowAndRecapsTheLastDefaultRoute) {
  AddVariedRoutes();
  LinuxIpHelper platform;
  LogLines lines = ListForwardTable(platform);
  std::vector<WitnessRow> expected = IpRouteRows();

  // The two extra lines are the separator and the recap of the default route.
  ASSERT_EQ(lines.size(), expected.size() + 2);
  std::optional<size_t> lastDefault;
  for (size_t i = 0; i < expected.size(); ++i) {
    // The prefix ends in a space, so adapter 1 cannot pass for adapter 12. Text between this
    // prefix and the metric is left unchecked.
    std::string prefix = "Row[" + std::to_string(i) + "]" + Expected(expected[i]);
    EXPECT_EQ(lines[i].substr(0, prefix.size()), prefix);
    // The listing prints the metric as a signed number, so a value above 2147483647 would show as
    // negative.
    std::string metric = "Metric:" + std::to_string(static_cast<int32_t>(expected[i].metric)) + " ";
    EXPECT_TRUE(lines[i].ends_with(metric)) << lines[i];
    if (expected[i].destination == 0) {
      // Each match overwrites the one before it, which leaves the index of the last default route
      // in the whole listing, whatever its table.
      lastDefault = i;
    }
  }
  EXPECT_EQ(lines[expected.size()], "-------------------------------");
  ASSERT_TRUE(lastDefault.has_value());
  // The recap repeats the row's line without its number, so exactly the "Row[n]" part is cut off
  // before comparing.
  std::string rowNumber = "Row[" + std::to_string(*lastDefault) + "]";
  EXPECT_EQ(lines[expected.size() + 1], lines[*lastDefault].substr(rowNumber.size()));
  EXPECT_GT(std::count_if(expected.begin(), expected.end(),
                          [](const WitnessRow& row) { return row.destination == 0; }),
            2)
      << "three default routes, so that the recap has to pick the last";
}

TEST_F(ForwardTableKernel, ATableThatChangesBetweenTheTwoCallsListsAsSized) {
  LinuxIpHelper platform;
  uint32_t size = 0;
  ASSERT_EQ(platform.GetIpForwardTable(nullptr, &size, false), kErrorInsufficientBuffer);
  // The size is a header plus whole rows, so taking off the header and dividing gives the row
  // count.
  size_t sizedRows = (size - sizeof(ForwardTable)) / sizeof(ForwardRow);
  ASSERT_EQ(sizedRows, IpRouteRows().size());

  Ip({"route", "add", "10.99.0.0/16", "via", "10.1.0.1"});
  // The buffer has exactly the bytes of the first answer. A fresh read at this point would need
  // one row more than fits.
  std::vector<char> buffer(size);
  auto* table = reinterpret_cast<ForwardTable*>(buffer.data());
  ASSERT_EQ(platform.GetIpForwardTable(table, &size, false), kStatusOk);
  EXPECT_EQ(table->dwNumEntries, sizedRows) << "the filling call serves the sizing call's rows";

  // The snapshot went with that call: the next read sees the new route.
  std::vector<ForwardRow> fresh = ReadRows(platform);
  EXPECT_EQ(fresh.size(), sizedRows + 1);
  EXPECT_EQ(AsWitness(fresh), IpRouteRows());
}

TEST_F(ForwardTableKernel, ALargeEnoughBufferWithoutSizingReadsAfresh) {
  LinuxIpHelper platform;
  // No sizing call comes first, so there is no snapshot to serve and both filling calls have to
  // ask the kernel. The buffer has to hold the table with the added route too.
  std::vector<char> buffer(ForwardTableBytes(64));
  uint32_t size = static_cast<uint32_t>(buffer.size());
  auto* table = reinterpret_cast<ForwardTable*>(buffer.data());
  ASSERT_EQ(platform.GetIpForwardTable(table, &size, false), kStatusOk);
  size_t before = table->dwNumEntries;
  Ip({"route", "add", "10.99.0.0/16", "via", "10.1.0.1"});
  ASSERT_EQ(platform.GetIpForwardTable(table, &size, false), kStatusOk);
  EXPECT_EQ(table->dwNumEntries, before + 1);
}

TEST_F(ForwardTableKernel, ABufferTooSmallForTheSnapshotSizesAgain) {
  LinuxIpHelper platform;
  uint32_t size = 0;
  ASSERT_EQ(platform.GetIpForwardTable(nullptr, &size, false), kErrorInsufficientBuffer);
  Ip({"route", "add", "10.99.0.0/16", "via", "10.1.0.1"});
  std::vector<char> buffer(size);
  // One byte short is enough to rule out the snapshot's rows.
  uint32_t tooSmall = size - 1;
  EXPECT_EQ(
      platform.GetIpForwardTable(reinterpret_cast<ForwardTable*>(buffer.data()), &tooSmall, false),
      kErrorInsufficientBuffer);
  EXPECT_EQ(tooSmall, size + sizeof(ForwardRow)) << "sized afresh, with the new route";
}

TEST_F(ForwardTableKernel, SocketStartupOpensARoutingSocket) {
  LinuxIpHelper platform;
  EXPECT_EQ(platform.SocketStartup(), kStatusOk);
}

}  // namespace
}  // namespace korvel::test

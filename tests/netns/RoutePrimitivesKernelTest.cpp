// AddRoute and DeleteRoute on a real kernel in a private namespace, with ip as the witness of the
// whole table: what they change, and that they change nothing else.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <linux/rtnetlink.h>

#include <algorithm>
#include <string>
#include <vector>

#include "netns/KernelRows.h"
#include "platform/linux/LinuxIpHelper.h"
#include "routing/RoutePrimitives.h"
#include "support/NetnsFixture.h"

namespace korvel::test {
using namespace korvel::linux_platform;
namespace {

class RoutePrimitivesKernel : public NetnsTest {
 protected:
  RoutePrimitivesKernel()
      : NetnsTest(VethAdapter("kp0", "10.1.0.2/24") + VethAdapter("kp1", "10.2.0.2/24") +
                  "route add default via 10.1.0.1 metric 100\n"
                  "route add default via 10.2.0.1 metric 50\n") {}

  bool Add(LinuxIpHelper& platform, const WitnessRow& row) {
    return AddRoute(platform, row.destination, row.mask, row.gateway, row.ifIndex, row.metric);
  }
};

TEST_F(RoutePrimitivesKernel, AddRouteMakesExactlyOneStaticRouteViaTheGateway) {
  LinuxIpHelper platform;
  const std::vector<WitnessRow> before = IpRouteRows();
  const WitnessRow first = ClassARow("12.0.0.0", "10.1.0.1", "kp0", 100);
  ASSERT_TRUE(Add(platform, first));
  EXPECT_EQ(Sorted(IpRouteRows()), Sorted(With(before, first)));

  nlohmann::json shown = IpJson({"-d", "route", "show", "12.0.0.0/8"});
  ASSERT_EQ(shown.size(), 1u) << shown.dump();
  EXPECT_EQ(shown[0]["type"], "unicast");
  EXPECT_EQ(shown[0]["gateway"], "10.1.0.1");
  EXPECT_EQ(shown[0]["dev"], "kp0");
  EXPECT_EQ(shown[0]["metric"], 100);
  EXPECT_EQ(shown[0]["protocol"], "static");

  const std::vector<WitnessRow> once = IpRouteRows();
  EXPECT_FALSE(Add(platform, first)) << "the same route again";
  EXPECT_EQ(IpRouteRows(), once);

  const WitnessRow second = ClassARow("12.0.0.0", "10.2.0.1", "kp1", 100);
  ASSERT_TRUE(Add(platform, second)) << "another gateway to the same network";
  EXPECT_EQ(Sorted(IpRouteRows()), Sorted(With(once, second)));
}

// Whether a route already in the table, made by ip, keeps AddRoute from making its own, each on
// a network of its own. ip makes routes with protocol boot unless told otherwise, which reads as
// the same protocol as static.
TEST_F(RoutePrimitivesKernel, AddRouteSkipsOnlyWhatReadsAsTheSameRoute) {
  struct Case {
    std::string existing;  // an ip route command
    std::string network;   // the N.0.0.0 that AddRoute is asked for, via 10.1.0.1 on kp0
    bool created;
  };
  const Case cases[] = {
      {"route add 13.0.0.0/8 via 10.1.0.1 metric 7", "13.0.0.0", false},
      {"route add 14.0.0.0/16 via 10.1.0.1 proto static", "14.0.0.0", false},
      {"route add 15.0.0.0/8 via 10.1.0.1 proto static table 100", "15.0.0.0", true},
      {"route add 16.0.0.0/8 via 10.1.0.1 proto zebra", "16.0.0.0", true},
      {"route add 17.0.0.0/8 via 10.1.0.1 proto kernel", "17.0.0.0", true},
      {"route add 18.0.0.0/8 via 10.2.0.1 proto static", "18.0.0.0", true},
      {"route add blackhole 19.0.0.0/8", "19.0.0.0", true},
  };
  LinuxIpHelper platform;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.existing);
    IpBatch(c.existing + "\n");
    const std::vector<WitnessRow> before = IpRouteRows();
    const WitnessRow wanted = ClassARow(c.network, "10.1.0.1", "kp0", 25);
    ASSERT_EQ(Add(platform, wanted), c.created);
    EXPECT_EQ(Sorted(IpRouteRows()), Sorted(c.created ? With(before, wanted) : before));
  }
}

// Each call deletes the first main-table row in ip's order whose destination is the one asked
// for, whatever its mask, gateway, type or maker, and leaves every other row where it was: the
// routes of other tables too, such as the kernel's local 127.0.0.0/8 that loopback needs.
TEST_F(RoutePrimitivesKernel, DeleteRouteTakesTheFirstOfTheMainTableAndNothingElse) {
  IpBatch(
      "link set lo up\n"
      "route add 12.0.0.0/8 via 10.1.0.1 proto static metric 5\n"
      "route append 12.0.0.0/8 via 10.2.0.1 proto static metric 5\n"
      "route add 12.0.0.0/8 via 10.2.0.1 metric 32\n"
      "route add 12.0.0.0/16 via 10.2.0.1\n"
      "route add 12.0.0.0/8 via 10.1.0.1 table 100\n"
      "route add blackhole 12.0.0.0/24 table 100\n"
      "route add 12.1.0.0/16 via 10.1.0.1\n"
      "route add 13.0.0.0/8 via 10.1.0.1\n"
      "route add 0.0.0.0/8 via 10.1.0.1\n"
      "route add default via 10.1.0.1 table 100\n");
  struct Case {
    std::string destination;
    size_t routes;
  };
  // Destination 0.0.0.0: the main table's two default routes and 0.0.0.0/8, not table 100's
  // default route. 127.0.0.0: only table local has it.
  const Case cases[] = {{"12.0.0.0", 4}, {"0.0.0.0", 3}, {"127.0.0.0", 0}};
  LinuxIpHelper platform;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.destination);
    const uint32_t destination = AddressOf(c.destination);
    auto isTarget = [&](const WitnessRow& row) {
      return row.destination == destination && row.table == RT_TABLE_MAIN;
    };
    size_t deleted = 0;
    for (std::vector<WitnessRow> before = IpRouteRows();
         std::any_of(before.begin(), before.end(), isTarget); before = IpRouteRows()) {
      const WitnessRow first = *std::find_if(before.begin(), before.end(), isTarget);
      SCOPED_TRACE(::testing::Message() << "deleting " << first);
      ASSERT_TRUE(DeleteRoute(platform, destination));
      ASSERT_EQ(IpRouteRows(), Without(before, first));
      ++deleted;
    }
    EXPECT_EQ(deleted, c.routes);

    const std::vector<WitnessRow> left = IpRouteRows();
    EXPECT_FALSE(DeleteRoute(platform, destination));
    EXPECT_EQ(IpRouteRows(), left);
  }
  EXPECT_EQ(IpJson({"route", "show", "12.1.0.0/16"}).size(), 1u);
  EXPECT_EQ(IpJson({"route", "show", "13.0.0.0/8"}).size(), 1u);
  EXPECT_EQ(IpJson({"route", "show", "table", "100"}).size(), 3u);
  const nlohmann::json local = IpJson({"route", "show", "table", "local"});
  EXPECT_EQ(
      std::count_if(local.begin(), local.end(),
                    [](const nlohmann::json& route) { return route["dst"] == "127.0.0.0/8"; }),
      1)
      << local.dump();
}

}  // namespace
}  // namespace korvel::test

// Creating and deleting routes in a real kernel, with ip as the witness of what changed.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "netns/KernelRows.h"
#include "platform/linux/LinuxIpHelper.h"
#include "platform/linux/route/LinuxRouteKey.h"
#include "routing/RoutePrimitives.h"
#include "support/NetnsFixture.h"

namespace korvel::test {
using namespace korvel::linux_platform;
namespace {

// Creates and deletes routes through the platform calls and the AddRoute and DeleteRoute
// primitives, then asks ip what the kernel holds. A platform delete starts from a row taken out of
// a fresh listing, because the row's key carries details that the plain fields lack, such as table
// and tos. DeleteAndExpectOnlyItGone joins these steps: it records ip's rows, finds the wanted one
// in the platform's listing, deletes it and expects the same rows less one. A multipath route is
// listed as one row for each next hop, so deleting such a row takes out a hop and not the whole
// route.
class RouteChangeKernel : public NetnsTest {
 protected:
  // The third adapter lets a multipath route lose a hop and still be multipath, going from three
  // hops to two and then to one.
  RouteChangeKernel()
      : NetnsTest(VethAdapter("kv0", "10.1.0.2/24") + VethAdapter("kv1", "10.2.0.2/24") +
                  VethAdapter("kv2", "10.3.0.2/24")) {}

  // Builds the row as a caller would hand it to CreateIpForwardEntry, with the key left as
  // constructed. Metrics 2 to 5 get the value that listed rows carry there, so that a created row
  // can equal its listed one.
  ForwardRow ClassARoute(const std::string& gateway, const std::string& link, uint32_t metric) {
    ForwardRow row;
    row.dwForwardDest = AddressOf("12.0.0.0");
    row.dwForwardMask = AddressOf("255.0.0.0");
    row.dwForwardNextHop = AddressOf(gateway);
    row.dwForwardIfIndex = IfIndex(link);
    row.dwForwardType = 4;
    row.dwForwardProto = 3;
    row.dwForwardMetric1 = metric;
    row.dwForwardMetric2 = row.dwForwardMetric3 = row.dwForwardMetric4 = row.dwForwardMetric5 =
        0xFFFFFFFF;
    return row;
  }

  // Without a table argument ip shows the main table only. The -d switch makes it print the type,
  // protocol and scope even where they are the defaults.
  nlohmann::json ClassARoutes() { return IpJson({"-d", "route", "show", "12.0.0.0/8"}); }

  // The listed row that is the witness row given.
  std::optional<ForwardRow> ListedRow(LinuxIpHelper& platform, const WitnessRow& wanted) {
    // The comparison uses witness terms, which hold neither tos nor the exact kernel protocol.
    // When several rows look alike the first in listing order is returned, so the tests arrange
    // their routes with that in mind.
    for (const ForwardRow& row : ReadRows(platform)) {
      if (AsWitness(row) == wanted) {
        return row;
      }
    }
    ADD_FAILURE() << "not listed: " << wanted;
    return std::nullopt;
  }

  // Deletes the listed row and checks that ip then lists exactly the rows it did before, less
  // that one (in any order: a rewritten multipath route may move).
  void DeleteAndExpectOnlyItGone(const WitnessRow& gone) {
    LinuxIpHelper platform;
    std::vector<WitnessRow> before = IpRouteRows();
    std::optional<ForwardRow> row = ListedRow(platform, gone);
    // A fatal assertion leaves only this helper, and the calling test carries on with its next
    // step.
    ASSERT_TRUE(row.has_value());
    EXPECT_EQ(platform.DeleteIpForwardEntry(*row), kStatusOk);
    // Without takes out a single occurrence. If two rows look the same, one of them must still be
    // there after the delete.
    EXPECT_EQ(Sorted(IpRouteRows()), Sorted(Without(before, gone)));
  }

  // An empty gateway or link stands for 0, as in the rows of blackhole and unreachable routes.
  // Table 254 is the main table.
  WitnessRow Row(const std::string& destination, int prefixLength, const std::string& gateway,
                 const std::string& link, uint32_t metric, uint32_t type, uint32_t protocol,
                 uint32_t table = 254) {
    WitnessRow row;
    row.destination = AddressOf(destination);
    row.mask = MaskOf(prefixLength);
    row.gateway = gateway.empty() ? 0 : AddressOf(gateway);
    row.ifIndex = link.empty() ? 0 : IfIndex(link);
    row.metric = metric;
    row.type = type;
    row.protocol = protocol;
    row.table = table;
    return row;
  }
};

TEST_F(RouteChangeKernel, CreateMakesAStaticUnicastRouteViaTheGateway) {
  LinuxIpHelper platform;
  ASSERT_EQ(platform.CreateIpForwardEntry(ClassARoute("10.1.0.1", "kv0", 25)), kStatusOk);
  nlohmann::json routes = ClassARoutes();
  ASSERT_EQ(routes.size(), 1u) << routes.dump();
  EXPECT_EQ(routes[0]["type"], "unicast");
  EXPECT_EQ(routes[0]["dst"], "12.0.0.0/8");
  EXPECT_EQ(routes[0]["gateway"], "10.1.0.1");
  EXPECT_EQ(routes[0]["dev"], "kv0");
  EXPECT_EQ(routes[0]["metric"], 25);
  EXPECT_EQ(routes[0]["protocol"], "static");
  EXPECT_EQ(routes[0]["scope"], "global");
}

// Whoever creates a route finds exactly it again by row equality, key included, however it was
// made: through a gateway or on-link, with a metric or with 0 (which the kernel lists as none).
TEST_F(RouteChangeKernel, ACreatedRouteIsListedExactlyAsIdentified) {
  struct Case {
    const char* name;
    const char* gateway;
    uint32_t metric;
  } cases[] = {
      {"through a gateway", "10.1.0.1", 25},
      {"metric 0", "10.1.0.1", 0},
      {"on-link", "0.0.0.0", 7},
  };
  for (const Case& c : cases) {
    LinuxIpHelper platform;
    ForwardRow created = ClassARoute(c.gateway, "kv0", c.metric);
    ASSERT_EQ(platform.CreateIpForwardEntry(created), kStatusOk) << c.name;
    // The on-link case goes in with type 4 like the others, although on-link routes are listed as
    // type 3. The row has to match its listed form after this call all the same.
    platform.IdentifyCreatedRoute(&created);
    std::vector<ForwardRow> rows = ReadRows(platform);
    EXPECT_EQ(std::count(rows.begin(), rows.end(), created), 1) << c.name;
    EXPECT_TRUE(platform.IsMainTableRow(created)) << c.name;
    // Clears the network so that the next case starts without this case's route.
    Ip({"route", "flush", "12.0.0.0/8"});
  }
}

TEST_F(RouteChangeKernel, OnlyRowsOfTheMainTableAreMainTableRows) {
  // The three routes differ in nothing but their table, so no other field can give the answer
  // away.
  IpBatch(
      "route add 12.0.0.0/8 via 10.1.0.1 table 100\n"
      "route add 12.0.0.0/8 via 10.1.0.1 table 1000\n"
      "route add 12.0.0.0/8 via 10.1.0.1\n");
  LinuxIpHelper platform;
  // The loop covers the adapters' own routes too, so rows of the kernel's local table also have to
  // be told from main.
  for (const ForwardRow& row : ReadRows(platform)) {
    uint32_t table = AsWitness(row).table;
    EXPECT_EQ(platform.IsMainTableRow(row), table == 254) << "table " << table;
  }
}

TEST_F(RouteChangeKernel, AnIdenticalRouteIsRefusedAndAnotherGatewayCoexists) {
  LinuxIpHelper platform;
  ASSERT_EQ(platform.CreateIpForwardEntry(ClassARoute("10.1.0.1", "kv0", 25)), kStatusOk);
  // Kernel errors come back as kErrnoStatusBase plus the errno, so callers can tell a duplicate
  // from other failures.
  EXPECT_EQ(platform.CreateIpForwardEntry(ClassARoute("10.1.0.1", "kv0", 25)),
            kErrnoStatusBase + EEXIST);
  EXPECT_EQ(ClassARoutes().size(), 1u);

  ASSERT_EQ(platform.CreateIpForwardEntry(ClassARoute("10.2.0.1", "kv1", 25)), kStatusOk);
  nlohmann::json routes = ClassARoutes();
  ASSERT_EQ(routes.size(), 2u) << routes.dump();
  // ip lists routes of equal metric in their kernel order, so this also shows that the newer route
  // went behind the older one.
  EXPECT_EQ(routes[0]["gateway"], "10.1.0.1");
  EXPECT_EQ(routes[1]["gateway"], "10.2.0.1");
  EXPECT_FALSE(routes[1].contains("nexthops")) << "two routes, not one multipath route";

  // The platform call accepts what AddRoute refuses in
  // RoutePrimitivesAddOnceAndDeleteInTableOrder, where another metric does not make a new route.
  ASSERT_EQ(platform.CreateIpForwardEntry(ClassARoute("10.1.0.1", "kv0", 30)), kStatusOk)
      << "the same gateway at another metric is another route";
  EXPECT_EQ(ClassARoutes().size(), 3u);
}

TEST_F(RouteChangeKernel, CreateFailuresLeaveTheTableAlone) {
  LinuxIpHelper platform;
  std::vector<WitnessRow> before = IpRouteRows();
  ForwardRow holes = ClassARoute("10.1.0.1", "kv0", 25);
  // This mask has 16 bits set but with a gap, so no prefix length can express it.
  holes.dwForwardMask = AddressOf("255.0.255.0");
  EXPECT_EQ(platform.CreateIpForwardEntry(holes), kErrorInvalidParameter);
  // The gateway lies in neither adapter's subnet and there is no default route to reach it by.
  // Which error comes back is left open here and for the missing link.
  ForwardRow unreachableGateway = ClassARoute("10.9.0.1", "kv0", 25);
  EXPECT_NE(platform.CreateIpForwardEntry(unreachableGateway), kStatusOk);
  ForwardRow noSuchLink = ClassARoute("10.1.0.1", "kv0", 25);
  noSuchLink.dwForwardIfIndex = 9999;
  EXPECT_NE(platform.CreateIpForwardEntry(noSuchLink), kStatusOk);
  EXPECT_EQ(IpRouteRows(), before);
}

TEST_F(RouteChangeKernel, DeleteRemovesExactlyTheListedRoute) {
  // Where a route shares destination, tos and metric with an earlier one, append is needed, since
  // add would be refused. The pairs are near twins on purpose: the blackhole and unreachable
  // routes both read as type 2 and differ only by table, and the static and boot routes read fully
  // alike.
  IpBatch(
      "route add default via 10.1.0.1 metric 100\n"
      "route add default via 10.2.0.1 metric 200\n"
      "route add 10.10.0.0/16 via 10.1.0.1 proto static metric 20\n"
      "route add 10.10.0.0/16 via 10.1.0.1 proto static metric 21\n"
      "route add 10.10.0.0/16 via 10.1.0.1 proto static\n"
      "route add 10.10.0.0/16 via 10.2.0.1 proto static metric 20 table 100\n"
      "route add 10.20.0.0/16 via 10.1.0.1 proto static\n"
      "route append 10.20.0.0/16 via 10.1.0.1 proto boot\n"
      "route add 10.30.0.0/16 via 10.1.0.1 proto static\n"
      "route add 10.30.0.0/16 tos 0x10 via 10.1.0.1 proto static\n"
      "route add blackhole 192.0.2.0/24\n"
      "route add unreachable 192.0.2.0/24 table 100\n"
      "route add 10.40.0.0/16 dev kv0 proto static\n"
      "route append 10.40.0.0/16 via 10.1.0.1 dev kv0 proto static\n");
  struct Case {
    std::string what;
    WitnessRow row;
  };
  // The cases run in one namespace, each on what the earlier ones left, and take 8 of the 14
  // routes. When the route without priority is deleted, its twin with metric 20 is still there and
  // has to survive.
  const std::vector<Case> cases = {
      {"the second of two default routes", Row("0.0.0.0", 0, "10.2.0.1", "kv1", 200, 4, 3)},
      {"one of three metrics to one gateway", Row("10.10.0.0", 16, "10.1.0.1", "kv0", 21, 4, 3)},
      {"the route without priority", Row("10.10.0.0", 16, "10.1.0.1", "kv0", 0, 4, 3)},
      {"the same route in another table", Row("10.10.0.0", 16, "10.2.0.1", "kv1", 20, 4, 3, 100)},
      {"a route that differs by protocol only", Row("10.20.0.0", 16, "10.1.0.1", "kv0", 0, 4, 3)},
      {"a blackhole route", Row("192.0.2.0", 24, "", "", 0, 2, 3)},
      {"an unreachable route in another table", Row("192.0.2.0", 24, "", "", 0, 2, 3, 100)},
      {"an on-link route beside one through a gateway", Row("10.40.0.0", 16, "", "kv0", 0, 3, 3)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DeleteAndExpectOnlyItGone(c.row);
  }
  // Static and boot read alike in the table, so ip's protocol tells which of the two went.
  nlohmann::json left = IpJson({"-d", "route", "show", "10.20.0.0/16"});
  ASSERT_EQ(left.size(), 1u) << left.dump();
  EXPECT_EQ(left[0]["protocol"], "boot");
}

TEST_F(RouteChangeKernel, DeleteTellsRoutesApartByTos) {
  IpBatch(
      "route add 10.30.0.0/16 via 10.1.0.1 proto static\n"
      "route add 10.30.0.0/16 tos 0x10 via 10.1.0.1 proto static\n");
  LinuxIpHelper platform;
  std::vector<ForwardRow> rows = ReadRows(platform);
  // Both routes look the same in witness terms, so the search has to go through the decoded key.
  auto withTos = std::find_if(rows.begin(), rows.end(), [](const ForwardRow& row) {
    return row.dwForwardDest == AddressOf("10.30.0.0") && DecodeRouteKey(row.key).tos == 0x10;
  });
  ASSERT_NE(withTos, rows.end());
  ASSERT_EQ(platform.DeleteIpForwardEntry(*withTos), kStatusOk);
  nlohmann::json left = IpJson({"-d", "route", "show", "10.30.0.0/16"});
  ASSERT_EQ(left.size(), 1u) << left.dump();
  // ip leaves the field out when tos is 0, so its absence means that the plain route stayed.
  EXPECT_FALSE(left[0].contains("tos")) << left.dump();
}

TEST_F(RouteChangeKernel, DeletingARouteThatIsGoneFails) {
  Ip({"route", "add", "10.10.0.0/16", "via", "10.1.0.1"});
  LinuxIpHelper platform;
  std::optional<ForwardRow> row =
      ListedRow(platform, Row("10.10.0.0", 16, "10.1.0.1", "kv0", 0, 4, 3));
  ASSERT_TRUE(row.has_value());
  ASSERT_EQ(platform.DeleteIpForwardEntry(*row), kStatusOk);
  // The row still describes the route in full, but the kernel no longer finds it and answers
  // ESRCH.
  EXPECT_EQ(platform.DeleteIpForwardEntry(*row), kErrnoStatusBase + ESRCH);
}

TEST_F(RouteChangeKernel, DeleteTakesOneNextHopOutOfAMultipathRoute) {
  // The middle hop has no weight, while its neighbours have 2 and 3. Taking it out first shows
  // whether the others keep their weights and order when the route is rewritten.
  Ip({"route",    "add", "172.16.0.0/16", "proto",  "static", "metric",  "9",
      "nexthop",  "via", "10.1.0.1",      "dev",    "kv0",    "weight",  "2",
      "nexthop",  "via", "10.2.0.1",      "dev",    "kv1",    "nexthop", "via",
      "10.3.0.1", "dev", "kv2",           "weight", "3"});
  DeleteAndExpectOnlyItGone(Row("172.16.0.0", 16, "10.2.0.1", "kv1", 9, 4, 3));
  nlohmann::json routes = IpJson({"-d", "route", "show", "172.16.0.0/16"});
  ASSERT_EQ(routes.size(), 1u) << routes.dump();
  ASSERT_EQ(routes[0]["nexthops"].size(), 2u) << routes.dump();
  EXPECT_EQ(routes[0]["nexthops"][0]["gateway"], "10.1.0.1");
  EXPECT_EQ(routes[0]["nexthops"][0]["weight"], 2);
  EXPECT_EQ(routes[0]["nexthops"][1]["gateway"], "10.3.0.1");
  EXPECT_EQ(routes[0]["nexthops"][1]["weight"], 3);
  EXPECT_EQ(routes[0]["metric"], 9);
  EXPECT_EQ(routes[0]["protocol"], "static");

  DeleteAndExpectOnlyItGone(Row("172.16.0.0", 16, "10.1.0.1", "kv0", 9, 4, 3));
  routes = IpJson({"-d", "route", "show", "172.16.0.0/16"});
  ASSERT_EQ(routes.size(), 1u) << routes.dump();
  EXPECT_EQ(routes[0]["gateway"], "10.3.0.1") << "one next hop left: a plain route";

  // With a single hop left, deleting its row removes the route itself.
  DeleteAndExpectOnlyItGone(Row("172.16.0.0", 16, "10.3.0.1", "kv2", 9, 4, 3));
  EXPECT_TRUE(IpJson({"route", "show", "172.16.0.0/16"}).empty());
}

TEST_F(RouteChangeKernel, DeleteTakesOneNextHopOutOfAMultipathRouteBehindAnother) {
  // A plain route listed first with the same destination and metric: the kernel's replace would
  // hit it, so the multipath route has to be rewritten another way.
  IpBatch(
      "route add 172.17.0.0/16 via 10.2.0.1 metric 5\n"
      "route append 172.17.0.0/16 metric 5 nexthop via 10.1.0.1 dev kv0 nexthop via 10.2.0.1 dev "
      "kv1 nexthop via 10.3.0.1 dev kv2\n"
      "route append 172.17.0.0/16 via 10.3.0.1 metric 5\n");
  // This row describes both the multipath route's third hop and the plain route appended last. The
  // multipath route is listed earlier, so its hop is the one found and removed. Of five rows for
  // this network four remain.
  DeleteAndExpectOnlyItGone(Row("172.17.0.0", 16, "10.3.0.1", "kv2", 5, 4, 3));
  nlohmann::json routes = IpJson({"-d", "route", "show", "172.17.0.0/16"});
  ASSERT_EQ(routes.size(), 3u) << routes.dump();
  EXPECT_EQ(routes[0]["gateway"], "10.2.0.1");
  EXPECT_EQ(routes[1]["gateway"], "10.3.0.1") << "the plain route stays where it was";
  // The multipath route now stands last because it was deleted and made again, which is why the
  // helper compares sorted rows.
  ASSERT_EQ(routes[2]["nexthops"].size(), 2u) << routes.dump();
  EXPECT_EQ(routes[2]["nexthops"][0]["gateway"], "10.1.0.1");
  EXPECT_EQ(routes[2]["nexthops"][1]["gateway"], "10.2.0.1");
}

// Routes that use nexthop objects, as routing daemons install them: "Remove" deletes such a
// route by its nexthop id, refuses to cut one hop of a route that uses a group (route and group
// stay as they were), and never deletes a nexthop object.
TEST_F(RouteChangeKernel, RemoveHandlesRoutesThatUseNexthopObjects) {
  IpBatch(
      "nexthop add id 5 via 10.1.0.1 dev kv0\n"
      "nexthop add id 6 via 10.2.0.1 dev kv1\n"
      "nexthop add id 7 group 5/6\n"
      "route add 34.0.0.0/8 nhid 5 proto bgp\n"
      "route add 35.0.0.0/8 nhid 7 proto bgp\n"
      "route add 36.0.0.0/8 nhid 5 proto bgp\n"
      "route append 36.0.0.0/8 via 10.2.0.1 proto static\n");
  struct Case {
    const char* network;
    bool removed;
    const char* left;  // what ip then shows of that network, in its order
  } cases[] = {
      {"34.0.0.0", true, ""},
      {"35.0.0.0", false, "7"},
      {"36.0.0.0", true, "10.2.0.1"},
  };
  LinuxIpHelper platform;
  const nlohmann::json nexthops = IpJson({"nexthop", "show"});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.network);
    const std::vector<WitnessRow> others = IpRouteRows();
    // DeleteRoute gets only the network address and picks the route itself.
    EXPECT_EQ(DeleteRoute(platform, AddressOf(c.network)), c.removed);
    std::string left;
    for (const nlohmann::json& route : IpJson({"route", "show", std::string(c.network) + "/8"})) {
      // Each remaining route adds its nexthop id or its gateway, without a separator. "7"
      // therefore means that the group's route is still there, and an empty string that no route
      // is left.
      left += route.contains("nhid") ? std::to_string(route["nhid"].get<int>())
                                     : route.value("gateway", "?");
    }
    EXPECT_EQ(left, c.left);
    if (!c.removed) {
      // A refusal must leave every table as it was, including the order of the rows.
      EXPECT_EQ(IpRouteRows(), others);
    }
  }
  EXPECT_EQ(IpJson({"nexthop", "show"}), nexthops) << "nexthop objects are never deleted";
}

// The multipath route changed after it was listed: hop removal deletes exactly the route it read
// (every hop named) before it makes the route again without the hop, so a route that another
// maker put first is never touched, and a route that is no longer what was read stays as it is.
TEST_F(RouteChangeKernel, HopRemovalNeverChangesAnotherRoute) {
  struct Case {
    const char* name;
    const char* meanwhile;  // ip commands run between the listing and the delete
    bool removed;
  } cases[] = {
      {"nothing changed", "", true},
      {"another route prepended", "route prepend 172.18.0.0/16 via 10.3.0.1 proto dhcp metric 5\n",
       true},
      {"the hops changed",
       "route replace 172.18.0.0/16 metric 5 nexthop via 10.1.0.1 dev kv0 nexthop via 10.3.0.1 "
       "dev kv2\n",
       false},
      {"replaced by a plain route",
       "route replace 172.18.0.0/16 via 10.3.0.1 proto dhcp metric 5\n", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts from the same two-hop route, and the hop through kv1 is the one to be
    // removed.
    IpBatch(
        "route add 172.18.0.0/16 metric 5 nexthop via 10.1.0.1 dev kv0 nexthop via 10.2.0.1 dev "
        "kv1\n");
    LinuxIpHelper platform;
    std::optional<ForwardRow> row =
        ListedRow(platform, Row("172.18.0.0", 16, "10.2.0.1", "kv1", 5, 4, 3));
    ASSERT_TRUE(row.has_value());
    if (*c.meanwhile != '\0') {
      // From here on the row may be stale, since it was read before these commands ran.
      IpBatch(c.meanwhile);
    }
    // Taken after the outside change, so that any difference found later comes from the delete
    // alone.
    const std::vector<WitnessRow> before = IpRouteRows();
    Status status = platform.DeleteIpForwardEntry(*row);
    // Only success or failure is compared, and the status is printed to help when they differ.
    EXPECT_EQ(status == kStatusOk, c.removed) << status;
    // With the prepended route, for example, three rows for this network become two: that route
    // and the hop through kv0. In the refused cases nothing may be missing.
    EXPECT_EQ(Sorted(IpRouteRows()),
              Sorted(c.removed ? Without(before, Row("172.18.0.0", 16, "10.2.0.1", "kv1", 5, 4, 3))
                               : before));
    // Some route is left in each case. Without the flush, the next case's add could be refused for
    // the same network and metric.
    Ip({"route", "flush", "172.18.0.0/16"});
  }
}

TEST_F(RouteChangeKernel, RoutePrimitivesAddOnceAndDeleteInTableOrder) {
  LinuxIpHelper platform;
  uint32_t destination = AddressOf("12.0.0.0");
  uint32_t mask = AddressOf("255.0.0.0");
  ASSERT_TRUE(AddRoute(platform, destination, mask, AddressOf("10.1.0.1"), IfIndex("kv0"), 25));
  // Only the metric differs from the first call, so the duplicate check does not take it into
  // account.
  EXPECT_FALSE(AddRoute(platform, destination, mask, AddressOf("10.1.0.1"), IfIndex("kv0"), 30))
      << "the created route reads back as type 4, protocol 3: a duplicate";
  // Another gateway and link make a different route, even with the same network and metric.
  ASSERT_TRUE(AddRoute(platform, destination, mask, AddressOf("10.2.0.1"), IfIndex("kv1"), 25));
  EXPECT_EQ(ClassARoutes().size(), 2u);

  // Each call deletes one route, the first for that network in table order. Two routes therefore
  // need two calls, and a third finds nothing and returns false.
  ASSERT_TRUE(DeleteRoute(platform, destination));
  nlohmann::json left = ClassARoutes();
  ASSERT_EQ(left.size(), 1u) << left.dump();
  EXPECT_EQ(left[0]["gateway"], "10.2.0.1");
  ASSERT_TRUE(DeleteRoute(platform, destination));
  EXPECT_TRUE(ClassARoutes().empty());
  EXPECT_FALSE(DeleteRoute(platform, destination));
}

}  // namespace
}  // namespace korvel::test

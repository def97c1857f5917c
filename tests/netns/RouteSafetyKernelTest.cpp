// Deleting in a real kernel where the kernel's idea of "the same route" is wider than Korvel's:
// routes of one destination that differ only in what a delete cannot name, multipath routes
// among their equals and on links that are down, and dumps while addresses churn. ip is the
// witness of the order of routes as well as of their existence.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <optional>
#include <string>
#include <vector>

#include "netns/KernelRows.h"
#include "netns/RawRoute.h"
#include "platform/TwoCallRead.h"
#include "platform/linux/LinuxIpHelper.h"
#include "routing/RoutePrimitives.h"
#include "support/NetnsFixture.h"

namespace korvel::test {
using namespace korvel::linux_platform;
namespace {

class RouteSafetyKernel : public NetnsTest {
 protected:
  RouteSafetyKernel()
      : NetnsTest(VethAdapter("kv0", "10.1.0.2/24") + "address add 10.1.0.3/24 dev kv0\n" +
                  VethAdapter("kv1", "10.2.0.2/24") + VethAdapter("kv2", "10.3.0.2/24")) {}

  // The routes to one destination as ip shows them, in the kernel's order, each whole.
  std::vector<std::string> Routes(const std::string& prefix) {
    std::vector<std::string> routes;
    for (const nlohmann::json& route : IpJson({"-d", "route", "show", prefix})) {
      routes.push_back(route.dump());
    }
    return routes;
  }

  // The same, each as its gateway, or its next hops' gateways in brackets.
  std::string Gateways(const std::string& prefix) {
    std::string text;
    for (const nlohmann::json& route : IpJson({"route", "show", prefix})) {
      text += text.empty() ? "" : " ";
      if (!route.contains("nexthops")) {
        text += route.value("gateway", "-");
        continue;
      }
      std::string hops;
      for (const nlohmann::json& hop : route["nexthops"]) {
        hops += (hops.empty() ? "" : ",") + hop.value("gateway", "-");
      }
      text += "[" + hops + "]";
    }
    return text;
  }

  // Every route but those to prefix, in ip's order.
  std::vector<WitnessRow> OtherRoutes(uint32_t destination) {
    std::vector<WitnessRow> rows = IpRouteRows();
    std::erase_if(rows, [&](const WitnessRow& row) { return row.destination == destination; });
    return rows;
  }

  ForwardRow ListedRow(LinuxIpHelper& platform, uint32_t destination, const std::string& gateway) {
    for (const ForwardRow& row : ReadRows(platform)) {
      if (row.dwForwardDest == destination && row.dwForwardNextHop == AddressOf(gateway)) {
        return row;
      }
    }
    ADD_FAILURE() << "no row to " << destination << " via " << gateway;
    return ForwardRow{};
  }
};

// Korvel made 12.0.0.0/8 via 10.1.0.1 on kv0, metric 32; then an administrator put a route of
// the same destination, gateway and metric beside it that differs in what a delete cannot name
// (so a route ahead of Korvel's would be taken in its place: refused), or in what it can (only
// Korvel's goes), or replaced Korvel's route (gone: nothing to delete).
TEST_F(RouteSafetyKernel, DeleteTakesOnlyTheRouteKorvelMade) {
  const std::string same = "12.0.0.0/8 via 10.1.0.1 dev kv0 proto static metric 32";
  struct Case {
    const char* name;
    std::string meanwhile;
    bool deleted;
  } cases[] = {
      {"nothing else", "", true},
      {"replaced with a preferred source", "route replace " + same + " src 10.1.0.3", false},
      {"an mtu route ahead", "route prepend " + same + " mtu 1400", true},
      {"an mtu route behind", "route append " + same + " mtu 1400", true},
      {"an advmss and window route ahead", "route prepend " + same + " advmss 1300 window 9000",
       true},
      {"an on-link route ahead", "route prepend " + same + " onlink", false},
      {"an on-link route behind", "route append " + same + " onlink", true},
      {"a realm route ahead", "route prepend " + same + " realm 7", true},
      {"a features ecn route ahead", "route prepend " + same + " features ecn", true},
      {"a congestion-control route ahead", "route prepend " + same + " congctl cubic", false},
      {"a congestion-control route behind", "route append " + same + " congctl cubic", true},
      {"a route with a preferred source ahead", "route prepend " + same + " src 10.1.0.3", false},
      {"a multipath route ahead whose first hop is Korvel's",
       "route prepend 12.0.0.0/8 proto static metric 32 nexthop via 10.1.0.1 dev kv0 nexthop "
       "via 10.2.0.1 dev kv1",
       true},
      {"a multipath route ahead whose last hop is Korvel's",
       "route prepend 12.0.0.0/8 proto static metric 32 nexthop via 10.2.0.1 dev kv1 nexthop "
       "via 10.1.0.1 dev kv0",
       true},
      {"a route of another protocol ahead",
       "route prepend 12.0.0.0/8 via 10.1.0.1 dev kv0 metric 32", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LinuxIpHelper platform;
    ForwardRow created;
    ASSERT_TRUE(AddRoute(platform, AddressOf("12.0.0.0"), AddressOf("255.0.0.0"),
                         AddressOf("10.1.0.1"), IfIndex("kv0"), 32, &created));
    const std::vector<std::string> korvels = Routes("12.0.0.0/8");
    ASSERT_EQ(korvels.size(), 1u);
    if (!c.meanwhile.empty()) {
      IpBatch(c.meanwhile + "\n");
    }
    std::vector<std::string> expected = Routes("12.0.0.0/8");
    if (c.deleted) {
      expected.erase(std::find(expected.begin(), expected.end(), korvels[0]));
    }
    EXPECT_EQ(DeleteCreatedRoute(platform, created), c.deleted);
    EXPECT_EQ(Routes("12.0.0.0/8"), expected);
    Ip({"route", "flush", "12.0.0.0/8"});
  }
}

// A copy of Korvel's route that differs only in a flag the kernel keeps but never dumps: two
// routes ip shows as one line twice. Whether the copy stands ahead of Korvel's or behind it, or
// has replaced it, every delete path refuses, and both routes (or the copy) stay. Korvel's own
// route is told by asking the kernel for exactly its make.
TEST_F(RouteSafetyKernel, TwinsThatOnlyHiddenFlagsTellApartAreNeverDeleted) {
  const uint32_t destination = AddressOf("12.0.0.0");
  struct Place {
    const char* name;
    uint16_t placement;
    bool korvelsStays;  // a replace takes Korvel's route out of the table
  } places[] = {{"ahead", kAhead, true},
                {"behind", kBehind, true},
                {"in place of Korvel's", kInPlaceOfTheFirst, false}};
  enum Path { kHandlerRemove, kCleanUp, kClassARemove };
  for (uint32_t flags : kHiddenRouteFlags) {
    for (const Place& place : places) {
      for (Path path : {kHandlerRemove, kCleanUp, kClassARemove}) {
        SCOPED_TRACE(std::string(place.name) + " flags " + std::to_string(flags) + " path " +
                     std::to_string(path));
        LinuxIpHelper platform;
        ForwardRow created;
        ASSERT_TRUE(AddRoute(platform, destination, AddressOf("255.0.0.0"), AddressOf("10.1.0.1"),
                             IfIndex("kv0"), 32, &created));
        ASSERT_EQ(SendRowRoute(created, place.placement, flags), kOk);
        const std::vector<std::string> before = Routes("12.0.0.0/8");
        ASSERT_EQ(before.size(), place.korvelsStays ? 2u : 1u);
        bool deleted = true;
        if (path == kHandlerRemove) {
          deleted = DeleteCreatedRoute(platform, created);
        } else if (path == kCleanUp) {
          deleted = platform.DeleteIpForwardEntry(created) == kStatusOk;
        } else {
          deleted = DeleteRoute(platform, destination);
        }
        EXPECT_FALSE(deleted);
        EXPECT_EQ(Routes("12.0.0.0/8"), before);
        EXPECT_TRUE(RowRouteExists(created, flags)) << "the copy";
        EXPECT_EQ(RowRouteExists(created), place.korvelsStays) << "Korvel's route";
        EXPECT_EQ(Routes("12.0.0.0/8"), before) << "asking created nothing";
        Ip({"route", "flush", "12.0.0.0/8"});
      }
    }
  }
}

// One hop out of a multipath route to 17.0.0.0/8 (metric 5, next hops via 10.1.0.1 on kv0,
// 10.2.0.1 on kv1, 10.3.0.1 on kv2): the route keeps its place among routes of the same metric,
// or, where no request could keep it there or the kernel refuses the route without the hop, it
// stays exactly as it was. Routes to other destinations never change.
TEST_F(RouteSafetyKernel, HopRemovalLosesNothingAndMovesNothing) {
  const std::string three =
      "17.0.0.0/8 metric 5 nexthop via 10.1.0.1 dev kv0 nexthop via 10.2.0.1 dev kv1 nexthop via "
      "10.3.0.1 dev kv2\n";
  const std::string two =
      "17.0.0.0/8 metric 5 nexthop via 10.1.0.1 dev kv0 nexthop via 10.2.0.1 dev kv1\n";
  struct Case {
    const char* name;
    std::string setup;
    const char* removed;  // the gateway of the hop to remove
    bool done;
    const char* after;  // ip's routes to 17.0.0.0/8, in order
  } cases[] = {
      {"alone", "route add " + three, "10.2.0.1", true, "[10.1.0.1,10.3.0.1]"},
      {"an equal route behind",
       "route add " + three + "route append 17.0.0.0/8 via 10.3.0.1 metric 5\n", "10.1.0.1", true,
       "[10.2.0.1,10.3.0.1] 10.3.0.1"},
      {"an equal route ahead", "route add 17.0.0.0/8 via 10.2.0.1 metric 5\nroute append " + three,
       "10.1.0.1", true, "10.2.0.1 [10.2.0.1,10.3.0.1]"},
      {"equal routes ahead and behind",
       "route add 17.0.0.0/8 via 10.2.0.1 metric 5\nroute append " + three +
           "route append 17.0.0.0/8 via 10.3.0.1 metric 5\n",
       "10.1.0.1", false, "10.2.0.1 [10.1.0.1,10.2.0.1,10.3.0.1] 10.3.0.1"},
      {"routes of other metrics ahead and behind",
       "route add 17.0.0.0/8 via 10.2.0.1 metric 4\nroute add " + three +
           "route add 17.0.0.0/8 via 10.3.0.1 metric 6\n",
       "10.1.0.1", true, "10.2.0.1 [10.2.0.1,10.3.0.1] 10.3.0.1"},
      {"the hop left on a link that is down", "route add " + two + "link set kv1 down\n",
       "10.1.0.1", false, "[10.1.0.1,10.2.0.1]"},
      {"the hop on a link that is down", "route add " + two + "link set kv1 down\n", "10.2.0.1",
       true, "10.1.0.1"},
      {"the hop left without carrier", "route add " + two + "link set kv1p down\n", "10.1.0.1",
       true, "10.2.0.1"},
      {"the hop without carrier", "route add " + two + "link set kv1p down\n", "10.2.0.1", true,
       "10.1.0.1"},
  };
  const uint32_t destination = AddressOf("17.0.0.0");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    IpBatch(c.setup);
    const std::vector<WitnessRow> others = OtherRoutes(destination);
    LinuxIpHelper platform;
    Status status = platform.DeleteIpForwardEntry(ListedRow(platform, destination, c.removed));
    EXPECT_EQ(status == kStatusOk, c.done) << status;
    EXPECT_EQ(Gateways("17.0.0.0/8"), c.after);
    EXPECT_EQ(OtherRoutes(destination), others);
    IpBatch("route flush 17.0.0.0/8\nlink set kv1 up\nlink set kv1p up\n");
  }
}

// 4,000 addresses, and one more added and deleted in a loop by another process: many dumps of
// the addresses are interrupted, and the count changes between the sizing call and the read,
// yet every adapter query gets through.
TEST_F(RouteSafetyKernel, AdapterQueriesGetThroughWhileAddressesChurn) {
  std::string batch;
  for (int i = 0; i < 4000; ++i) {
    batch += "address add 10.200." + std::to_string(i / 250) + "." + std::to_string(i % 250 + 1) +
             "/32 dev kv2\n";
  }
  IpBatch(batch);
  const std::string loop = "while :; do ip -n " + ns_.Name() +
                           " address add 10.201.0.1/32 dev kv2; ip -n " + ns_.Name() +
                           " address del 10.201.0.1/32 dev kv2; done";
  const pid_t churn = fork();
  ASSERT_GE(churn, 0);
  if (churn == 0) {
    setpgid(0, 0);
    execl("/bin/sh", "sh", "-c", loop.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  setpgid(churn, churn);
  LinuxIpHelper platform;
  int failed = 0;
  for (int i = 0; i < 15; ++i) {
    failed += ReadAdaptersInfo(platform) ? 0 : 1;
  }
  kill(-churn, SIGKILL);
  waitpid(churn, nullptr, 0);
  EXPECT_EQ(failed, 0) << "of 15 adapter queries";
}

}  // namespace
}  // namespace korvel::test

// The watcher's own rules over what it is told: it deletes only routes of the route handler's
// kind, and of those only rows the table still lists exactly as made.
#include <gtest/gtest.h>

#include "WindowsRulesStandIn.h"
#include "handler/RouteHandlerTable.h"
#include "platform/windows/WindowsIpHelper.h"
#include "programs/windows/WatcherProcess.h"
#include "routing/RoutePrimitives.h"

namespace korvel::test {
namespace {

constexpr DWORD kWired = 11;
constexpr DWORD kLink = 12;

TEST(WatcherAcceptanceTest, OnlyTheHandlersKindOfRouteIsDeleted) {
  // The functions in Api() are static and reach this object through current_, so it must exist
  // before the platform makes its first call and outlive the last one. With no KeepIn call, the
  // table stays in memory.
  WindowsRulesStandIn windows;
  windows.AddInterface({kWired, "192.168.1.10", "255.255.255.0", "192.168.1.1", 25, "wired"});
  windows.AddInterface({kLink, "10.20.0.5", "255.255.0.0", "0.0.0.0", 25, "link"});
  WindowsIpHelper platform(WindowsRulesStandIn::Api());
  const DWORD gate = Address("192.168.1.1");
  const DWORD classA = Address("255.0.0.0");

  // Routes in the table that a note could name: the handler's two, and others' look-alikes.
  ForwardRow handlersViaGate;
  ForwardRow handlersOnLink;
  ASSERT_TRUE(AddRoute(platform, Address("44.0.0.0"), classA, gate, kWired, kHandlerRouteMetric,
                       &handlersViaGate));
  ASSERT_TRUE(AddRoute(platform, Address("45.0.0.0"), classA, 0, kLink, kHandlerRouteMetric,
                       &handlersOnLink));
  struct Other {
    const char* what;
    DWORD dest;
    DWORD mask;
    DWORD metric;
  } others[] = {
      {"the default route", 0, 0, kHandlerRouteMetric},
      {"a /16", Address("46.1.0.0"), Address("255.255.0.0"), kHandlerRouteMetric},
      {"a class-A network at another metric", Address("47.0.0.0"), classA, 40},
      {"a host inside a class-A network", Address("48.0.0.1"), classA, kHandlerRouteMetric},
  };
  TemporaryRouteRecord record;
  // One route is recorded as Created and the other only as Creating; the two deletes expected
  // below show that both count.
  record.Created(handlersViaGate);
  record.Creating(handlersOnLink);
  for (const Other& other : others) {
    ForwardRow made;
    ASSERT_TRUE(AddRoute(platform, other.dest, other.mask, gate, kWired, other.metric, &made))
        << other.what;
    EXPECT_FALSE(IsHandlersKindOfRoute(made)) << other.what;
    record.Created(made);
  }
  // Create refuses any protocol but MIB_IPPROTO_NETMGMT, so this row cannot be put in the table
  // and only the predicate is tried on it.
  ForwardRow otherProtocol = handlersViaGate;
  otherProtocol.dwForwardProto = MIB_IPPROTO_LOCAL;
  EXPECT_FALSE(IsHandlersKindOfRoute(otherProtocol));
  EXPECT_TRUE(IsHandlersKindOfRoute(handlersViaGate));
  EXPECT_TRUE(IsHandlersKindOfRoute(handlersOnLink));

  DeleteHandlersRecordedRoutes(platform, record);
  ASSERT_EQ(windows.deleteCalls.size(), 2u);
  EXPECT_EQ(windows.deleteCalls[0].dwForwardDest, Address("44.0.0.0"));
  EXPECT_EQ(windows.deleteCalls[1].dwForwardDest, Address("45.0.0.0"));
  EXPECT_EQ(windows.Listing().size(), std::size(others));
}

}  // namespace
}  // namespace korvel::test

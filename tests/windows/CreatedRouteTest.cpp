#include <gtest/gtest.h>

#include "platform/windows/WindowsIpHelper.h"

namespace korvel {
namespace {

// The handler finds the route it created again in later reads of the table. Windows lists a
// route's age, which grows, so that must not decide; the metric it lists (the route's own plus
// its interface's) is the one the route was created with, and another one is another route.
TEST(CreatedRouteTest, TheRouteIsFoundByWhatIdentifiesItInTheTable) {
  ForwardRow created{};
  created.dwForwardDest = 0x0000002C;     // 44.0.0.0
  created.dwForwardMask = 0x000000FF;     // 255.0.0.0
  created.dwForwardNextHop = 0x0101A8C0;  // 192.168.1.1
  created.dwForwardIfIndex = 11;
  created.dwForwardType = kForwardTypeIndirect;
  created.dwForwardProto = kForwardProtoNetMgmt;
  created.dwForwardMetric1 = 32;
  WindowsIpHelper platform;
  platform.IdentifyCreatedRoute(&created);

  struct Case {
    const char* what;
    void (*change)(ForwardRow&);
    bool same;
  } cases[] = {
      {"as created", [](ForwardRow&) {}, true},
      {"older", [](ForwardRow& r) { r.dwForwardAge = 120; }, true},
      {"another metric", [](ForwardRow& r) { r.dwForwardMetric1 = 32 + 25; }, false},
      {"another interface", [](ForwardRow& r) { r.dwForwardIfIndex = 12; }, false},
      {"another gateway", [](ForwardRow& r) { r.dwForwardNextHop = 0x0201A8C0; }, false},
      {"another mask", [](ForwardRow& r) { r.dwForwardMask = 0x0000FFFF; }, false},
      {"another destination", [](ForwardRow& r) { r.dwForwardDest = 0x0000002D; }, false},
      {"another protocol", [](ForwardRow& r) { r.dwForwardProto = kForwardProtoBgp; }, false},
      {"another type", [](ForwardRow& r) { r.dwForwardType = kForwardTypeDirect; }, false},
  };
  for (const Case& c : cases) {
    ForwardRow listed = created;
    c.change(listed);
    EXPECT_EQ(platform.IsSameRoute(created, listed), c.same) << c.what;
  }
}

// An on-link route is created without a next hop and listed as a direct route through an address
// of its interface: that row is the route, and only on its own interface, protocol and metric.
TEST(CreatedRouteTest, AnOnLinkRouteIsFoundInTheFormWindowsListsIt) {
  ForwardRow created{};
  created.dwForwardDest = 0x0000002C;  // 44.0.0.0
  created.dwForwardMask = 0x000000FF;  // 255.0.0.0
  created.dwForwardIfIndex = 12;
  created.dwForwardType = kForwardTypeIndirect;
  created.dwForwardProto = kForwardProtoNetMgmt;
  created.dwForwardMetric1 = 32;
  WindowsIpHelper platform;
  platform.IdentifyCreatedRoute(&created);
  ForwardRow listed = created;
  listed.dwForwardType = kForwardTypeDirect;
  listed.dwForwardNextHop = 0x050014AC;  // the interface's 172.20.0.5

  struct Case {
    const char* what;
    void (*change)(ForwardRow&);
    bool same;
  } cases[] = {
      {"as listed", [](ForwardRow&) {}, true},
      {"through another of its addresses", [](ForwardRow& r) { r.dwForwardNextHop = 0x060014AC; },
       true},
      {"older", [](ForwardRow& r) { r.dwForwardAge = 600; }, true},
      {"another interface", [](ForwardRow& r) { r.dwForwardIfIndex = 11; }, false},
      {"another protocol", [](ForwardRow& r) { r.dwForwardProto = kForwardProtoLocal; }, false},
      {"another metric", [](ForwardRow& r) { r.dwForwardMetric1 = 33; }, false},
      {"through a gateway", [](ForwardRow& r) { r.dwForwardType = kForwardTypeIndirect; }, false},
  };
  for (const Case& c : cases) {
    ForwardRow row = listed;
    c.change(row);
    EXPECT_EQ(platform.IsSameRoute(created, row), c.same) << c.what;
  }
}

}  // namespace
}  // namespace korvel

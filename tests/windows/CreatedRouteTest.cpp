#include <gtest/gtest.h>

#include "platform/windows/WindowsIpHelper.h"

namespace korvel {
namespace {

// The handler finds the route it created again in later reads of the table. Windows lists a
// route's age and its metric plus the interface's, so those fields must not decide.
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
      {"interface metric added", [](ForwardRow& r) { r.dwForwardMetric1 = 32 + 25; }, true},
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

}  // namespace
}  // namespace korvel

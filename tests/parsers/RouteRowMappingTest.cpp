// How kernel route types and protocols read in the forwarding table.
#include <gtest/gtest.h>
#include <linux/rtnetlink.h>

#include "platform/linux/route/RouteRowMapping.h"

namespace korvel::test {
using namespace korvel::linux_platform;
namespace {

// Unicast is the one type here whose result depends on the gateway flag: 4 with a gateway, 3
// without. RTN_NAT and the value 200 are given a gateway and still expect 1, so the flag must not
// lift an unmapped type to 4.
TEST(RouteRowMapping, Types) {
  struct Case {
    uint8_t type;
    bool gateway;
    uint32_t expected;
  };
  const Case cases[] = {
      {RTN_UNICAST, true, 4},    {RTN_UNICAST, false, 3},
      {RTN_LOCAL, false, 3},     {RTN_BROADCAST, false, 3},
      {RTN_ANYCAST, false, 3},   {RTN_MULTICAST, false, 3},
      {RTN_BLACKHOLE, false, 2}, {RTN_UNREACHABLE, false, 2},
      {RTN_PROHIBIT, false, 2},  {RTN_THROW, false, 2},
      {RTN_UNSPEC, false, 1},    {RTN_NAT, true, 1},
      {RTN_XRESOLVE, false, 1},  {200, true, 1},
  };
  for (const Case& c : cases) {
    // A uint8_t would stream as a character, hence the int.
    EXPECT_EQ(ForwardTypeOf(c.type, c.gateway), c.expected)
        << "type " << int(c.type) << " gateway " << c.gateway;
  }
}

// Protocols without a mapping expect 1, whether the kernel headers name them, as RTPROT_ZEBRA, or
// not, as 255.
TEST(RouteRowMapping, Protocols) {
  struct Case {
    uint8_t protocol;
    uint32_t expected;
  };
  const Case cases[] = {
      {RTPROT_KERNEL, 2},   {RTPROT_BOOT, 3},  {RTPROT_STATIC, 3}, {RTPROT_DHCP, 3},
      {RTPROT_REDIRECT, 4}, {RTPROT_RA, 4},    {RTPROT_RIP, 8},    {RTPROT_ISIS, 9},
      {RTPROT_OSPF, 13},    {RTPROT_BGP, 14},  {RTPROT_UNSPEC, 1}, {RTPROT_ZEBRA, 1},
      {RTPROT_BABEL, 1},    {RTPROT_EIGRP, 1}, {255, 1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ForwardProtoOf(c.protocol), c.expected) << "protocol " << int(c.protocol);
  }
}

}  // namespace
}  // namespace korvel::test

// What a delete names and what the kernel would take for it: the request built from a dumped
// route, and the kernel's rule for which route of a group it deletes, case by case.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/linux/route/RouteDeleteMatch.h"
#include "platform/linux/route/RouteMessage.h"
#include "support/NetlinkMessageBuilder.h"

namespace korvel::test {
using namespace korvel::linux_platform;
namespace {

// Describes routes in memory and checks the delete rule, the delete message and the route key with
// them. The helpers derive their routes from Plain, so a case departs from it just where it says
// so. In the rule cases a target goes through NameForDelete, and KernelWouldDelete judges that
// request against a second route. The message tests give the same kind of request to
// BuildExactDeleteRequest and read the result back with ParseRouteMessage and ReadRouteMatch. The
// identity test starts from raw route messages and compares the keys RouteKeyOf gives.
HopMatch Hop(uint32_t gateway, uint32_t ifIndex, uint32_t flow = 0) {
  // HopMatch takes the interface before the gateway, the reverse of this helper's arguments.
  // Gateway 0 means no gateway, while a realm of 0 still counts as given.
  return HopMatch{ifIndex, gateway, gateway != 0, flow, true};
}

// Korvel's kind of route: static unicast via a gateway, metric 32.
RouteMatch Plain() {
  RouteMatch route;
  route.type = RTN_UNICAST;
  route.scope = RT_SCOPE_UNIVERSE;
  route.protocol = RTPROT_STATIC;
  route.priority = 32;
  route.hops = {Hop(Ipv4(10, 1, 0, 1), 3)};
  return route;
}

// Works on its own copy, so cases share no state; the default argument is evaluated at each call
// and gives a new Plain.
RouteMatch Changed(const std::function<void(RouteMatch&)>& change, RouteMatch route = Plain()) {
  change(route);
  return route;
}

RouteMatch WithMetric(uint16_t type, uint32_t value, RouteMatch route = Plain()) {
  // The value and its bit go together: a 0 in the array does not tell whether the metric was
  // named, the bit does.
  route.metrics[type] = value;
  route.namedMetrics.set(type);
  return route;
}

RouteMatch Multipath(std::vector<HopMatch> hops) {
  RouteMatch route = Plain();
  route.multipath = true;
  route.hops = std::move(hops);
  return route;
}

// For each case: the route to be deleted, another route of the same group, and whether the
// exact request for the first would also take the second (so the second must not stand ahead).
struct MatchCase {
  std::string name;
  RouteMatch target;
  RouteMatch other;
  bool otherMatches;
};

void PrintTo(const MatchCase& c, std::ostream* out) {
  *out << c.name;
}

class KernelDeleteRule : public ::testing::TestWithParam<MatchCase> {};

TEST_P(KernelDeleteRule, TellsWhichRoutesTheExactRequestCouldHit) {
  const MatchCase& c = GetParam();
  // A request that missed its own target would let the cases that expect false pass for the wrong
  // reason, so the target is checked as well.
  EXPECT_TRUE(KernelWouldDelete(NameForDelete(c.target), c.target)) << "the target itself";
  EXPECT_EQ(KernelWouldDelete(NameForDelete(c.target), c.other), c.otherMatches);
}

const uint32_t kGatewayA = Ipv4(10, 1, 0, 1);
const uint32_t kGatewayB = Ipv4(10, 2, 0, 1);

INSTANTIATE_TEST_SUITE_P(
    Cases, KernelDeleteRule,
    ::testing::Values(
        MatchCase{"Identical", Plain(), Plain(), true},
        MatchCase{"OtherHasAPreferredSourceTheTargetLacks", Plain(),
                  Changed([](RouteMatch& r) { r.preferredSource = Ipv4(10, 1, 0, 9); }), true},
        MatchCase{"TargetHasAPreferredSource",
                  Changed([](RouteMatch& r) { r.preferredSource = Ipv4(10, 1, 0, 9); }), Plain(),
                  false},
        MatchCase{"OtherHasAnMtu", Plain(), WithMetric(RTAX_MTU, 1400), false},
        MatchCase{"TargetHasAnMtu", WithMetric(RTAX_MTU, 1400), Plain(), false},
        MatchCase{"OtherHasARealmTheTargetLacks", Plain(),
                  Changed([](RouteMatch& r) { r.hops[0].flow = 7; }), false},
        MatchCase{"OtherHasFeatures", Plain(), WithMetric(RTAX_FEATURES, RTAX_FEATURE_ECN), false},
        MatchCase{"TargetHasARealm", Changed([](RouteMatch& r) { r.hops[0].flow = 7; }), Plain(),
                  false},
        MatchCase{"OtherProtocol", Plain(),
                  Changed([](RouteMatch& r) { r.protocol = RTPROT_BOOT; }), false},
        MatchCase{"OtherPriority", Plain(), Changed([](RouteMatch& r) { r.priority = 5; }), false},
        MatchCase{"TargetWithoutPriority", Changed([](RouteMatch& r) { r.priority = 0; }), Plain(),
                  true},
        MatchCase{"OtherGateway", Plain(),
                  Changed([](RouteMatch& r) { r.hops[0] = Hop(kGatewayB, 3); }), false},
        MatchCase{"OtherCongestionControl", Changed([](RouteMatch& r) {
                    r.congestionControl = "cubic";
                    r.namedMetrics.set(RTAX_CC_ALGO);
                  }),
                  Plain(), false},
        MatchCase{"TargetWithoutCongestionControl", Plain(), Changed([](RouteMatch& r) {
                    // Congestion control is a text, so its absence cannot be named the way a
                    // numeric metric is named as 0. The request from Plain is silent about it and
                    // takes this route too.
                    r.congestionControl = "cubic";
                    r.namedMetrics.set(RTAX_CC_ALGO);
                  }),
                  true},
        MatchCase{"MultipathWhoseFirstHopIsTheTargets", Plain(),
                  Multipath({Hop(kGatewayA, 3), Hop(kGatewayB, 4)}), false},
        MatchCase{"SingleRouteThatIsTheTargetsFirstHop",
                  Multipath({Hop(kGatewayA, 3), Hop(kGatewayB, 4)}), Plain(), true},
        MatchCase{"MultipathWithMoreHops", Multipath({Hop(kGatewayA, 3), Hop(kGatewayB, 4)}),
                  Multipath({Hop(kGatewayA, 3), Hop(kGatewayB, 4), Hop(kGatewayB, 5)}), false},
        MatchCase{"MultipathWithOtherHopRealm", Multipath({Hop(kGatewayA, 3), Hop(kGatewayB, 4)}),
                  Multipath({Hop(kGatewayA, 3), Hop(kGatewayB, 4, 9)}), false},
        MatchCase{"SameNexthopObject", Changed([](RouteMatch& r) { r.nexthopId = 5; }),
                  Changed([](RouteMatch& r) { r.nexthopId = 5; }), true},
        MatchCase{"OtherNexthopObject", Changed([](RouteMatch& r) { r.nexthopId = 5; }),
                  Changed([](RouteMatch& r) { r.nexthopId = 6; }), false},
        MatchCase{"GatewayRequestAgainstANexthopObject", Plain(),
                  Changed([](RouteMatch& r) { r.nexthopId = 5; }), false}),
    [](const ::testing::TestParamInfo<MatchCase>& info) { return info.param.name; });

// The request read back as the kernel would parse it: it names what NameForDelete named.
TEST(ExactDeleteRequest, NamesEveryComparedAttributeOfTheRoute) {
  RouteMatch target = WithMetric(RTAX_ADVMSS, 1360, WithMetric(RTAX_MTU, 1400));
  target.preferredSource = Ipv4(10, 1, 0, 2);
  target.multipath = true;
  target.hops = {Hop(kGatewayA, 3, 7), Hop(kGatewayB, 4)};
  RouteFacts facts;
  // 1000 does not fit the 8-bit rtm_table field, so reading it back proves that the table
  // attribute was written.
  facts.table = 1000;
  facts.destination = Ipv4(12, 0, 0, 0);
  facts.prefixLength = 8;
  facts.tos = 4;
  const RouteMatch request = NameForDelete(target);
  std::optional<NetlinkRequest> message;
  ASSERT_EQ(BuildExactDeleteRequest(facts, request, message), kOk);
  nlmsghdr* sent = message->Complete();
  ASSERT_NE(sent, nullptr);
  EXPECT_EQ(sent->nlmsg_type, RTM_DELROUTE);
  EXPECT_EQ(sent->nlmsg_flags, NLM_F_REQUEST | NLM_F_ACK);

  std::vector<RouteHop> scratch;
  RouteFacts back;
  // Two readers go over the same message: this one gives the facts that address the route,
  // ReadRouteMatch below gives hops and metrics in the form KernelWouldDelete compares.
  ASSERT_EQ(ParseRouteMessage(*sent, scratch, &back), kOk);
  EXPECT_EQ(back.table, 1000u);
  EXPECT_EQ(back.destination, Ipv4(12, 0, 0, 0));
  EXPECT_EQ(back.prefixLength, 8);
  EXPECT_EQ(back.tos, 4);
  EXPECT_EQ(back.protocol, RTPROT_STATIC);
  EXPECT_EQ(back.preferredSource, Ipv4(10, 1, 0, 2));
  RouteMatch read;
  ASSERT_EQ(ReadRouteMatch(*sent, read), kOk);
  EXPECT_EQ(read.metrics, request.metrics);
  EXPECT_EQ(read.namedMetrics, request.namedMetrics) << "every numeric metric, 0 included";
  ASSERT_EQ(read.hops.size(), 2u);
  EXPECT_EQ(read.hops[0].flow, 7u);
  EXPECT_EQ(read.hops[1].gateway, kGatewayB);
  EXPECT_TRUE(KernelWouldDelete(request, read));
}

TEST(ExactDeleteRequest, LeavesOutWhatCannotBeNamed) {
  RouteMatch target = Plain();
  target.priority = 0;
  RouteFacts facts;
  facts.table = RT_TABLE_MAIN;
  std::optional<NetlinkRequest> message;
  ASSERT_EQ(BuildExactDeleteRequest(facts, NameForDelete(target), message), kOk);
  std::vector<RouteHop> scratch;
  RouteFacts back;
  ASSERT_EQ(ParseRouteMessage(*message->Complete(), scratch, &back), kOk);
  EXPECT_FALSE(back.hasPriority);
  EXPECT_EQ(back.preferredSource, 0u);
  ASSERT_EQ(back.hops.size(), 1u);
  EXPECT_EQ(back.hops[0].gateway, kGatewayA);
  RouteMatch read;
  ASSERT_EQ(ReadRouteMatch(*message->Complete(), read), kOk);
  EXPECT_TRUE(read.multipath) << "a single hop goes as a one-hop list, where realm 0 is named";
  ASSERT_EQ(read.hops.size(), 1u);
  EXPECT_TRUE(read.hops[0].hasFlow);
  EXPECT_EQ(read.hops[0].flow, 0u);
  EXPECT_TRUE(read.namedMetrics.test(RTAX_FEATURES)) << "features 0 is named";

  // The target still holds Plain's hop, so this shows that a nexthop id keeps the hop out of the
  // message. The parser gives one hop even then, with nothing in it, which is why hops[0] can be
  // read.
  target.nexthopId = 5;
  ASSERT_EQ(BuildExactDeleteRequest(facts, NameForDelete(target), message), kOk);
  ASSERT_EQ(ParseRouteMessage(*message->Complete(), scratch, &back), kOk);
  EXPECT_EQ(back.nexthopId, 5u);
  EXPECT_FALSE(back.hops[0].hasGateway) << "the kernel refuses a gateway beside a nexthop id";
  EXPECT_EQ(back.hops[0].ifIndex, 0u);
}

// Two dumped routes that differ only in one attribute the kernel keeps per route have different
// identities: the row of one never stands for the other.
TEST(RouteIdentity, CoversEveryAttributeTwoRoutesOfOneDestinationMayDifferIn) {
  // Builds a dumped route from fixed attributes, lets extra add to it or alter the header just
  // before the message ends, and returns the key of its first hop. The header is used after
  // attributes were put, so the builder must not move the message as it grows.
  auto dumped = [](const std::function<void(DatagramBuilder&, rtmsg&)>& extra) {
    DatagramBuilder message;
    rtmsg* header = message.Begin<rtmsg>(RTM_NEWROUTE);
    header->rtm_family = AF_INET;
    header->rtm_dst_len = 8;
    header->rtm_table = RT_TABLE_MAIN;
    header->rtm_protocol = RTPROT_STATIC;
    header->rtm_type = RTN_UNICAST;
    message.PutU32(RTA_TABLE, RT_TABLE_MAIN);
    message.PutU32(RTA_DST, Ipv4(12, 0, 0, 0));
    message.PutU32(RTA_PRIORITY, 32);
    message.PutU32(RTA_GATEWAY, kGatewayA);
    message.PutU32(RTA_OIF, 3);
    extra(message, *header);
    message.End();
    std::vector<RouteHop> scratch;
    RouteFacts facts;
    EXPECT_EQ(ParseRouteMessage(message.First(), scratch, &facts), kOk);
    return RouteKeyOf(facts, facts.hops[0]);
  };
  const LinuxRouteKey plain = dumped([](DatagramBuilder&, rtmsg&) {});
  EXPECT_EQ(plain.extrasDigest, 0u) << "a plain route, as Korvel creates it, has no extras";
  struct Case {
    const char* name;
    std::function<void(DatagramBuilder&, rtmsg&)> extra;
  } cases[] = {
      {"preferred source",
       [](DatagramBuilder& m, rtmsg&) { m.PutU32(RTA_PREFSRC, Ipv4(1, 2, 3, 4)); }},
      {"mtu",
       [](DatagramBuilder& m, rtmsg&) {
         // RTAX_MTU is 2, so the first word is 0x00020008. In little-endian memory that reads as
         // length 8, which is a 4-byte header and a 4-byte value, followed by type 2. A big-endian
         // machine would see the two swapped.
         const uint32_t metric[2] = {(RTAX_MTU << 16) | 8, 1400};  // one nlattr: length, type
         m.PutBytes(RTA_METRICS, metric, sizeof metric);
       }},
      {"realm", [](DatagramBuilder& m, rtmsg&) { m.PutU32(RTA_FLOW, 7); }},
      {"on-link", [](DatagramBuilder&, rtmsg& h) { h.rtm_flags = RTNH_F_ONLINK; }},
      {"encapsulation",
       [](DatagramBuilder& m, rtmsg&) {
         const uint16_t type = 1;
         m.PutBytes(RTA_ENCAP_TYPE, &type, sizeof type);
       }},
      {"nexthop object", [](DatagramBuilder& m, rtmsg&) { m.PutU32(RTA_NH_ID, 5); }},
  };
  for (const Case& c : cases) {
    EXPECT_NE(dumped(c.extra), plain) << c.name;
  }
  // Sets the same rtm_flags field as the on-link case, with the opposite result: the key can
  // neither take in the whole field nor ignore it, but has to pick the flags that count.
  EXPECT_EQ(dumped([](DatagramBuilder&, rtmsg& h) { h.rtm_flags = RTNH_F_LINKDOWN; }), plain)
      << "a link going down leaves the route the same route";
}

}  // namespace
}  // namespace korvel::test

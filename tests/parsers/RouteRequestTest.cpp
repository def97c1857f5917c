// The requests that change routes, read back with the same parser the dump uses: what is sent
// for a create and the rewrite of a multipath route without one next hop.
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "platform/linux/route/LinuxRouteKey.h"
#include "platform/linux/route/RouteMessage.h"
#include "platform/linux/route/RouteRebuild.h"
#include "platform/linux/route/RouteRequest.h"
#include "platform/linux/route/RouteRowMapping.h"
#include "support/NetlinkMessageBuilder.h"

namespace korvel::test {
using namespace korvel::linux_platform;
namespace {

// Checks route requests by reading them back: a create request built from a row, and a multipath
// route rebuilt without one of its hops. Read completes a request and parses it, so most
// assertions look at RouteFacts and not at raw bytes. The rebuild tests begin with a dump made by
// hand, with hop flags patched in before the message ends. Parsed facts also become rows, and
// RouteHoldsRowHop and RowHopIndex must lead each row back to its hop. The last test converts
// masks and prefix lengths both ways.
struct ReadBack {
  RouteFacts facts;
  std::vector<RouteHop> hops;
};

// Returns a value, so it cannot use ASSERT, which leaves a function without one; hence the EXPECT
// followed by a null check. The create test has already called Complete on the same request, so a
// second call must give the same message again.
ReadBack Read(NetlinkRequest& request) {
  ReadBack back;
  nlmsghdr* message = request.Complete();
  EXPECT_NE(message, nullptr);
  if (message != nullptr) {
    EXPECT_EQ(ParseRouteMessage(*message, back.hops, &back.facts), kOk);
  }
  return back;
}

ForwardRow ClassARow() {
  ForwardRow row;
  row.dwForwardDest = Ipv4(12, 0, 0, 0);
  row.dwForwardMask = Ipv4(255, 0, 0, 0);
  row.dwForwardNextHop = Ipv4(192, 168, 1, 1);
  row.dwForwardIfIndex = 3;
  row.dwForwardType = 4;
  row.dwForwardProto = 3;
  row.dwForwardMetric1 = 25;
  return row;
}

TEST(CreateRequest, IsAnAppendedStaticUnicastRouteInTheMainTable) {
  std::optional<NetlinkRequest> request;
  ASSERT_EQ(BuildCreateRequest(ClassARow(), request), kOk);
  nlmsghdr* message = request->Complete();
  ASSERT_NE(message, nullptr);
  EXPECT_EQ(message->nlmsg_type, RTM_NEWROUTE);
  // NLM_F_APPEND without NLM_F_EXCL or NLM_F_REPLACE adds the route beside others to the same
  // destination instead of failing on them or taking their place.
  EXPECT_EQ(message->nlmsg_flags, NLM_F_REQUEST | NLM_F_ACK | NLM_F_CREATE | NLM_F_APPEND);

  ReadBack back = Read(*request);
  EXPECT_EQ(back.facts.destination, Ipv4(12, 0, 0, 0));
  EXPECT_EQ(back.facts.prefixLength, 8);
  EXPECT_EQ(back.facts.table, static_cast<uint32_t>(RT_TABLE_MAIN));
  EXPECT_EQ(back.facts.protocol, RTPROT_STATIC);
  EXPECT_EQ(back.facts.type, RTN_UNICAST);
  EXPECT_EQ(back.facts.scope, RT_SCOPE_UNIVERSE);
  EXPECT_EQ(back.facts.priority, 25u);
  ASSERT_EQ(back.facts.hops.size(), 1u);
  EXPECT_EQ(back.facts.hops[0].gateway, Ipv4(192, 168, 1, 1));
  EXPECT_EQ(back.facts.hops[0].ifIndex, 3u);
}

TEST(CreateRequest, RefusesAMaskWithHoles) {
  // A gap in the middle, no leading ones, and a gap before the last byte: none of them can be
  // written as a prefix length, the only form a route message has for a mask.
  for (uint32_t mask : {Ipv4(255, 0, 255, 0), Ipv4(0, 255, 255, 255), Ipv4(255, 255, 0, 255)}) {
    ForwardRow row = ClassARow();
    row.dwForwardMask = mask;
    std::optional<NetlinkRequest> request;
    EXPECT_EQ(BuildCreateRequest(row, request), EINVAL);
  }
}

// A dumped three-hop route, the way the kernel reports it.
void PutThreeHopRoute(DatagramBuilder& message) {
  rtmsg* header = message.BeginRoute();
  header->rtm_dst_len = 16;
  header->rtm_table = 200;
  header->rtm_protocol = RTPROT_BOOT;
  header->rtm_type = RTN_UNICAST;
  header->rtm_flags = RTM_F_OFFLOAD;
  message.PutU32(RTA_TABLE, 200);
  const uint32_t destination = Ipv4(172, 16, 0, 0);
  message.PutBytes(RTA_DST, &destination, sizeof destination);
  message.PutU32(RTA_PRIORITY, 5);
  message.PutU32(RTA_PREFSRC, Ipv4(10, 1, 0, 2));
  message.PutMultipath(
      {{Ipv4(10, 1, 0, 1), 3, 1}, {Ipv4(10, 2, 0, 1), 4, 0}, {Ipv4(10, 3, 0, 1), 5, 2}});
  // The multipath attribute was put last and takes 52 bytes: 4 of header and three hops of 16.
  // Going back that far from the end finds it, so an attribute added after it, or a hop without
  // gateway, would break the count.
  auto* hops = static_cast<rtnexthop*>(mnl_attr_get_payload(reinterpret_cast<nlattr*>(
      reinterpret_cast<char*>(message.Current()) + message.Current()->nlmsg_len - 52)));
  // Mixes a flag that reports state with one that is part of the route, so the rebuild has to drop
  // the first and keep the second.
  hops->rtnh_flags = RTNH_F_LINKDOWN | RTNH_F_ONLINK;
  auto* third = reinterpret_cast<rtnexthop*>(reinterpret_cast<char*>(hops) + 2 * 16);
  third->rtnh_flags = RTNH_F_PERVASIVE | RTNH_F_OFFLOAD;
  message.End();
}

TEST(MultipathRebuild, KeepsTheRouteAndEveryOtherNextHop) {
  DatagramBuilder dumped;
  PutThreeHopRoute(dumped);
  std::optional<NetlinkRequest> request;
  // Removes index 1, the middle hop, so the result shows that the hops on both sides of it survive
  // in their order. Message type and flags are the caller's choice.
  ASSERT_EQ(RebuildMultipathRoute(dumped.First(), RTM_NEWROUTE, NLM_F_REQUEST | NLM_F_REPLACE, 1,
                                  request),
            kOk);
  nlmsghdr* message = request->Complete();
  ASSERT_NE(message, nullptr);
  EXPECT_EQ(message->nlmsg_flags, NLM_F_REQUEST | NLM_F_REPLACE);

  ReadBack back = Read(*request);
  EXPECT_EQ(back.facts.table, 200u);
  EXPECT_EQ(back.facts.destination, Ipv4(172, 16, 0, 0));
  EXPECT_EQ(back.facts.prefixLength, 16);
  EXPECT_EQ(back.facts.priority, 5u);
  EXPECT_EQ(back.facts.protocol, RTPROT_BOOT);
  EXPECT_EQ(back.facts.flags, 0u) << "flags the kernel reports are not sent back";
  ASSERT_EQ(back.facts.hops.size(), 2u);
  EXPECT_EQ(back.facts.hops[0].gateway, Ipv4(10, 1, 0, 1));
  EXPECT_EQ(back.facts.hops[0].weight, 1);
  EXPECT_EQ(back.facts.hops[0].flags, RTNH_F_ONLINK) << "link-down is the kernel's to say";
  EXPECT_EQ(back.facts.hops[1].gateway, Ipv4(10, 3, 0, 1));
  EXPECT_EQ(back.facts.hops[1].ifIndex, 5u);
  EXPECT_EQ(back.facts.hops[1].weight, 2);
  EXPECT_EQ(back.facts.hops[1].flags, 0)
      << "pervasive is never dumped, so a request built from a dump never sends it";
}

TEST(MultipathRebuild, FindsTheRowsRouteOnlyByAllItsFields) {
  DatagramBuilder dumped;
  PutThreeHopRoute(dumped);
  std::vector<RouteHop> scratch;
  RouteFacts facts;
  ASSERT_EQ(ParseRouteMessage(dumped.First(), scratch, &facts), kOk);
  std::vector<ForwardRow> rows;
  AppendForwardRows(facts, rows);
  ASSERT_EQ(rows.size(), 3u);
  for (size_t i = 0; i < rows.size(); ++i) {
    EXPECT_TRUE(RouteHoldsRowHop(facts, rows[i]));
    EXPECT_EQ(RowHopIndex(facts, rows[i]), i);
  }
  ForwardRow otherMetric = rows[1];
  otherMetric.dwForwardMetric1 = 6;
  // Changes one field of the key of rows[1] and encodes it again, leaving the columns alone. If a
  // variant still matched, that field would not be compared.
  auto rekeyed = [&](auto change) {
    ForwardRow row = rows[1];
    LinuxRouteKey key = DecodeRouteKey(row.key);
    change(key);
    row.key = EncodeRouteKey(key);
    return row;
  };
  ForwardRow otherTable = rekeyed([](LinuxRouteKey& key) { key.table = RT_TABLE_MAIN; });
  ForwardRow otherWeight = rekeyed([](LinuxRouteKey& key) { key.nextHopWeight = 3; });
  ForwardRow otherCount = rekeyed([](LinuxRouteKey& key) { key.nextHopCount = 2; });
  ForwardRow otherNexthop = rekeyed([](LinuxRouteKey& key) { key.nexthopId = 5; });
  for (const ForwardRow& row : {otherMetric, otherTable, otherWeight, otherCount, otherNexthop}) {
    EXPECT_FALSE(RouteHoldsRowHop(facts, row));
  }
}

// The kernel keeps the same gateway on the same link twice when one of them is on-link.
TEST(MultipathRebuild, TellsTwinHopsApartByTheirOnLinkFlag) {
  DatagramBuilder dumped;
  rtmsg* header = dumped.BeginRoute();
  header->rtm_dst_len = 16;
  header->rtm_table = RT_TABLE_MAIN;
  header->rtm_protocol = RTPROT_BOOT;
  header->rtm_type = RTN_UNICAST;
  dumped.PutMultipath({{Ipv4(10, 1, 0, 1), 3, 0}, {Ipv4(10, 1, 0, 1), 3, 0}});
  // Two hops of 16 bytes and the 4-byte attribute header make 36. The second hop then starts 16
  // bytes into the payload.
  auto* multipath = reinterpret_cast<nlattr*>(reinterpret_cast<char*>(dumped.Current()) +
                                              dumped.Current()->nlmsg_len - 36);
  auto* second =
      reinterpret_cast<rtnexthop*>(static_cast<char*>(mnl_attr_get_payload(multipath)) + 16);
  second->rtnh_flags = RTNH_F_ONLINK;
  dumped.End();
  std::vector<RouteHop> scratch;
  RouteFacts facts;
  ASSERT_EQ(ParseRouteMessage(dumped.First(), scratch, &facts), kOk);
  // Confirms that the patch above hit the second hop; otherwise the twins would be equal and the
  // checks below would prove nothing.
  ASSERT_EQ(facts.hops[1].flags, RTNH_F_ONLINK);
  std::vector<ForwardRow> rows;
  AppendForwardRows(facts, rows);
  ASSERT_EQ(rows.size(), 2u);
  for (size_t i = 0; i < rows.size(); ++i) {
    EXPECT_TRUE(RouteHoldsRowHop(facts, rows[i])) << "row " << i;
    // Gateway, interface and weight are the same in both rows. Without the flag in the comparison,
    // the second row would also fit hop 0.
    EXPECT_EQ(RowHopIndex(facts, rows[i]), i);
  }
}

TEST(MultipathRebuild, RefusesAMessageThatIsNotAMultipathRoute) {
  DatagramBuilder single;
  single.BeginRoute();
  single.PutU32(RTA_OIF, 3);
  single.End();
  std::optional<NetlinkRequest> request;
  EXPECT_NE(RebuildMultipathRoute(single.First(), RTM_NEWROUTE, NLM_F_REQUEST, 0, request), kOk);

  DatagramBuilder oneHop;
  oneHop.BeginRoute();
  oneHop.PutMultipath({{Ipv4(10, 1, 0, 1), 3, 0}});
  oneHop.End();
  EXPECT_NE(RebuildMultipathRoute(oneHop.First(), RTM_NEWROUTE, NLM_F_REQUEST, 0, request), kOk)
      << "a route without any next hop left cannot be written";
}

TEST(MaskAndPrefix, ConvertBothWaysForContiguousMasks) {
  // Includes both ends. Length 0 needs care because shifting a 32-bit value by 32 is undefined in
  // C++, so its mask cannot come from a plain shift.
  for (int length = 0; length <= 32; ++length) {
    uint32_t mask = MaskFromPrefixLength(static_cast<uint8_t>(length));
    EXPECT_EQ(PrefixLengthFromMask(mask), length);
  }
  EXPECT_EQ(MaskFromPrefixLength(24), Ipv4(255, 255, 255, 0));
  EXPECT_EQ(MaskFromPrefixLength(1), Ipv4(128, 0, 0, 0));
  EXPECT_EQ(PrefixLengthFromMask(Ipv4(255, 0, 255, 0)), std::nullopt);
  EXPECT_EQ(PrefixLengthFromMask(Ipv4(0, 0, 0, 255)), std::nullopt);
}

}  // namespace
}  // namespace korvel::test

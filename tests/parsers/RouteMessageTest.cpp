// Route messages to forwarding rows, on hand-made messages: what a row holds, and that a broken
// message gives a status instead of rows.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/linux/route/LinuxRouteKey.h"
#include "platform/linux/route/RouteMessage.h"
#include "support/NetlinkMessageBuilder.h"

namespace korvel::test {
using namespace korvel::linux_platform;
namespace {

// Turns hand-built netlink messages into ForwardRow lists and checks the columns and key of the
// rows, or the status when there are none. A test fills a DatagramBuilder, ends the message and
// passes it to Parse, which runs ParseRouteMessage, IsListedIpv4Route and AppendForwardRows, each
// only if the step before allows it. Values without a column, such as table, tos or hop weight,
// are read from the row's key with DecodeRouteKey. The broken messages are spoiled before they are
// ended, and each must give kBadMessage.
const Error kBadMessage = EBADMSG;

// Starts a static route in the main table and returns its header, so that a test can still change
// single fields. The prefix length stands here while the address is a separate attribute; the
// caller has to keep the two in step.
rtmsg* BeginRoute(DatagramBuilder& message, uint8_t prefixLength, uint8_t type = RTN_UNICAST) {
  rtmsg* header = message.BeginRoute();
  header->rtm_dst_len = prefixLength;
  header->rtm_table = RT_TABLE_MAIN;
  header->rtm_protocol = RTPROT_STATIC;
  header->rtm_scope = RT_SCOPE_UNIVERSE;
  header->rtm_type = type;
  return header;
}

void PutDestination(DatagramBuilder& message, uint32_t destination) {
  message.PutBytes(RTA_DST, &destination, sizeof destination);
}

void PutGateway(DatagramBuilder& message, uint32_t gateway) {
  message.PutBytes(RTA_GATEWAY, &gateway, sizeof gateway);
}

// A refused message and an unlisted route both leave listed false and rows empty; status tells
// them apart.
struct Parsed {
  Error status = kOk;
  bool listed = false;
  std::vector<ForwardRow> rows;
};

Parsed Parse(const nlmsghdr& message) {
  Parsed parsed;
  std::vector<RouteHop> scratch;
  RouteFacts facts;
  parsed.status = ParseRouteMessage(message, scratch, &facts);
  if (parsed.status == kOk) {
    parsed.listed = IsListedIpv4Route(facts);
    if (parsed.listed) {
      AppendForwardRows(facts, parsed.rows);
    }
  }
  return parsed;
}

TEST(RouteMessage, UnicastRouteThroughGatewayBecomesOneFullRow) {
  DatagramBuilder message;
  rtmsg* header = BeginRoute(message, 8);
  header->rtm_tos = 4;
  // Clears the main table that BeginRoute had set, so the 1000 expected in the key can come from
  // the attribute alone.
  header->rtm_table = RT_TABLE_UNSPEC;
  message.PutU32(RTA_TABLE, 1000);  // tables past 255 only fit the attribute
  PutDestination(message, Ipv4(10, 0, 0, 0));
  PutGateway(message, Ipv4(192, 168, 1, 1));
  message.PutU32(RTA_OIF, 7);
  message.PutU32(RTA_PRIORITY, 25);
  message.PutU32(RTA_PREFSRC, Ipv4(192, 168, 1, 5));  // read past, not needed
  message.End();

  Parsed parsed = Parse(message.First());
  ASSERT_EQ(parsed.status, kOk);
  ASSERT_EQ(parsed.rows.size(), 1u);
  const ForwardRow& row = parsed.rows[0];
  EXPECT_EQ(row.dwForwardDest, Ipv4(10, 0, 0, 0));
  EXPECT_EQ(row.dwForwardMask, Ipv4(255, 0, 0, 0));
  EXPECT_EQ(row.dwForwardNextHop, Ipv4(192, 168, 1, 1));
  EXPECT_EQ(row.dwForwardIfIndex, 7u);
  EXPECT_EQ(row.dwForwardType, 4u);
  EXPECT_EQ(row.dwForwardProto, 3u);
  EXPECT_EQ(row.dwForwardMetric1, 25u);
  // The route has a single priority, which goes to metric 1. The other four hold all bits set, not
  // 0, which would read as a metric.
  for (uint32_t metric :
       {row.dwForwardMetric2, row.dwForwardMetric3, row.dwForwardMetric4, row.dwForwardMetric5}) {
    EXPECT_EQ(metric, 0xFFFFFFFFu);
  }
  EXPECT_EQ(row.dwForwardPolicy, 0u);
  EXPECT_EQ(row.dwForwardAge, 0u);
  EXPECT_EQ(row.dwForwardNextHopAS, 0u);
  EXPECT_EQ(DecodeRouteKey(row.key).table, 1000u);
  EXPECT_EQ(DecodeRouteKey(row.key).prefixLength, 8);
  EXPECT_EQ(DecodeRouteKey(row.key).tos, 4);
  EXPECT_EQ(DecodeRouteKey(row.key).type, RTN_UNICAST);
  EXPECT_EQ(DecodeRouteKey(row.key).protocol, RTPROT_STATIC);
  EXPECT_EQ(DecodeRouteKey(row.key).scope, RT_SCOPE_UNIVERSE);
  EXPECT_EQ(DecodeRouteKey(row.key).nextHopCount, 1);
  // Needed beside metric 1, because a route without priority also shows 0 there.
  EXPECT_TRUE(DecodeRouteKey(row.key).hasPriority);
}

// A route that uses a nexthop object: the kernel still reports the object's gateway, and the key
// keeps the id that deleting it needs.
TEST(RouteMessage, TheNexthopIdIsPartOfTheKey) {
  DatagramBuilder message;
  BeginRoute(message, 8);
  PutDestination(message, Ipv4(34, 0, 0, 0));
  // The id has no column in the row. The gateway fills the next hop as for an ordinary route, and
  // the id can be seen in the key alone.
  message.PutU32(RTA_NH_ID, 5);
  PutGateway(message, Ipv4(192, 168, 1, 1));
  message.PutU32(RTA_OIF, 7);
  message.End();

  Parsed parsed = Parse(message.First());
  ASSERT_EQ(parsed.status, kOk);
  ASSERT_EQ(parsed.rows.size(), 1u);
  EXPECT_EQ(parsed.rows[0].dwForwardNextHop, Ipv4(192, 168, 1, 1));
  EXPECT_EQ(DecodeRouteKey(parsed.rows[0].key).nexthopId, 5u);
}

TEST(RouteMessage, DefaultBlackholeWithoutAttributesIsAnInvalidRowOfZeros) {
  DatagramBuilder message;
  // With no destination attribute and prefix length 0 this is the default route, so address and
  // mask are both 0. It names no next hop either, yet must give one row, or the route would vanish
  // from the list. Type 2 sets it apart from the 4 and 3 of usable routes.
  BeginRoute(message, 0, RTN_BLACKHOLE);
  message.End();
  Parsed parsed = Parse(message.First());
  ASSERT_EQ(parsed.status, kOk);
  ASSERT_EQ(parsed.rows.size(), 1u);
  EXPECT_EQ(parsed.rows[0].dwForwardDest, 0u);
  EXPECT_EQ(parsed.rows[0].dwForwardMask, 0u);
  EXPECT_EQ(parsed.rows[0].dwForwardIfIndex, 0u);
  EXPECT_EQ(parsed.rows[0].dwForwardType, 2u);
  EXPECT_EQ(parsed.rows[0].dwForwardMetric1, 0u);
  EXPECT_FALSE(DecodeRouteKey(parsed.rows[0].key).hasPriority);
}

TEST(RouteMessage, MultipathRouteGivesOneRowPerNextHop) {
  DatagramBuilder message;
  BeginRoute(message, 16);
  PutDestination(message, Ipv4(172, 16, 0, 0));
  message.PutU32(RTA_PRIORITY, 9);
  // Each entry is gateway, interface and weight. The middle hop has no gateway, so its row gets
  // next hop 0 and type 3. Destination, mask, metric 9 and the hop count 3 repeat on all three
  // rows, while the weight belongs to the single hop.
  message.PutMultipath({{Ipv4(10, 1, 0, 1), 3, 1}, {0, 4, 0}, {Ipv4(10, 2, 0, 1), 5, 4}});
  message.End();

  Parsed parsed = Parse(message.First());
  ASSERT_EQ(parsed.status, kOk);
  ASSERT_EQ(parsed.rows.size(), 3u);
  const uint32_t gateways[] = {Ipv4(10, 1, 0, 1), 0, Ipv4(10, 2, 0, 1)};
  const uint32_t interfaces[] = {3, 4, 5};
  const uint32_t types[] = {4, 3, 4};  // the hop without gateway is on-link
  const uint8_t weights[] = {1, 0, 4};
  for (size_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(parsed.rows[i].dwForwardDest, Ipv4(172, 16, 0, 0));
    EXPECT_EQ(parsed.rows[i].dwForwardMask, Ipv4(255, 255, 0, 0));
    EXPECT_EQ(parsed.rows[i].dwForwardNextHop, gateways[i]);
    EXPECT_EQ(parsed.rows[i].dwForwardIfIndex, interfaces[i]);
    EXPECT_EQ(parsed.rows[i].dwForwardType, types[i]);
    EXPECT_EQ(parsed.rows[i].dwForwardMetric1, 9u);
    EXPECT_EQ(DecodeRouteKey(parsed.rows[i].key).nextHopCount, 3);
    EXPECT_EQ(DecodeRouteKey(parsed.rows[i].key).nextHopWeight, weights[i]);
  }
}

TEST(RouteMessage, CachedClonesAndOtherFamiliesAreNotListed) {
  DatagramBuilder clone;
  BeginRoute(clone, 32)->rtm_flags = RTM_F_CLONED;
  PutDestination(clone, Ipv4(10, 9, 9, 9));
  clone.End();
  Parsed parsed = Parse(clone.First());
  // Being unlisted is not an error: the status stays kOk, so a caller can skip the route and go
  // on.
  EXPECT_EQ(parsed.status, kOk);
  EXPECT_FALSE(parsed.listed);

  // An IPv6 route's 16-byte destination would not read as IPv4: its attributes stay unread.
  DatagramBuilder ipv6;
  // Prefix length 64 and a 16-byte address would both be refused in an IPv4 route. The status
  // stays kOk only if the family is looked at before either of them.
  rtmsg* header = BeginRoute(ipv6, 64);
  header->rtm_family = AF_INET6;
  const uint8_t destination[16] = {0xfe, 0x80};
  ipv6.PutBytes(RTA_DST, destination, sizeof destination);
  ipv6.End();
  parsed = Parse(ipv6.First());
  EXPECT_EQ(parsed.status, kOk);
  EXPECT_FALSE(parsed.listed);
}

// Each case breaks one length of an otherwise good multipath route.
struct BrokenRoute {
  // Becomes part of the test's name, so it must be unique and made of letters, digits or
  // underscores.
  std::string name;
  std::function<void(DatagramBuilder&)> build;
};

void PrintTo(const BrokenRoute& c, std::ostream* out) {
  *out << c.name;
}

class BrokenRouteMessage : public ::testing::TestWithParam<BrokenRoute> {};

TEST_P(BrokenRouteMessage, GivesAStatusAndNoRows) {
  DatagramBuilder message;
  GetParam().build(message);
  Parsed parsed = Parse(message.First());
  EXPECT_EQ(parsed.status, kBadMessage);
  EXPECT_TRUE(parsed.rows.empty());
}

// Counts back from the current end of the message, so it finds the attribute put last and must be
// given the payload length it was written with. Payload 4 means 8 bytes back, and payload 3 does
// too, since 4 + 3 is padded to 8. Call it before nlmsg_len is changed.
nlattr* LastAttribute(DatagramBuilder& message, size_t payloadLength) {
  char* end = reinterpret_cast<char*>(message.Current()) + message.Current()->nlmsg_len;
  return reinterpret_cast<nlattr*>(end - MNL_ALIGN(sizeof(nlattr) + payloadLength));
}

// A hop with a gateway takes 16 bytes, 8 for the rtnexthop and 8 for the gateway attribute, so two
// hops make the length 32 used below.
rtnexthop* FirstHop(DatagramBuilder& message, size_t multipathLength) {
  return reinterpret_cast<rtnexthop*>(
      mnl_attr_get_payload(LastAttribute(message, multipathLength)));
}

INSTANTIATE_TEST_SUITE_P(
    Lengths, BrokenRouteMessage,
    ::testing::Values(
        BrokenRoute{"PayloadShorterThanRtmsg",
                    [](DatagramBuilder& m) {
                      m.BeginBare(RTM_NEWROUTE);
                      m.PutU32(1, 0);  // 8 bytes: less than an rtmsg
                      m.End();
                    }},
        BrokenRoute{"PrefixLengthBeyond32",
                    [](DatagramBuilder& m) {
                      BeginRoute(m, 33);
                      m.End();
                    }},
        BrokenRoute{"AttributeRunsPastMessage",
                    [](DatagramBuilder& m) {
                      BeginRoute(m, 8);
                      PutDestination(m, Ipv4(10, 0, 0, 0));
                      LastAttribute(m, 4)->nla_len = 200;
                      m.End();
                    }},
        BrokenRoute{"AttributeShorterThanItsHeader",
                    [](DatagramBuilder& m) {
                      BeginRoute(m, 8);
                      PutDestination(m, Ipv4(10, 0, 0, 0));
                      // Less than the 4 bytes of the nlattr header itself, so subtracting the
                      // header would give a negative payload length.
                      LastAttribute(m, 4)->nla_len = 2;
                      m.End();
                    }},
        BrokenRoute{"MessageEndsInsideAttributeHeader",
                    [](DatagramBuilder& m) {
                      BeginRoute(m, 8);
                      PutDestination(m, Ipv4(10, 0, 0, 0));
                      // The headers take 16 + 12 bytes and the destination 8, 36 in all. Cut to
                      // 30, the message keeps 2 bytes after the rtmsg, too few for an attribute
                      // header.
                      m.Current()->nlmsg_len -= 6;
                      m.End();
                    }},
        BrokenRoute{"DestinationOfThreeBytes",
                    [](DatagramBuilder& m) {
                      BeginRoute(m, 8);
                      const uint8_t three[3] = {10, 0, 0};
                      // The length field says 7 and padding fills the attribute to 8 bytes. The 3
                      // payload bytes must be judged, as the padded size looks like a full
                      // address.
                      m.PutBytes(RTA_DST, three, sizeof three);
                      m.End();
                    }},
        BrokenRoute{"InterfaceOfTwoBytes",
                    [](DatagramBuilder& m) {
                      BeginRoute(m, 8);
                      const uint16_t two = 3;
                      m.PutBytes(RTA_OIF, &two, sizeof two);
                      m.End();
                    }},
        BrokenRoute{"GatewayOfEightBytes",
                    [](DatagramBuilder& m) {
                      BeginRoute(m, 8);
                      // The first four bytes are a good address, so a parser that checked only for
                      // a minimum size would accept this.
                      const uint32_t eight[2] = {Ipv4(10, 0, 0, 1), 0};
                      m.PutBytes(RTA_GATEWAY, eight, sizeof eight);
                      m.End();
                    }},
        BrokenRoute{"NextHopLongerThanMultipath",
                    [](DatagramBuilder& m) {
                      BeginRoute(m, 16);
                      m.PutMultipath({{Ipv4(10, 1, 0, 1), 3, 0}, {Ipv4(10, 2, 0, 1), 4, 0}});
                      // The hops take 32 bytes together, so a first hop of 40 reaches beyond the
                      // attribute that holds it.
                      FirstHop(m, 32)->rtnh_len = 40;
                      m.End();
                    }},
        BrokenRoute{"NextHopShorterThanItsRecord",
                    [](DatagramBuilder& m) {
                      BeginRoute(m, 16);
                      m.PutMultipath({{Ipv4(10, 1, 0, 1), 3, 0}, {Ipv4(10, 2, 0, 1), 4, 0}});
                      FirstHop(m, 32)->rtnh_len = 4;
                      m.End();
                    }},
        BrokenRoute{"NextHopGatewayRunsPastItsRecord",
                    [](DatagramBuilder& m) {
                      BeginRoute(m, 16);
                      m.PutMultipath({{Ipv4(10, 1, 0, 1), 3, 0}, {Ipv4(10, 2, 0, 1), 4, 0}});
                      // Leaves 8 bytes of rtnexthop and 4 of attribute header. That header still
                      // claims 8 bytes, so the address lies outside the record, though inside the
                      // multipath attribute.
                      FirstHop(m, 32)->rtnh_len = 12;  // the gateway attribute is cut in two
                      m.End();
                    }},
        BrokenRoute{"BytesLeftAfterLastNextHop",
                    [](DatagramBuilder& m) {
                      BeginRoute(m, 16);
                      // In little-endian memory the first word is rtnh_len 8 with flags and weight
                      // 0, the second is interface 3.
                      const uint32_t record[3] = {8, 3, 0};  // one 8-byte hop, then 4 stray bytes
                      m.PutBytes(RTA_MULTIPATH, record, sizeof record);
                      m.End();
                    }},
        BrokenRoute{"EmptyMultipath",
                    [](DatagramBuilder& m) {
                      BeginRoute(m, 16);
                      // Differs from a route with no multipath attribute at all, which is
                      // accepted: once the attribute is there, it must hold a hop.
                      m.PutBytes(RTA_MULTIPATH, nullptr, 0);
                      m.End();
                    }},
        BrokenRoute{"NexthopIdOfTwoBytes",
                    [](DatagramBuilder& m) {
                      BeginRoute(m, 8);
                      const uint16_t two = 5;
                      m.PutBytes(RTA_NH_ID, &two, sizeof two);
                      m.End();
                    }},
        BrokenRoute{"TwoMultipaths",
                    [](DatagramBuilder& m) {
                      BeginRoute(m, 16);
                      // Both attributes are well formed on their own; the repetition is the error,
                      // since one route has one list of hops.
                      m.PutMultipath({{Ipv4(10, 1, 0, 1), 3, 0}});
                      m.PutMultipath({{Ipv4(10, 2, 0, 1), 4, 0}});
                      m.End();
                    }}),
    [](const ::testing::TestParamInfo<BrokenRoute>& info) { return info.param.name; });

}  // namespace
}  // namespace korvel::test

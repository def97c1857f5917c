// Link and address messages, and how the adapter records are put together from them.
#include <gtest/gtest.h>
#include <linux/if.h>
#include <linux/if_addr.h>
#include <linux/if_arp.h>

#include "platform/linux/link/AdapterQuery.h"
#include "platform/linux/link/LinkMessage.h"
#include "platform/linux/link/LinkType.h"
#include "support/NetlinkMessageBuilder.h"

namespace korvel::test {
using namespace korvel::linux_platform;
namespace {

// Checks two stages apart from each other: parsing link and address messages into facts, and
// joining facts into adapter records. Parser tests open a message with DatagramBuilder, set header
// fields in place, append attributes, call End and parse First(). The assembly test skips the
// messages and fills the facts by hand through Link and Address, so a parser fault cannot disturb
// it. Broken lengths in either kind of message are expected to give this one status.
const Error kBadMessage = EBADMSG;

TEST(LinkMessage, ReadsIndexTypeNameAliasAndAddress) {
  DatagramBuilder message;
  ifinfomsg* header = message.Begin<ifinfomsg>(RTM_NEWLINK);
  header->ifi_index = 5;
  header->ifi_type = ARPHRD_ETHER;
  header->ifi_flags = IFF_UP;
  message.PutText(IFLA_IFNAME, "eth0");
  message.PutText(IFLA_IFALIAS, "Uplink (left)");
  const uint8_t mac[6] = {2, 0, 0, 0, 0, 9};
  message.PutBytes(IFLA_ADDRESS, mac, sizeof mac);
  message.End();
  LinkFacts link;
  ASSERT_EQ(ParseLinkMessage(message.First(), &link), kOk);
  EXPECT_EQ(link.index, 5u);
  EXPECT_EQ(link.hardwareType, ARPHRD_ETHER);
  EXPECT_EQ(link.name, "eth0");
  EXPECT_EQ(link.alias, "Uplink (left)");
  EXPECT_EQ(link.address, std::vector<uint8_t>(mac, mac + 6));
  EXPECT_FALSE(IsLoopback(link));
}

// The attribute holds exactly four letters and no zero byte. With its 4-byte header that makes 8
// bytes, already aligned, so no padding follows to stop a reader that ignores the length.
TEST(LinkMessage, NameWithoutTerminatorStopsAtItsLength) {
  DatagramBuilder message;
  message.Begin<ifinfomsg>(RTM_NEWLINK)->ifi_index = 2;
  message.PutBytes(IFLA_IFNAME, "veth", 4);
  message.End();
  LinkFacts link;
  ASSERT_EQ(ParseLinkMessage(message.First(), &link), kOk);
  EXPECT_EQ(link.name, "veth");
}

TEST(LinkMessage, BrokenLengthsGiveAStatus) {
  DatagramBuilder shortHeader;
  // The message has a netlink header but no ifinfomsg behind it, so there is no index or type to
  // read.
  shortHeader.BeginBare(RTM_NEWLINK);
  shortHeader.End();
  LinkFacts link;
  EXPECT_EQ(ParseLinkMessage(shortHeader.First(), &link), kBadMessage);

  DatagramBuilder longName;
  longName.Begin<ifinfomsg>(RTM_NEWLINK);
  longName.PutText(IFLA_IFNAME, "eth0");
  // The first attribute starts 32 bytes into the message, after the 16-byte netlink header and the
  // 16-byte ifinfomsg. Its length is raised to 100 while only a short name follows, so it claims
  // bytes past the end of the message.
  reinterpret_cast<nlattr*>(reinterpret_cast<char*>(longName.Current()) +
                            NLMSG_LENGTH(sizeof(ifinfomsg)))
      ->nla_len = 100;
  longName.End();
  EXPECT_EQ(ParseLinkMessage(longName.First(), &link), kBadMessage);
}

// Leaves the message open: the caller adds its attributes and must then call End before parsing.
ifaddrmsg* BeginAddress(DatagramBuilder& message, uint32_t index, uint8_t prefixLength) {
  ifaddrmsg* header = message.Begin<ifaddrmsg>(RTM_NEWADDR);
  header->ifa_family = AF_INET;
  header->ifa_index = index;
  header->ifa_prefixlen = prefixLength;
  return header;
}

// Both lifetimes get the same value, so the expected answer does not hang on which of them the
// parser reads.
void PutCacheInfo(DatagramBuilder& message, uint32_t valid) {
  ifa_cacheinfo info{};
  info.ifa_prefered = valid;
  info.ifa_valid = valid;
  message.PutBytes(IFA_CACHEINFO, &info, sizeof info);
}

// On a point-to-point link IFA_ADDRESS holds the far end and IFA_LOCAL the link's own address. A
// parser that simply kept the last one seen would pass in one order and fail in the other, hence
// both.
TEST(AddressMessage, LocalAddressWinsOverPeerAddressInEitherOrder) {
  for (bool localFirst : {true, false}) {
    DatagramBuilder message;
    BeginAddress(message, 4, 32);
    uint32_t local = Ipv4(10, 0, 0, 1);
    uint32_t peer = Ipv4(10, 0, 0, 2);
    if (localFirst) {
      message.PutBytes(IFA_LOCAL, &local, 4);
    }
    message.PutBytes(IFA_ADDRESS, &peer, 4);
    if (!localFirst) {
      message.PutBytes(IFA_LOCAL, &local, 4);
    }
    message.End();
    AddressFacts address;
    ASSERT_EQ(ParseAddressMessage(message.First(), &address), kOk);
    EXPECT_EQ(address.address, local) << "local first: " << localFirst;
    EXPECT_EQ(address.index, 4u);
    EXPECT_EQ(address.prefixLength, 32);
  }
}

// 3600 is a lifetime in seconds, while 0xFFFFFFFF is how the kernel writes one that never ends.
// Only the first may count as finite.
TEST(AddressMessage, LifetimeTellsLeasedFromPermanent) {
  for (auto [valid, finite] : {std::pair{3600u, true}, std::pair{0xFFFFFFFFu, false}}) {
    DatagramBuilder message;
    BeginAddress(message, 4, 24);
    uint32_t local = Ipv4(10, 0, 0, 1);
    message.PutBytes(IFA_LOCAL, &local, 4);
    PutCacheInfo(message, valid);
    message.End();
    AddressFacts address;
    ASSERT_EQ(ParseAddressMessage(message.First(), &address), kOk);
    EXPECT_EQ(address.finiteLifetime, finite) << valid;
  }
}

TEST(AddressMessage, BrokenLengthsGiveAStatus) {
  DatagramBuilder shortCache;
  BeginAddress(shortCache, 4, 24);
  // ifa_cacheinfo is four 32-bit values, 16 bytes; this gives 8, so reading the whole structure
  // would run past the attribute.
  const uint32_t half[2] = {1, 2};
  shortCache.PutBytes(IFA_CACHEINFO, half, sizeof half);
  shortCache.End();
  AddressFacts address;
  EXPECT_EQ(ParseAddressMessage(shortCache.First(), &address), kBadMessage);

  DatagramBuilder longAddress;
  BeginAddress(longAddress, 4, 24);
  // An IPv4 address is 4 bytes. A longer attribute is refused, not cut down to its first four.
  const uint8_t six[6] = {10, 0, 0, 1, 0, 0};
  longAddress.PutBytes(IFA_LOCAL, six, sizeof six);
  longAddress.End();
  EXPECT_EQ(ParseAddressMessage(longAddress.First(), &address), kBadMessage);

  DatagramBuilder widePrefix;
  // An IPv4 prefix ends at 32 bits, so 40 has no netmask and is refused.
  BeginAddress(widePrefix, 4, 40);
  widePrefix.End();
  EXPECT_EQ(ParseAddressMessage(widePrefix.First(), &address), kBadMessage);
}

// The hardware address ends in the link's index, so an adapter given another link's address shows
// up: eth0 with index 3 must carry {2, 0, 0, 0, 0, 3}. An index above 255 would lose its upper
// bits here.
LinkFacts Link(uint32_t index, const std::string& name, uint16_t type = ARPHRD_ETHER,
               uint32_t flags = IFF_UP) {
  LinkFacts link;
  link.index = index;
  link.name = name;
  link.hardwareType = type;
  link.flags = flags;
  link.address = {2, 0, 0, 0, 0, static_cast<uint8_t>(index)};
  return link;
}

// No parser runs here, so hasAddress has to be set by hand. leased becomes finiteLifetime, which
// the assembled record shows as dhcpEnabled.
AddressFacts Address(uint32_t index, uint32_t address, uint8_t prefixLength, bool leased = false) {
  AddressFacts facts;
  facts.family = AF_INET;
  facts.index = index;
  facts.address = address;
  facts.hasAddress = true;
  facts.prefixLength = prefixLength;
  facts.finiteLifetime = leased;
  return facts;
}

// Five links go in with indexes 7, 1, 3, 9, 5, and four adapters come out as 3, 5, 7, 9, because
// the loopback link is dropped along with its address.
TEST(AssembleAdapters, ListsLinksInIndexOrderWithTheirAddressesAndFirstGateway) {
  LinkFacts wifi = Link(7, "wlan0");
  wifi.alias = "Office Wi-Fi";
  std::vector<LinkFacts> links = {wifi, Link(1, "lo", ARPHRD_LOOPBACK, IFF_LOOPBACK),
                                  Link(3, "eth0"), Link(9, "tun0", ARPHRD_NONE),
                                  Link(5, "ppp0", ARPHRD_PPP)};
  std::vector<AddressFacts> addresses = {
      Address(1, Ipv4(127, 0, 0, 1), 8), Address(3, Ipv4(10, 0, 0, 5), 24),
      Address(7, Ipv4(192, 168, 1, 20), 24, true), Address(3, Ipv4(10, 0, 0, 6), 16)};
  FirstGateways gateways = {{3, Ipv4(10, 0, 0, 1)}, {7, Ipv4(192, 168, 1, 1)}};
  // Replaces the sysfs lookup. wlan0 has the Ethernet hardware type like eth0, so this answer
  // alone makes its type 71 and not 6.
  auto isWireless = [](const LinkFacts& link) { return link.name == "wlan0"; };

  std::vector<AdapterRecord> adapters = AssembleAdapters(links, addresses, gateways, isWireless);

  ASSERT_EQ(adapters.size(), 4u);
  EXPECT_EQ(adapters[0].name, "eth0");
  EXPECT_EQ(adapters[0].description, "eth0");
  EXPECT_EQ(adapters[0].index, 3u);
  EXPECT_EQ(adapters[0].type, 6u);
  EXPECT_EQ(adapters[0].dhcpEnabled, 0u);
  EXPECT_EQ(adapters[0].hardwareAddress, (std::vector<uint8_t>{2, 0, 0, 0, 0, 3}));
  using Pairs = std::vector<std::pair<std::string, std::string>>;
  EXPECT_EQ(adapters[0].addresses,
            (Pairs{{"10.0.0.5", "255.255.255.0"}, {"10.0.0.6", "255.255.0.0"}}));
  EXPECT_EQ(adapters[0].gateway, "10.0.0.1");

  EXPECT_EQ(adapters[1].name, "ppp0");
  EXPECT_EQ(adapters[1].type, 23u);
  // A link without addresses gets one all-zero pair, not an empty list, while its missing gateway
  // becomes an empty string.
  EXPECT_EQ(adapters[1].addresses, (Pairs{{"0.0.0.0", "0.0.0.0"}}));
  EXPECT_EQ(adapters[1].gateway, "");

  EXPECT_EQ(adapters[2].name, "wlan0");
  EXPECT_EQ(adapters[2].description, "Office Wi-Fi");
  EXPECT_EQ(adapters[2].type, 71u);
  EXPECT_EQ(adapters[2].dhcpEnabled, 1u);
  EXPECT_EQ(adapters[2].gateway, "192.168.1.1");

  EXPECT_EQ(adapters[3].name, "tun0");
  EXPECT_EQ(adapters[3].type, 131u);
}

// Wi-Fi links commonly report the Ethernet hardware type on Linux, so ARPHRD_ETHER gives 6 or 71
// depending on the wireless flag, while ARPHRD_IEEE80211 gives 71 without it. Types with no match
// of their own, here InfiniBand and CAN, become 1.
TEST(LinkType, IanaTypes) {
  struct Case {
    uint16_t hardware;
    bool wireless;
    uint32_t expected;
  };
  const Case cases[] = {
      {ARPHRD_ETHER, false, 6},      {ARPHRD_ETHER, true, 71},     {ARPHRD_PPP, false, 23},
      {ARPHRD_IEEE80211, false, 71}, {ARPHRD_TUNNEL, false, 131},  {ARPHRD_SIT, false, 131},
      {ARPHRD_IPGRE, false, 131},    {ARPHRD_TUNNEL6, false, 131}, {ARPHRD_NONE, false, 131},
      {ARPHRD_INFINIBAND, false, 1}, {ARPHRD_CAN, false, 1}};
  for (const Case& c : cases) {
    EXPECT_EQ(IanaTypeOf(c.hardware, c.wireless), c.expected) << c.hardware;
  }
}

}  // namespace
}  // namespace korvel::test

// Adapters, interface metrics and link speeds from a real kernel in a private namespace, against
// what ip and sysfs report there.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/TwoCallRead.h"
#include "platform/linux/LinuxIpHelper.h"
#include "routing/RoutePrimitives.h"
#include "support/NetnsFixture.h"
#include "support/PrivateSysfs.h"

namespace korvel::test {
using namespace korvel::linux_platform;
namespace {

// What the adapter query should say of one link, worked out from ip's JSON.
struct ExpectedAdapter {
  std::string name;
  std::string description;
  uint32_t index = 0;
  uint32_t type = 0;
  // Becomes 1 when an IPv4 address of the link has a limited lifetime, the sign of a leased
  // address.
  uint32_t dhcp = 0;
  std::vector<uint8_t> hardware;
  // Address and mask as dotted text, in ip's order; a link without IPv4 gets one pair of zeros.
  std::vector<std::pair<std::string, std::string>> addresses;
  std::string gateway;
};

// Splits at the colons and reads hexadecimal pairs, so "02:00:5e" gives 2, 0, 94. An empty text
// gives no bytes, which is what a link without a hardware address needs.
std::vector<uint8_t> HardwareOf(const std::string& text) {
  std::vector<uint8_t> bytes;
  std::istringstream in(text);
  std::string part;
  while (std::getline(in, part, ':')) {
    bytes.push_back(static_cast<uint8_t>(std::stoul(part, nullptr, 16)));
  }
  return bytes;
}

class AdapterKernel : public NetnsTest {
 protected:
  // The order matters: a gateway is accepted only once its link is up and has an address on that
  // network. By metric the main table's defaults run 50 (kv1), 100 and 300 (kv0), 400 (kt0, no
  // gateway) and 500 (multipath through kv1p and kv1). kv0p has no address, kv1's address expires,
  // and the route in table 100 has the lowest metric of all, so a read that mixed tables would
  // give kv0 the wrong gateway and metric.
  AdapterKernel()
      : NetnsTest(
            "link add kv0 type veth peer name kv0p\n"
            "link set kv0 up\n"
            "link set kv0p up\n"
            "link add kv1 type veth peer name kv1p\n"
            "link set kv1 up\n"
            "link set kv1p up\n"
            "addr add 10.1.0.2/24 dev kv0\n"
            "addr add 10.1.5.2/16 dev kv0\n"
            "link set dev kv0 alias \"Left side (uplink)\"\n"
            "addr add 10.2.0.2/24 dev kv1 valid_lft 3600 preferred_lft 3600\n"
            "addr add 10.4.0.2/24 dev kv1p\n"
            "tuntap add mode tun name kt0\n"
            "link set kt0 up\n"
            "route add default via 10.1.0.1 metric 100\n"
            "route add default via 10.2.0.1 metric 50\n"
            "route add default via 10.1.0.9 metric 300\n"
            "route add default dev kt0 metric 400\n"
            "route add default metric 500 nexthop via 10.4.0.1 dev kv1p nexthop via 10.2.0.1 dev "
            "kv1\n"
            "route add default via 10.1.0.77 dev kv0 metric 1 table 100\n") {}

  // Links in index order with their addresses and first gateway, from ip.
  std::vector<ExpectedAdapter> FromIp() {
    nlohmann::json links = IpJson({"-d", "addr", "show"});
    nlohmann::json defaults = IpJson({"route", "show", "table", "main", "default"});
    std::vector<ExpectedAdapter> expected;
    for (const nlohmann::json& link : links) {
      if (link["link_type"] == "loopback") {
        continue;
      }
      ExpectedAdapter adapter;
      adapter.name = link["ifname"];
      adapter.description = link.value("ifalias", "");
      if (adapter.description.empty()) {
        adapter.description = adapter.name;
      }
      adapter.index = link["ifindex"];
      // An Ethernet-like link such as a veth gives 6, a link without a link layer such as the tun
      // device gives 131, and the rest give 1.
      adapter.type = link["link_type"] == "ether" ? 6 : link["link_type"] == "none" ? 131 : 1;
      adapter.hardware = HardwareOf(link.value("address", ""));
      for (const nlohmann::json& address : link["addr_info"]) {
        // The kernel may give links IPv6 addresses by itself; they are not part of the IPv4
        // adapter list.
        if (address["family"] != "inet") {
          continue;
        }
        adapter.addresses.emplace_back(address["local"], MaskText(address["prefixlen"]));
        // ip prints the largest 32-bit number for an address that does not expire. kv1's 3600
        // seconds differ from it, so kv1 is marked.
        if (address["valid_life_time"] != 4294967295u) {
          adapter.dhcp = 1;
        }
      }
      // The adapter record holds its first address entry inside itself, so the list cannot be
      // empty; zeros stand for no address.
      if (adapter.addresses.empty()) {
        adapter.addresses.emplace_back("0.0.0.0", "0.0.0.0");
      }
      adapter.gateway = FirstGateway(defaults, adapter.name);
      expected.push_back(adapter);
    }
    return expected;
  }

  static std::string FirstGateway(const nlohmann::json& defaults, const std::string& link) {
    for (const nlohmann::json& route : defaults) {
      // A multipath route keeps its gateways and devices in a list of hops. A plain route is
      // wrapped as a list of one, so the loop below handles both.
      nlohmann::json hops =
          route.contains("nexthops") ? route["nexthops"] : nlohmann::json::array({route});
      for (const nlohmann::json& hop : hops) {
        // A hop without a gateway is passed over, so kt0, whose default names just the device,
        // ends with an empty text.
        if (hop.value("dev", "") == link && hop.contains("gateway")) {
          return hop["gateway"];
        }
      }
    }
    return "";
  }
};

TEST_F(AdapterKernel, AdaptersAgreeWithIp) {
  LinuxIpHelper platform;
  PlatformBuffer buffer = ReadAdaptersInfo(platform);
  ASSERT_TRUE(buffer);
  std::vector<ExpectedAdapter> expected = FromIp();
  ASSERT_EQ(expected.size(), 5u) << "kv0, kv0p, kv1, kv1p, kt0";

  // The records are linked by pointers into the buffer, so the buffer must stay alive during the
  // walk.
  const AdapterInfo* adapter = buffer.As<AdapterInfo>();
  for (const ExpectedAdapter& want : expected) {
    SCOPED_TRACE(want.name);
    // Ends the test if the platform lists too few adapters, before the null pointer is used.
    ASSERT_NE(adapter, nullptr);
    EXPECT_EQ(adapter->AdapterName, want.name);
    EXPECT_EQ(adapter->Description, want.description);
    EXPECT_EQ(adapter->Index, want.index);
    EXPECT_EQ(adapter->Type, want.type);
    EXPECT_EQ(adapter->DhcpEnabled, want.dhcp);
    // AddressLength says how much of the fixed array counts; bytes beyond it are not compared.
    EXPECT_EQ(std::vector<uint8_t>(adapter->Address, adapter->Address + adapter->AddressLength),
              want.hardware);
    std::vector<std::pair<std::string, std::string>> addresses;
    for (const IpAddrString* entry = &adapter->IpAddressList; entry != nullptr;
         entry = entry->Next) {
      addresses.emplace_back(entry->IpAddress, entry->IpMask);
    }
    EXPECT_EQ(addresses, want.addresses);
    EXPECT_EQ(adapter->GatewayList.IpAddress, want.gateway);
    adapter = adapter->Next;
  }
  // After the expected five the chain must end, so an extra adapter, such as the loopback, is
  // caught too.
  EXPECT_EQ(adapter, nullptr);

  // The set-up's own facts, so that the comparison above is not between two empty answers.
  auto named = [&](const std::string& name) {
    auto found = std::find_if(expected.begin(), expected.end(),
                              [&](const ExpectedAdapter& a) { return a.name == name; });
    // A missing name gives an empty record, so the checks on its fields fail with a message
    // instead of dereferencing the end iterator.
    return found == expected.end() ? ExpectedAdapter{} : *found;
  };
  EXPECT_EQ(named("kv0").description, "Left side (uplink)");
  EXPECT_EQ(named("kv0").addresses.size(), 2u);
  EXPECT_EQ(named("kv0").gateway, "10.1.0.1");
  EXPECT_EQ(named("kv0p").addresses[0].first, "0.0.0.0");
  EXPECT_EQ(named("kv1").dhcp, 1u);
  EXPECT_EQ(named("kv1").gateway, "10.2.0.1");
  EXPECT_EQ(named("kv1p").gateway, "10.4.0.1") << "a multipath next hop counts";
  EXPECT_EQ(named("kt0").type, 131u);
  EXPECT_EQ(named("kt0").gateway, "");
}

TEST_F(AdapterKernel, InterfaceMetricIsTheFirstMainDefaultRouteThroughIt) {
  LinuxIpHelper platform;
  struct Case {
    std::string link;
    std::optional<uint32_t> metric;
  };
  // kv1 leaves by two defaults and must report 50, not the multipath route's 500; kv1p has the
  // multipath route alone; kv0p has none and must fail.
  const Case cases[] = {
      {"kv0", 100}, {"kv1", 50}, {"kt0", 400}, {"kv1p", 500}, {"kv0p", std::nullopt}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.link);
    // A value no route has, so the zero expected after a failure proves that the call wrote it.
    uint32_t metric = 12345;
    Status status = GetInterfaceMetric(platform, IfIndex(c.link), metric);
    if (c.metric) {
      EXPECT_EQ(status, kStatusOk);
      EXPECT_EQ(metric, *c.metric);
    } else {
      EXPECT_NE(status, kStatusOk);
      EXPECT_EQ(metric, 0u);
    }
  }
}

TEST_F(AdapterKernel, InterfaceMetricIsReadAfreshEachTime) {
  LinuxIpHelper platform;
  uint32_t metric = 0;
  ASSERT_EQ(GetInterfaceMetric(platform, IfIndex("kv1"), metric), kStatusOk);
  EXPECT_EQ(metric, 50u);
  // Done behind the back of the same platform object: a metric kept from the first call would
  // still read 50 below.
  Ip({"route", "del", "default", "via", "10.2.0.1", "metric", "50"});
  ASSERT_EQ(GetInterfaceMetric(platform, IfIndex("kv1"), metric), kStatusOk);
  EXPECT_EQ(metric, 500u) << "now only the multipath route leaves through kv1";
}

// Both reads stop the main table's dump after its default routes. Thousands of other routes,
// added before and after them, one at 0.0.0.0/8 and one default added last, must not change the
// answers; and the same connection must still read the whole table afterwards.
TEST_F(AdapterKernel, DefaultRouteReadsAmongThousandsOfRoutes) {
  std::string batch = "route add 0.0.0.0/8 via 10.1.0.5 dev kv0 metric 7\n";
  for (int i = 0; i < 4000; ++i) {
    const int spread = (i * 7919) % 4000;  // neither ascending nor descending
    batch += "route add 20." + std::to_string(spread / 250) + "." + std::to_string(spread % 250) +
             ".0/24 via " + (i % 2 == 0 ? "10.1.0.1" : "10.2.0.1") + "\n";
  }
  // Its metric 40 beats the 50 from the set-up, so kv1's answer changes only if this late arrival
  // is seen.
  batch += "route add default via 10.2.0.7 dev kv1 metric 40\n";
  ASSERT_TRUE(IpBatch(batch).Ok());

  LinuxIpHelper platform;
  // The second round starts after a full table read, so the short reads are tried both on a fresh
  // connection and on a used one.
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    uint32_t metric = 0;
    ASSERT_EQ(GetInterfaceMetric(platform, IfIndex("kv1"), metric), kStatusOk);
    EXPECT_EQ(metric, 40u) << "the default route added last is still found";
    ASSERT_EQ(GetInterfaceMetric(platform, IfIndex("kv0"), metric), kStatusOk);
    EXPECT_EQ(metric, 100u) << "0.0.0.0/8 is not a default route";

    PlatformBuffer adapters = ReadAdaptersInfo(platform);
    ASSERT_TRUE(adapters);
    for (const AdapterInfo* adapter = adapters.As<AdapterInfo>(); adapter != nullptr;
         adapter = adapter->Next) {
      EXPECT_EQ(adapter->GatewayList.IpAddress,
                FirstGateway(IpJson({"route", "show", "table", "main", "default"}),
                             adapter->AdapterName));
    }

    // Replies left over from the stopped dumps would be mixed into this read, and the count would
    // differ from ip's.
    PlatformBuffer table = ReadForwardTable(platform);
    ASSERT_TRUE(table);
    EXPECT_EQ(table.As<ForwardTable>()->dwNumEntries, IpRouteRows().size())
        << "a full read on the connection after an abandoned dump";
  }
}

TEST_F(AdapterKernel, UnknownInterfaceIndexHasNoLuid) {
  LinuxIpHelper platform;
  // An index not in use, zero, and one that turns negative if handled as a signed int.
  for (uint32_t index : {9999u, 0u, 0x80000000u}) {
    uint64_t luid = 77;
    EXPECT_NE(platform.ConvertInterfaceIndexToLuid(index, &luid), kStatusOk) << index;
    // A failed conversion must leave the caller's variable as it was.
    EXPECT_EQ(luid, 77u) << index;
  }
  uint64_t luid = 0;
  ASSERT_EQ(platform.ConvertInterfaceIndexToLuid(IfIndex("kv0p"), &luid), kStatusOk);
  // On this platform the LUID is simply the interface index widened to 64 bits.
  EXPECT_EQ(luid, IfIndex("kv0p"));
}

// "name<TAB>bandwidth" per instance, "-" for an absent bandwidth.
std::string SpeedLines() {
  std::string text;
  // Made inside the function because the function is run with the namespace's sysfs in view; a
  // helper made earlier would belong to the other view.
  LinuxIpHelper platform;
  platform.EnumerateLinkSpeeds([&](const LinkSpeedInstance& instance) {
    text += instance.name.value_or("?") + "\t" +
            (instance.currentBandwidth ? std::to_string(*instance.currentBandwidth) : "-") + "\n";
  });
  return text;
}

TEST_F(AdapterKernel, LinkSpeedsFollowTheNamespacesSysfs) {
  // Speeds are set in megabits: 1000 becomes 1,000,000,000 bits per second, which still fits below
  // 2,147,483,647.
  ASSERT_EQ(SetLinkSpeed("kt0", 1000), "");
  // kv2 itself is left down while its peer is up, to get a link whose speed cannot be read.
  IpBatch(
      "link add kv2 type veth peer name kv2p\n"
      "link set kv2p up\n");

  std::string error;
  std::optional<std::string> lines = RunWithNamespaceSysfs(SpeedLines, &error);
  ASSERT_TRUE(lines.has_value()) << error;

  // Witness: the speed files themselves, read by cat in the namespace, links in index order.
  std::string expected;
  for (const nlohmann::json& link : IpJson({"-d", "link", "show"})) {
    std::string name = link["ifname"];
    if (name == "lo") {
      continue;
    }
    CommandResult speed = ns_.Exec({"cat", "/sys/class/net/" + name + "/speed"});
    std::string bandwidth = "-";
    // The kernel refuses to read the speed of a link that is down, so cat fails and the dash
    // stays.
    if (speed.Ok()) {
      long long megabits = std::stoll(speed.out);
      // An unknown speed is reported as -1. A veth's 10000 gives 10,000,000,000, too large for the
      // 32-bit field; the product is computed in long long so that it can be compared without
      // overflowing.
      if (megabits >= 0 && megabits * 1000000 <= INT32_MAX) {
        bandwidth = std::to_string(megabits * 1000000);
      }
    }
    // Instances go by the alias where there is one, so kv0 appears as "Left side (uplink)".
    std::string alias = link.value("ifalias", "");
    expected += (alias.empty() ? name : alias) + "\t" + bandwidth + "\n";
  }
  EXPECT_EQ(*lines, expected);
  EXPECT_NE(lines->find("Left side (uplink)\t-\n"), std::string::npos)
      << "a veth's 10 Gb/s does not fit 32 bits";
  EXPECT_NE(lines->find("kt0\t1000000000\n"), std::string::npos);
  EXPECT_NE(lines->find("kv2\t-\n"), std::string::npos) << "a link that is down has no speed";
}

}  // namespace
}  // namespace korvel::test

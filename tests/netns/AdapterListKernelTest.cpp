// The adapter list and its lookup by gateway built from a real kernel in a private namespace,
// against what ip reports there.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "adapters/AdapterList.h"
#include "platform/linux/LinuxIpHelper.h"
#include "routing/RoutePrimitives.h"
#include "support/NetnsFixture.h"

namespace korvel::test {
using namespace korvel::linux_platform;
namespace {

// The test process sees the host's sysfs, not the namespace's, so the probe is given none: every
// record keeps the link speed 0 it was made with.
constexpr const char* kNoSysfs = "/dev/null/no-sysfs";

// Every field of a record on one line, so that a difference shows which record and field.
std::string RecordLine(const TAdapterData_Tag& record) {
  std::ostringstream line;
  line << record.adapterName << " | " << record.description << " | if " << record.index
       << " | type " << record.adapterType << " | dhcp " << record.dhcpEnabled << " | hw";
  for (uint32_t i = 0; i < record.hwAddressLength; ++i) {
    line << " " << static_cast<int>(record.hwAddress[i]);
  }
  line << " | first " << DottedOf(record.ipAddressValue) << " | " << record.ipAddress << " / "
       << record.ipMask << " | gate " << record.gateway << " | speed " << record.linkSpeed;
  return line.str();
}

std::vector<std::string> RecordLines(const AdapterList& list) {
  std::vector<std::string> lines;
  for (const TAdapterData_Tag& record : list.records) {
    lines.push_back(RecordLine(record));
  }
  return lines;
}

class AdapterListKernel : public NetnsTest {
 protected:
  // Two adapters, the first with two addresses and an alias, each with its own default route;
  // a second default route through the first and one in another table. The veth peers are links
  // without an IPv4 address.
  AdapterListKernel()
      : NetnsTest(VethAdapter("ka0", "10.1.0.2/24") +
                  "addr add 10.1.5.2/16 dev ka0\n"
                  "link set dev ka0 alias \"Uplink (left)\"\n" +
                  VethAdapter("ka1", "10.2.0.2/24") +
                  "route add default via 10.1.0.1 metric 100\n"
                  "route add default via 10.2.0.1 metric 50\n"
                  "route add default via 10.1.0.9 metric 300\n"
                  "route add default via 10.2.0.77 dev ka1 metric 1 table 100\n") {}

  // The records ip's view of the namespace calls for: one per IPv4 address of every link but
  // lo, links in index order, each with its link's first gateway in the main table.
  std::vector<std::string> RecordLinesFromIp() {
    nlohmann::json links = IpJson({"-d", "addr", "show"});
    nlohmann::json defaults = IpJson({"route", "show", "table", "main", "default"});
    std::sort(links.begin(), links.end(), [](const nlohmann::json& a, const nlohmann::json& b) {
      return a["ifindex"].get<uint32_t>() < b["ifindex"].get<uint32_t>();
    });
    std::vector<std::string> lines;
    for (const nlohmann::json& link : links) {
      if (link["link_type"] == "loopback") {
        continue;
      }
      TAdapterData_Tag record;
      record.adapterName = link["ifname"];
      record.description = link.value("ifalias", record.adapterName);
      record.index = link["ifindex"];
      record.adapterType = link["link_type"] == "ether" ? 6 : 1;
      std::istringstream hardware(link.value("address", ""));
      for (std::string part; record.hwAddressLength < 8 && std::getline(hardware, part, ':');) {
        record.hwAddress[record.hwAddressLength++] =
            static_cast<uint8_t>(std::stoul(part, nullptr, 16));
      }
      record.gateway = FirstGateway(defaults, record.adapterName);
      for (const nlohmann::json& address : link["addr_info"]) {
        if (address["family"] != "inet") {
          continue;
        }
        if (record.ipAddressValue == 0) {
          record.ipAddressValue = AddressOf(address["local"]);
        }
        record.ipAddress = address["local"];
        record.ipMask = MaskText(address["prefixlen"]);
        lines.push_back(RecordLine(record));
      }
    }
    return lines;
  }

  static std::string FirstGateway(const nlohmann::json& defaults, const std::string& link) {
    for (const nlohmann::json& route : defaults) {
      if (route.value("dev", "") == link && route.contains("gateway")) {
        return route["gateway"];
      }
    }
    return "";
  }

  // The link that ip's main-table default route through gateway leaves by.
  uint32_t IfIndexOfDefaultVia(const std::string& gateway) {
    for (const nlohmann::json& route : IpJson({"route", "show", "table", "main", "default"})) {
      if (route.value("gateway", "") == gateway) {
        return IfIndex(route["dev"]);
      }
    }
    ADD_FAILURE() << "ip lists no default route via " << gateway;
    return 0;
  }
};

TEST_F(AdapterListKernel, RecordsAgreeWithIp) {
  LinuxIpHelper platform(kNoSysfs);
  AdapterList list(platform);
  ASSERT_EQ(list.BuildAdapterList(), 1);

  EXPECT_EQ(RecordLines(list), RecordLinesFromIp());
  EXPECT_EQ(list.adapterCount, 4) << "ka0, ka0p, ka1, ka1p: the peers count without a record";
  EXPECT_EQ(list.addressCount, 3);

  // The set-up's own facts, so that the comparison above is not between two wrong answers.
  ASSERT_EQ(list.records.size(), 3u);
  const TAdapterData_Tag& second = list.records[1];
  EXPECT_EQ(second.description, "Uplink (left)");
  EXPECT_EQ(second.ipAddress, "10.1.5.2");
  EXPECT_EQ(second.ipMask, "255.255.0.0");
  EXPECT_EQ(DottedOf(second.ipAddressValue), "10.1.0.2") << "the adapter's first address";
  EXPECT_EQ(second.gateway, "10.1.0.1") << "the first of ka0's two default routes";
  EXPECT_EQ(list.records[2].gateway, "10.2.0.1") << "another table's default route is not one";
}

TEST_F(AdapterListKernel, LookupByGatewayAgreesWithIpsDefaultRoutes) {
  LinuxIpHelper platform(kNoSysfs);
  AdapterList list(platform);
  const uint32_t untouched = 4242;
  struct Case {
    std::string gateway;
    bool found;
    std::string why;
  };
  const Case cases[] = {
      {"10.1.0.1", true, "ka0's first gateway"},
      {"10.2.0.1", true, "ka1's gateway"},
      {"10.1.0.9", false, "a second gateway of an adapter is not kept"},
      {"10.2.0.77", false, "a default route of another table"},
      {"10.1.0.1 ", false, "a trailing blank"},
      {"", false, "the empty text, though the veth peers have no gateway"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    uint32_t index = untouched;
    ASSERT_EQ(list.FindAdapterIndexByGateway(c.gateway, index), c.found);
    EXPECT_EQ(index, c.found ? IfIndexOfDefaultVia(c.gateway) : untouched);
  }
  EXPECT_EQ(list.adapterCount, 4) << "the first lookup built the list";
}

TEST_F(AdapterListKernel, LookupSeesTheAdaptersOfTheLastBuild) {
  LinuxIpHelper platform(kNoSysfs);
  AdapterList list(platform);
  ASSERT_EQ(list.BuildAdapterList(), 1);
  IpBatch(
      "link add ka2 type veth peer name ka2p\n"
      "link set ka2 up\n"
      "link set ka2p up\n"
      "addr add 10.3.0.2/24 dev ka2\n"
      "route add default via 10.3.0.1 metric 70\n");

  uint32_t index = 0;
  EXPECT_FALSE(list.FindAdapterIndexByGateway("10.3.0.1", index))
      << "a list that holds adapters is not built again by the lookup";
  ASSERT_EQ(list.BuildAdapterList(), 1);
  ASSERT_TRUE(list.FindAdapterIndexByGateway("10.3.0.1", index));
  EXPECT_EQ(index, IfIndex("ka2"));
}

TEST_F(AdapterListKernel, InterfaceMetricOfALinkThatIsGoneFails) {
  LinuxIpHelper platform(kNoSysfs);
  AdapterList list(platform);
  ASSERT_EQ(list.BuildAdapterList(), 1);
  const uint32_t ka1 = list.records.back().index;
  uint32_t metric = 7;
  ASSERT_EQ(GetInterfaceMetric(platform, ka1, metric), kStatusOk);
  EXPECT_EQ(metric, 50u);

  // The list still names the link after it is deleted, as the dialog's list would.
  Ip({"link", "del", "ka1"});
  metric = 7;
  EXPECT_NE(GetInterfaceMetric(platform, ka1, metric), kStatusOk);
  EXPECT_EQ(metric, 0u);
}

}  // namespace
}  // namespace korvel::test

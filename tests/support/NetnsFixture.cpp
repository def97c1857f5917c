/*
 * Gives each test a network namespace of its own and helpers to fill and inspect it with ip. SetUp
 * creates the namespace and applies the topology_ batch before the test body; TearDown destroys
 * it. The helpers that run ip report a failed command as a non-fatal test failure and still
 * return, so the test goes on.
 */
#include "support/NetnsFixture.h"

#include <linux/ethtool.h>
#include <linux/sockios.h>
#include <net/if.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace korvel::test {

void NetnsTest::SetUp() {
  std::string error = ns_.Create();
  if (!error.empty()) {
    // GTEST_FAIL returns from here, and googletest still calls TearDown after a failed SetUp, so
    // Destroy runs twice on this path and has to allow it.
    ns_.Destroy();
    GTEST_FAIL() << "no private network namespace for this kernel test: " << error;
  }
  if (!topology_.empty()) {
    CommandResult made = ns_.IpBatch(topology_);
    if (!made.Ok()) {
      GTEST_FAIL() << "the test's topology: "
                   << made.Describe({"ip", "-n", ns_.Name(), "-batch", "-"});
    }
  }
}

void NetnsTest::TearDown() {
  ns_.Destroy();
}

CommandResult NetnsTest::Ip(const std::vector<std::string>& args) {
  CommandResult result = ns_.Ip(args);
  if (!result.Ok()) {
    std::vector<std::string> argv = {"ip", "-n", ns_.Name()};
    argv.insert(argv.end(), args.begin(), args.end());
    ADD_FAILURE() << result.Describe(argv);
  }
  return result;
}

// Failure gives a null value, so callers check for an array before they index. Parse exceptions
// are off: bad text comes back as a discarded value.
nlohmann::json NetnsTest::IpJson(const std::vector<std::string>& args) {
  std::vector<std::string> jsonArgs = {"-j"};
  jsonArgs.insert(jsonArgs.end(), args.begin(), args.end());
  CommandResult result = Ip(jsonArgs);
  if (!result.Ok()) {
    return nullptr;
  }
  nlohmann::json parsed = nlohmann::json::parse(result.out, nullptr, false);
  if (parsed.is_discarded()) {
    ADD_FAILURE() << "ip gave no JSON: " << result.out;
    return nullptr;
  }
  return parsed;
}

CommandResult NetnsTest::IpBatch(const std::string& commands) {
  CommandResult result = ns_.IpBatch(commands);
  if (!result.Ok()) {
    ADD_FAILURE() << result.Describe({"ip", "-n", ns_.Name(), "-batch", "-"});
  }
  return result;
}

void NetnsTest::AddAdapter(const std::string& link, const std::string& cidr) {
  IpBatch(VethAdapter(link, cidr));
}

// Linux interface names hold at most 15 characters and the peer adds a "p", so link may have 14.
// Both ends are set up because a veth has carrier only then.
std::string NetnsTest::VethAdapter(const std::string& link, const std::string& cidr) {
  const std::string peer = link + "p";
  return "link add " + link + " type veth peer name " + peer + "\n" +  //
         "link set " + link + " up\n" +                                //
         "link set " + peer + " up\n" +                                //
         "addr add " + cidr + " dev " + link + "\n";
}

// 0 is never a valid interface index, so it marks failure.
uint32_t NetnsTest::IfIndex(const std::string& link) {
  nlohmann::json links = IpJson({"link", "show", "dev", link});
  if (!links.is_array() || links.empty() || !links[0].contains("ifindex")) {
    ADD_FAILURE() << "no link " << link;
    return 0;
  }
  return links[0]["ifindex"].get<uint32_t>();
}

std::vector<WitnessRow> NetnsTest::IpRouteRows() {
  std::map<std::string, uint32_t> indexes = IfIndexesFromIpLinks(IpJson({"link", "show"}));
  std::string error;
  std::vector<WitnessRow> rows =
      RowsFromIpRoutes(IpJson({"-4", "-d", "route", "show", "table", "all"}), indexes, &error);
  if (!error.empty()) {
    ADD_FAILURE() << error;
  }
  return rows;
}

std::string NetnsTest::SetLinkSpeed(const std::string& link, uint32_t megabits) {
  // The ioctls act on the network namespace in which this socket is made, so the calling thread
  // must already be in the link's.
  int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  if (fd < 0) {
    return std::string("socket: ") + std::strerror(errno);
  }
  ethtool_cmd settings{};
  ifreq request{};
  std::strncpy(request.ifr_name, link.c_str(), IFNAMSIZ - 1);
  request.ifr_data = reinterpret_cast<char*>(&settings);
  // ETHTOOL_SSET sends the whole structure, so the current settings are read first and only the
  // speed changes.
  settings.cmd = ETHTOOL_GSET;
  std::string error;
  if (ioctl(fd, SIOCETHTOOL, &request) != 0) {
    error = std::string("ETHTOOL_GSET: ") + std::strerror(errno);
  } else {
    settings.cmd = ETHTOOL_SSET;
    ethtool_cmd_speed_set(&settings, megabits);
    if (ioctl(fd, SIOCETHTOOL, &request) != 0) {
      error = std::string("ETHTOOL_SSET: ") + std::strerror(errno);
    }
  }
  close(fd);
  return error;
}

// Describes a static route through a gateway in the main table: type 4, protocol 3, table 254. The
// link must already exist, as its index is looked up here.
WitnessRow NetnsTest::ClassARow(const std::string& destination, const std::string& gateway,
                                const std::string& link, uint32_t metric) {
  WitnessRow row;
  row.destination = AddressOf(destination);
  row.mask = AddressOf("255.0.0.0");
  row.gateway = AddressOf(gateway);
  row.ifIndex = IfIndex(link);
  row.metric = metric;
  row.type = 4;
  row.protocol = 3;
  row.table = 254;
  return row;
}

}  // namespace korvel::test

#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <utility>
#include <vector>

#include "support/IpRouteRows.h"
#include "support/NetworkNamespace.h"

namespace korvel::test {

// A test that runs in a private network namespace of its own, with lo up. The test thread is in
// the namespace from SetUp to TearDown, so the platform layer under test sees only what the test
// made there. A test that cannot get a namespace fails, saying why.
class NetnsTest : public ::testing::Test {
 protected:
  NetnsTest() = default;
  // A fixture whose tests start from the same links, addresses and routes states them as one
  // `ip -batch` script, so that the topology reads at a glance; SetUp runs it in the new
  // namespace, and a script ip refuses fails the test before it starts.
  explicit NetnsTest(std::string topology) : topology_(std::move(topology)) {}

  void SetUp() override;
  void TearDown() override;

  // `ip -n <ns> args...`; a failure is reported as a test failure with ip's message.
  CommandResult Ip(const std::vector<std::string>& args);

  // `ip -n <ns> -j args...` parsed; null (and a test failure) when ip fails or says no JSON.
  nlohmann::json IpJson(const std::vector<std::string>& args);

  // `ip -n <ns> -batch -`, reported like Ip().
  CommandResult IpBatch(const std::string& commands);

  // A veth pair (link and link + "p", both up) whose first end holds the address.
  void AddAdapter(const std::string& link, const std::string& cidr);

  // The ip -batch lines that AddAdapter runs, for a fixture's topology.
  static std::string VethAdapter(const std::string& link, const std::string& cidr);

  uint32_t IfIndex(const std::string& link);

  // A class-A route (mask 255.0.0.0) through gateway on link as ip lists the routes Korvel makes:
  // unicast through a gateway (type 4), protocol static (3), main table.
  WitnessRow ClassARow(const std::string& destination, const std::string& gateway,
                       const std::string& link, uint32_t metric);

  // Every IPv4 route of every table as ip reports it (`ip -4 -d -j route show table all`), one
  // row per next hop, in ip's order.
  std::vector<WitnessRow> IpRouteRows();

  // Sets a link's speed in Mb/s through the ethtool interface (tun/tap links accept it); answers
  // an empty text on success, else what went wrong.
  std::string SetLinkSpeed(const std::string& link, uint32_t megabits);

  NetworkNamespace ns_;

 private:
  std::string topology_;
};

}  // namespace korvel::test

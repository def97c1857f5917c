#include "support/NetnsFixture.h"

namespace korvel::test {

void NetnsTest::SetUp() {
  std::string error = ns_.Create();
  if (!error.empty()) {
    ns_.Destroy();
    GTEST_FAIL() << "no private network namespace for this kernel test: " << error;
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

void NetnsTest::AddVethPair(const std::string& end, const std::string& peer) {
  Ip({"link", "add", end, "type", "veth", "peer", "name", peer});
  Ip({"link", "set", end, "up"});
  Ip({"link", "set", peer, "up"});
}

void NetnsTest::AddAddress(const std::string& link, const std::string& cidr,
                           const std::vector<std::string>& options) {
  std::vector<std::string> args = {"addr", "add", cidr, "dev", link};
  args.insert(args.end(), options.begin(), options.end());
  Ip(args);
}

void NetnsTest::AddAdapter(const std::string& link, const std::string& cidr) {
  AddVethPair(link, link + "p");
  AddAddress(link, cidr);
}

uint32_t NetnsTest::IfIndex(const std::string& link) {
  nlohmann::json links = IpJson({"link", "show", "dev", link});
  if (!links.is_array() || links.empty() || !links[0].contains("ifindex")) {
    ADD_FAILURE() << "no link " << link;
    return 0;
  }
  return links[0]["ifindex"].get<uint32_t>();
}

}  // namespace korvel::test

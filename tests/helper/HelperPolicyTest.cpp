// What the route helper lets reach the platform: only what the dialog itself asks for. Each
// request here is well formed (the reader takes it) yet wider than any the dialog makes; the
// session refuses it with the access-denied status and the platform hears nothing. The dialog's
// own requests, "Remove"'s wider deletes included, still pass.
#include <gtest/gtest.h>
#include <linux/rtnetlink.h>

#include <ostream>
#include <string>

#include "handler/RouteHandlerTable.h"
#include "helper/HelperRequests.h"
#include "platform/linux/route/RouteRowMapping.h"
#include "programs/linux/HelperPolicy.h"
#include "programs/linux/RouteHelperSession.h"
#include "support/PlatformFixtures.h"

namespace korvel::test {
namespace {

using route_helper::EncodeRequest;
using route_helper::kErrorAccessDenied;
using route_helper::PolicyAllows;
using route_helper::Request;

struct PolicyCase {
  const char* name;
  Request request;
};

void PrintTo(const PolicyCase& c, std::ostream* out) {
  *out << c.name;
}

Request CreateTo(uint32_t destination, uint32_t mask, bool temporary = false) {
  return WithRow(CreateRequest(temporary), [&](ForwardRow& row) {
    row.dwForwardDest = destination;
    row.dwForwardMask = mask;
  });
}

// A listed main-table route that "Remove" would not be asked to delete, or that is not the
// dialog's kind, as the Linux table lists it.
Request DeleteOf(uint32_t destination, uint8_t prefixLength, uint8_t protocol = RTPROT_STATIC) {
  Request request = WithKey(DeleteRequest(), [&](auto& key) {
    key.prefixLength = prefixLength;
    key.protocol = protocol;
  });
  request.row.dwForwardDest = destination;
  request.row.dwForwardMask = linux_platform::MaskFromPrefixLength(prefixLength);
  request.row.dwForwardProto = linux_platform::ForwardProtoOf(protocol);
  return request;
}

// An adopted route is remembered as made here, and counts against the cap.
TEST(AdoptedRoute, IsRememberedAsTemporaryUpToTheCap) {
  RecordingIpHelper platform;
  route_helper::RouteHelperSession session(platform);
  Request adopt = AdoptRequest();
  for (size_t held = 0; held < route_helper::kMostTemporaryRoutes; ++held) {
    adopt.row.dwForwardDest = Ipv4(static_cast<uint8_t>(1 + held % 126), 0, 0, 0);
    ASSERT_EQ(session.Serve(EncodeRequest(adopt)), kStatusOk);
  }
  EXPECT_EQ(session.temporaryRoutes().routes().front().dwForwardDest, Ipv4(1, 0, 0, 0));
  EXPECT_EQ(session.Serve(EncodeRequest(adopt)), kErrorAccessDenied);
  EXPECT_TRUE(platform.createRequests.empty());
}

Request AsForget(Request request) {
  request.kind = route_helper::RequestKind::kForget;
  return request;
}

const uint32_t kClassA = Ipv4(255, 0, 0, 0);

std::vector<PolicyCase> RefusedCases() {
  return {
      {"DefaultRouteCreate", CreateTo(0, 0)},
      {"HostRouteCreate", CreateTo(Ipv4(8, 8, 8, 8), Ipv4(255, 255, 255, 255))},
      {"MulticastSlash4Create", CreateTo(Ipv4(224, 0, 0, 0), Ipv4(240, 0, 0, 0))},
      {"Slash16Create", CreateTo(Ipv4(12, 0, 0, 0), Ipv4(255, 255, 0, 0))},
      {"LoopbackCreate", CreateTo(Ipv4(127, 0, 0, 0), kClassA)},
      {"DirectTypeCreate",
       WithRow(CreateRequest(), [](ForwardRow& row) { row.dwForwardType = kForwardTypeDirect; })},
      {"OtherProtocolCreate",
       WithRow(CreateRequest(), [](ForwardRow& row) { row.dwForwardProto = kForwardProtoBgp; })},
      {"NoInterfaceCreate",
       WithRow(CreateRequest(), [](ForwardRow& row) { row.dwForwardIfIndex = 0; })},
      {"BroadcastGatewayCreate",
       WithRow(CreateRequest(), [](ForwardRow& row) { row.dwForwardNextHop = 0xFFFFFFFF; })},
      {"LoopbackGatewayCreate",
       WithRow(CreateRequest(),
               [](ForwardRow& row) { row.dwForwardNextHop = Ipv4(127, 0, 0, 1); })},
      {"MulticastGatewayCreate",
       WithRow(CreateRequest(),
               [](ForwardRow& row) { row.dwForwardNextHop = Ipv4(224, 0, 0, 1); })},
      {"TemporaryCreateNotTheHandlersMetric",
       WithRow(CreateRequest(true), [](ForwardRow& row) { row.dwForwardMetric1 = 0xFFFFFFFF; })},
      {"OtherTableDelete", WithKey(DeleteRequest(), [](auto& key) { key.table = 100; })},
      {"LocalTableDelete", WithKey(DeleteRequest(), [](auto& key) { key.table = RT_TABLE_LOCAL; })},
      {"ConnectedRouteDelete", DeleteOf(Ipv4(10, 1, 0, 0), 24, RTPROT_KERNEL)},
      {"HostRouteDelete", DeleteOf(Ipv4(8, 8, 8, 8), 32)},
      {"OtherTableForget", WithKey(ForgetRequest(), [](auto& key) { key.table = 100; })},
      {"ForgetOfAnotherMakersRoute",
       WithKey(ForgetRequest(), [](auto& key) { key.protocol = RTPROT_BOOT; })},
      {"ForgetOfAHostRoute", AsForget(DeleteOf(Ipv4(8, 8, 8, 8), 32))},
      {"AdoptOfAnotherMakersRoute",
       WithKey(AdoptRequest(), [](auto& key) { key.protocol = RTPROT_BOOT; })},
      {"AdoptOfAnOtherTablesRoute", WithKey(AdoptRequest(), [](auto& key) { key.table = 100; })},
  };
}

class PolicyRefuses : public ::testing::TestWithParam<PolicyCase> {};

TEST_P(PolicyRefuses, AWellFormedRequestWiderThanTheDialogsAndNothingReachesThePlatform) {
  const route_helper::RequestRecord record = EncodeRequest(GetParam().request);
  ASSERT_TRUE(route_helper::ReadRequest(record).has_value()) << "the reader refuses it already";
  EXPECT_FALSE(PolicyAllows(GetParam().request));

  RecordingIpHelper platform;
  route_helper::RouteHelperSession session(platform);
  EXPECT_EQ(session.Serve(record), kErrorAccessDenied);
  session.End();
  EXPECT_TRUE(platform.createRequests.empty());
  EXPECT_TRUE(platform.deleteRequests.empty());
  EXPECT_TRUE(session.temporaryRoutes().routes().empty());
}

INSTANTIATE_TEST_SUITE_P(Table, PolicyRefuses, ::testing::ValuesIn(RefusedCases()),
                         [](const auto& info) { return std::string(info.param.name); });

std::vector<PolicyCase> AllowedCases() {
  return {
      {"HandlersCreate", CreateRequest(true)},
      // "Add Route" takes its interface's metric, whatever it is.
      {"AddRouteWithTheInterfacesMetric",
       WithRow(CreateRequest(false), [](ForwardRow& row) { row.dwForwardMetric1 = 0xFFFFFFFF; })},
      {"OnLinkCreate", WithRow(CreateRequest(), [](ForwardRow& row) { row.dwForwardNextHop = 0; })},
      {"NetworkZeroCreate", CreateTo(0, kClassA)},
      {"HandlersRouteDelete", DeleteRequest()},
      // "Remove" deletes the first route to N.0.0.0 whatever its mask, maker or type: CAI 0 may
      // name the default route.
      {"RemoveOfASlash16", DeleteOf(Ipv4(12, 0, 0, 0), 16, RTPROT_BOOT)},
      {"RemoveOfAConnectedClassA", DeleteOf(Ipv4(10, 0, 0, 0), 24, RTPROT_KERNEL)},
      {"RemoveOfTheDefaultRoute", DeleteOf(0, 0, RTPROT_DHCP)},
      {"Forget", ForgetRequest()},
      {"Adopt", AdoptRequest()},
      {"Goodbye", GoodbyeRequest()},
  };
}

class PolicyAllowsTheDialogs : public ::testing::TestWithParam<PolicyCase> {};

TEST_P(PolicyAllowsTheDialogs, OwnRequests) {
  EXPECT_TRUE(PolicyAllows(GetParam().request));
}

INSTANTIATE_TEST_SUITE_P(Table, PolicyAllowsTheDialogs, ::testing::ValuesIn(AllowedCases()),
                         [](const auto& info) { return std::string(info.param.name); });

// The handler's routes are keyed by class-A number: the helper answers for as many at once and
// refuses the next one before the platform hears of it. "Add Route"'s lasting routes are not
// counted.
TEST(TemporaryRouteCap, RefusesPastWhatTheHandlerCanMake) {
  RecordingIpHelper platform;
  route_helper::RouteHelperSession session(platform);
  Request request = CreateRequest(true);
  for (size_t made = 0; made < route_helper::kMostTemporaryRoutes; ++made) {
    request.row.dwForwardDest = Ipv4(static_cast<uint8_t>(1 + made % 126), 0, 0, 0);
    request.row.dwForwardNextHop = Ipv4(10, 1, static_cast<uint8_t>(made / 126), 1);
    ASSERT_EQ(session.Serve(EncodeRequest(request)), kStatusOk) << made;
  }
  const size_t creates = platform.createRequests.size();
  request.row.dwForwardDest = Ipv4(126, 0, 0, 0);
  EXPECT_EQ(session.Serve(EncodeRequest(request)), kErrorAccessDenied);
  EXPECT_EQ(platform.createRequests.size(), creates);
  EXPECT_EQ(session.temporaryRoutes().routes().size(), route_helper::kMostTemporaryRoutes);
  request.temporary = false;
  EXPECT_EQ(session.Serve(EncodeRequest(request)), kStatusOk);
  EXPECT_EQ(platform.createRequests.size(), creates + 1);
}

// The clean-up after a dialog that went without its goodbye reads the table once, however many
// routes it deletes.
TEST(TemporaryRouteCleanUp, DeletesEveryRouteAfterOneTableRead) {
  RecordingIpHelper platform;
  route_helper::RouteHelperSession session(platform);
  Request request = CreateRequest(true);
  for (uint8_t network = 1; network <= 100; ++network) {
    request.row.dwForwardDest = Ipv4(network, 0, 0, 0);
    ASSERT_EQ(session.Serve(EncodeRequest(request)), kStatusOk);
  }
  platform.calls.clear();
  session.End();
  EXPECT_EQ(platform.deleteRequests.size(), 100u);
  EXPECT_TRUE(platform.rows.empty());
  EXPECT_EQ(platform.calls[InMemoryIpHelper::Call::kGetIpForwardTableFill], 1);
}

}  // namespace
}  // namespace korvel::test

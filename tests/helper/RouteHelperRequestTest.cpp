// The route helper's reader of request records, and what its session does with them: a record
// that is not exactly what the dialog sends is refused, and nothing of it reaches the platform.
#include <gtest/gtest.h>
#include <linux/rtnetlink.h>
#include <sys/socket.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "helper/HelperRequests.h"
#include "programs/linux/RouteHelperSession.h"
#include "support/PlatformFixtures.h"

namespace korvel::test {
namespace {

using route_helper::EncodeRequest;
using route_helper::kRequestBytes;
using route_helper::ReadRequest;
using route_helper::Request;
using route_helper::RequestKind;
using route_helper::RequestRecord;

// Little-endian writes into a record, at the offsets RouteHelperProtocol.h lays out.
void Put32(RequestRecord& record, size_t at, uint32_t value) {
  // The low byte goes first whatever the host's byte order: 4096 at offset 8 becomes 00 10 00 00.
  for (size_t i = 0; i < 4; ++i) {
    record[at + i] = static_cast<uint8_t>(value >> (8 * i));
  }
}
// The caller must leave room for two bytes from the offset on; a kind of 9 at offset 6 becomes 09
// 00.
void Put16(RequestRecord& record, size_t at, uint16_t value) {
  record[at] = static_cast<uint8_t>(value);
  record[at + 1] = static_cast<uint8_t>(value >> 8);
}

// The route row starts after 20 bytes of header, whose parts the cases below overwrite at offsets
// 0, 4, 6, 8, 12, 14, 15 and 16.
constexpr size_t kRowAt = 20;
constexpr size_t FieldAt(size_t field) {
  // Row fields are four bytes wide and counted from zero, so field 7 lies at 20 + 28 = 48.
  return kRowAt + 4 * field;
}
// The key follows the row's 14 fields, at 20 + 56 = 76; the case that dirties the key's tail
// therefore writes byte 106.
constexpr size_t kKeyAt = kRowAt + 14 * 4;

// A case can go wrong in two places: in the request, before it is encoded, or in the encoded
// bytes, for values that are simpler to plant there.
struct RefusedCase {
  const char* name;
  Request request;
  std::function<void(RequestRecord&)> spoil;  // applied to the encoded record; may do nothing
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name in failure
// messages instead of a dump of the struct's bytes.
void PrintTo(const RefusedCase& c, std::ostream* out) {
  *out << c.name;
}

// For cases whose fault is already in the request. The test calls spoil without checking it, and
// an empty std::function would throw there, so a case needs this instead of a null.
const auto kAsIs = [](RequestRecord&) {};

// A case starts from a request that the accepted table below shows to be readable and changes one
// thing, so a refusal can be put down to that change. Keep this when adding cases: a second fault
// would hide whether the first is still caught.
std::vector<RefusedCase> RefusedCases() {
  // Several rows are plausible by themselves and fail only against another part of the record.
  // TypeDisagrees makes the key a blackhole while the row still describes an ordinary route;
  // MetricWithoutPriority clears the key's priority mark while the row keeps its metric.
  // DeleteBlackhole below changes both sides together and is accepted. UnknownFlag sends 0x03, so
  // a reader that looked at the lowest bit alone would let it through.
  return {
      {"WrongMark", CreateRequest(), [](RequestRecord& r) { Put32(r, 0, 0x12345678); }},
      {"OtherVersion", CreateRequest(), [](RequestRecord& r) { Put16(r, 4, 2); }},
      {"UnknownKind", CreateRequest(), [](RequestRecord& r) { Put16(r, 6, 9); }},
      {"KindZero", CreateRequest(), [](RequestRecord& r) { Put16(r, 6, 0); }},
      {"OversizedLength", CreateRequest(), [](RequestRecord& r) { Put32(r, 8, 4096); }},
      {"ShortLength", CreateRequest(), [](RequestRecord& r) { Put32(r, 8, 16); }},
      {"Ipv6Family", CreateRequest(), [](RequestRecord& r) { Put16(r, 12, AF_INET6); }},
      {"NoFamily", DeleteRequest(), [](RequestRecord& r) { Put16(r, 12, 0); }},
      {"UnknownFlag", CreateRequest(), [](RequestRecord& r) { r[14] = 0x03; }},
      {"TemporaryDelete", DeleteRequest(), [](RequestRecord& r) { r[14] = 0x01; }},
      {"ReservedByteSet", CreateRequest(), [](RequestRecord& r) { r[15] = 1; }},
      {"LocalTableCreate", CreateRequest(), [](RequestRecord& r) { Put32(r, 16, RT_TABLE_LOCAL); }},
      {"OtherTableCreate", CreateRequest(), [](RequestRecord& r) { Put32(r, 16, 100); }},
      {"TrailerSet", DeleteRequest(), [](RequestRecord& r) { r[kRequestBytes - 1] = 1; }},
      // Creates: a network, as the route primitives build it (the kind of route: HelperPolicy).
      {"MaskWithHoles",
       WithRow(CreateRequest(), [](ForwardRow& row) { row.dwForwardMask = Ipv4(255, 0, 255, 0); }),
       kAsIs},
      {"HostBitsOutsideMask",
       WithRow(CreateRequest(), [](ForwardRow& row) { row.dwForwardDest = Ipv4(12, 0, 0, 1); }),
       kAsIs},
      {"PolicySet", WithRow(CreateRequest(), [](ForwardRow& row) { row.dwForwardPolicy = 1; }),
       kAsIs},
      {"Metric2Used", WithRow(CreateRequest(), [](ForwardRow& row) { row.dwForwardMetric2 = 5; }),
       kAsIs},
      {"CreateWithKey",
       WithRow(CreateRequest(), [](ForwardRow& row) { row.key = ListedRow().key; }), kAsIs},
      // Deletes and forgets: a row exactly as the Linux table lists it.
      {"UnreadRowDelete", WithRow(DeleteRequest(), [](ForwardRow& row) { row.key = RouteKey{}; }),
       kAsIs},
      {"KeyTailNotZero", DeleteRequest(), [](RequestRecord& r) { r[kKeyAt + 30] = 7; }},
      {"PrefixBeyond32", WithKey(DeleteRequest(), [](auto& key) { key.prefixLength = 33; }), kAsIs},
      {"MaskDisagreesWithKey", WithKey(DeleteRequest(), [](auto& key) { key.prefixLength = 16; }),
       kAsIs},
      {"RouteTypeZero", WithKey(DeleteRequest(), [](auto& key) { key.type = RTN_UNSPEC; }), kAsIs},
      {"RouteTypeUnknown", WithKey(DeleteRequest(), [](auto& key) { key.type = 200; }), kAsIs},
      {"NoHops", WithKey(DeleteRequest(), [](auto& key) { key.nextHopCount = 0; }), kAsIs},
      {"ProtocolDisagrees", WithKey(DeleteRequest(), [](auto& key) { key.protocol = RTPROT_BGP; }),
       kAsIs},
      {"TypeDisagrees", WithKey(DeleteRequest(), [](auto& key) { key.type = RTN_BLACKHOLE; }),
       kAsIs},
      {"MetricWithoutPriority",
       WithKey(DeleteRequest(), [](auto& key) { key.hasPriority = false; }), kAsIs},
      {"AgeSetDelete", DeleteRequest(), [](RequestRecord& r) { Put32(r, FieldAt(7), 60); }},
      {"GoodbyeWithRow",
       WithRow(GoodbyeRequest(), [](ForwardRow& row) { row.dwForwardDest = Ipv4(12, 0, 0, 0); }),
       kAsIs},
      {"TemporaryGoodbye", GoodbyeRequest(), [](RequestRecord& r) { r[14] = 0x01; }},
  };
}

class RefusedRequest : public ::testing::TestWithParam<RefusedCase> {};

// The reader is asked first and the session second, with the same bytes, so a session that
// bypassed the reader's checks would fail here even though the reader refuses.
TEST_P(RefusedRequest, IsNotReadAndReachesNothing) {
  RequestRecord record = EncodeRequest(GetParam().request);
  GetParam().spoil(record);
  EXPECT_FALSE(ReadRequest(record).has_value());

  // Declared before the session, so it is destroyed after it.
  RecordingIpHelper platform;
  route_helper::RouteHelperSession session(platform);
  EXPECT_EQ(session.Serve(record), kErrorInvalidParameter);
  // Ending comes before the checks on purpose: had the session remembered a refused temporary
  // route, its clean-up would ask for a delete, and deleteRequests would show it.
  session.End();
  EXPECT_TRUE(platform.createRequests.empty());
  EXPECT_TRUE(platform.deleteRequests.empty());
  // A malformed goodbye must not count as one, because a goodbye makes the session leave its
  // temporary routes in place.
  EXPECT_FALSE(session.saidGoodbye());
}

// The last argument names each test after its case. GoogleTest requires these names to be unique
// and made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Table, RefusedRequest, ::testing::ValuesIn(RefusedCases()),
                         [](const auto& info) { return std::string(info.param.name); });

// Records of any other size are refused whole: short, long, empty.
TEST(RequestRecordSize, OnlyTheFixedSizeIsRead) {
  // The record is valid at its own size, so the refusals below come from the size alone.
  const RequestRecord record = EncodeRequest(CreateRequest());
  // Copied into a vector so that it can grow. The extra byte is zero, which shows that even
  // harmless-looking padding is not ignored.
  std::vector<uint8_t> longer(record.begin(), record.end());
  longer.push_back(0);
  EXPECT_FALSE(ReadRequest(longer).has_value());
  EXPECT_FALSE(ReadRequest(std::span(record).first(kRequestBytes - 1)).has_value());
  EXPECT_FALSE(ReadRequest({}).has_value());
  RecordingIpHelper platform;
  route_helper::RouteHelperSession session(platform);
  // The session gets the long record too, to show that it does not cut it down to the fixed size
  // and serve the rest.
  EXPECT_EQ(session.Serve(longer), kErrorInvalidParameter);
  EXPECT_TRUE(platform.createRequests.empty());
}

struct AcceptedCase {
  const char* name;
  Request request;
};

void PrintTo(const AcceptedCase& c, std::ostream* out) {
  *out << c.name;
}

class AcceptedRequest : public ::testing::TestWithParam<AcceptedCase> {};

// Encoding followed by reading must give back the same request; a field lost or moved on either
// side shows up as a difference.
TEST_P(AcceptedRequest, ReadsBackAsSent) {
  const std::optional<Request> read = ReadRequest(EncodeRequest(GetParam().request));
  // The lines below dereference the optional, so the test has to stop here if nothing was read.
  ASSERT_TRUE(read.has_value());
  EXPECT_EQ(read->kind, GetParam().request.kind);
  EXPECT_EQ(read->temporary, GetParam().request.temporary);
  EXPECT_EQ(read->row, GetParam().request.row);
}

// Many of these are neighbours of refused cases and mark where the refusals stop: three hops pass
// where none fail, and a nexthop object's id is allowed in the key.
INSTANTIATE_TEST_SUITE_P(
    Table, AcceptedRequest,
    ::testing::Values(
        AcceptedCase{"TemporaryCreate", CreateRequest(true)},
        AcceptedCase{"LastingCreate", CreateRequest(false)},
        AcceptedCase{"CreateWithoutMetric",
                     WithRow(CreateRequest(), [](ForwardRow& row) { row.dwForwardMetric1 = 0; })},
        AcceptedCase{"DefaultRouteCreate", WithRow(CreateRequest(),
                                                   [](ForwardRow& row) {
                                                     // Destination and mask are both zero. The mask has
                                                     // no holes and the address no bits outside it, so
                                                     // the network checks must let the default route
                                                     // through.
                                                     row.dwForwardDest = 0;
                                                     row.dwForwardMask = 0;
                                                   })},
        AcceptedCase{"Delete", DeleteRequest()},
        AcceptedCase{"DeleteOneHopOfThree",
                     WithKey(DeleteRequest(), [](auto& key) { key.nextHopCount = 3; })},
        AcceptedCase{"DeleteThroughNexthopObject",
                     WithKey(DeleteRequest(), [](auto& key) { key.nexthopId = 41; })},
        AcceptedCase{"DeleteBlackhole", WithRow(WithKey(DeleteRequest(),
                                                        [](auto& key) {
                                                          // Key and row have to change together: the key turns
                                                          // into a blackhole without a priority, and the row
                                                          // below loses its next hop, interface and metric to
                                                          // match.
                                                          key.type = RTN_BLACKHOLE;
                                                          key.hasPriority = false;
                                                        }),
                                                [](ForwardRow& row) {
                                                  row.dwForwardType = kForwardTypeInvalid;
                                                  row.dwForwardNextHop = 0;
                                                  row.dwForwardIfIndex = 0;
                                                  row.dwForwardMetric1 = 0;
                                                })},
        AcceptedCase{"Forget", ForgetRequest()}, AcceptedCase{"Goodbye", GoodbyeRequest()}),
    [](const auto& info) { return std::string(info.param.name); });

// The session over the in-memory platform: each accepted request is one call, with the row read.
TEST(RouteHelperSession, CarriesOutEachAcceptedRequestOnce) {
  RecordingIpHelper platform;
  route_helper::RouteHelperSession session(platform);
  // A lasting route, so the session has nothing to remember for its end, as the empty
  // temporaryRoutes below confirms.
  EXPECT_EQ(session.Serve(EncodeRequest(CreateRequest(false))), kStatusOk);
  ASSERT_EQ(platform.createRequests.size(), 1u);
  EXPECT_EQ(platform.createRequests[0], HandlerRowToCreate());
  EXPECT_TRUE(session.temporaryRoutes().routes().empty());

  // The platform's failure is passed back as the answer, and the attempt is still recorded, with
  // the listed row unchanged.
  EXPECT_NE(session.Serve(EncodeRequest(DeleteRequest())), kStatusOk);  // not in memory
  ASSERT_EQ(platform.deleteRequests.size(), 1u);
  EXPECT_EQ(platform.deleteRequests[0], ListedRow());

  // Forgetting succeeds without touching the platform: the count of deletes stays at the one from
  // the step before.
  EXPECT_EQ(session.Serve(EncodeRequest(ForgetRequest())), kStatusOk);
  EXPECT_EQ(platform.deleteRequests.size(), 1u);
  // The goodbye is the one request here that yields no status at all, which sets it apart from
  // both success and refusal.
  EXPECT_EQ(session.Serve(EncodeRequest(GoodbyeRequest())), std::nullopt);
  EXPECT_TRUE(session.saidGoodbye());
  // Nothing after the goodbye.
  EXPECT_EQ(session.Serve(EncodeRequest(CreateRequest())), kErrorInvalidParameter);
  // The late create was well formed, so it was the goodbye that stopped it from reaching the
  // platform.
  EXPECT_EQ(platform.createRequests.size(), 1u);
}

// When the dialog goes: without the goodbye, its temporary routes still as made go, and nothing
// else; after the goodbye, nothing goes.
struct EndCase {
  const char* name;
  bool goodbye;
  // Out of the two routes the test makes, one temporary and one lasting.
  size_t routesLeft;
};

class SessionEnd : public ::testing::TestWithParam<EndCase> {};

TEST_P(SessionEnd, DeletesOnlyItsTemporaryRoutesAndOnlyWithoutAGoodbye) {
  RecordingIpHelper platform;
  platform.adapters = {MakeAdapter(2, "A", {{"10.1.0.2", "255.255.255.0"}}, "10.1.0.1")};
  route_helper::RouteHelperSession session(platform);
  Request lasting = CreateRequest(false);
  // A different destination keeps the two routes apart, and lets the check on the recorded delete
  // tell which one went.
  lasting.row.dwForwardDest = Ipv4(13, 0, 0, 0);
  ASSERT_EQ(session.Serve(EncodeRequest(CreateRequest(true))), kStatusOk);
  ASSERT_EQ(session.Serve(EncodeRequest(lasting)), kStatusOk);
  ASSERT_EQ(platform.rows.size(), 2u);
  // Both routes are in the table, but the session keeps track of the temporary one alone; that
  // record is what its end works from.
  ASSERT_EQ(session.temporaryRoutes().routes().size(), 1u);
  if (GetParam().goodbye) {
    session.Serve(EncodeRequest(GoodbyeRequest()));
  }
  // End is called in both cases, so the goodbye is the only difference. Without it 2 - 1 = 1 route
  // is left; with it both stay.
  session.End();
  EXPECT_EQ(platform.rows.size(), GetParam().routesLeft);
  if (!GetParam().goodbye) {
    ASSERT_EQ(platform.deleteRequests.size(), 1u);
    EXPECT_EQ(platform.deleteRequests[0].dwForwardDest, Ipv4(12, 0, 0, 0));
  } else {
    EXPECT_TRUE(platform.deleteRequests.empty());
  }
}

INSTANTIATE_TEST_SUITE_P(Table, SessionEnd,
                         ::testing::Values(EndCase{"PipeClosed", false, 1},
                                           EndCase{"OrderlyGoodbye", true, 2}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace korvel::test

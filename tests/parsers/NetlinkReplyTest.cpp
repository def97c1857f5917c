// The reply walk on hand-made datagrams: every way a kernel reply can end, and every way a
// datagram can be broken, gives a state and a status; none crashes.
#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <string>

#include "platform/linux/netlink/NetlinkReply.h"
#include "support/NetlinkMessageBuilder.h"

namespace korvel::test {
using namespace korvel::linux_platform;
namespace {

// Runs WalkReplyDatagram over single datagrams and checks the ReplyProgress it leaves and how
// often the visitor was called. Each ReplyCase fills a fresh DatagramBuilder, often patching the
// message just added through Current(), and one parameterised test walks the result. The expected
// sequence number and port are the builder's own, so a message belongs to the reply unless a case
// changes them. Two tests at the end cover a failing visitor and a misaligned buffer.
constexpr uint32_t kSeq = DatagramBuilder::kSequence;
constexpr uint32_t kPort = DatagramBuilder::kPort;

// Where the reply stands after the datagram.
enum class ReplyState { kExpectMore, kComplete, kInterrupted };

// Completion is tested first, so a reply already marked as interrupted but not yet ended still
// reads as kExpectMore: the rest of it has to be received before a new dump can start.
ReplyState StateOf(const ReplyProgress& progress) {
  if (!progress.complete) {
    return ReplyState::kExpectMore;
  }
  return progress.interrupted ? ReplyState::kInterrupted : ReplyState::kComplete;
}

// Starts from a fresh ReplyProgress, so the datagram is treated as the first of its reply and
// nothing carries over between calls.
ReplyProgress Walk(const void* data, size_t length, const MessageVisitor& visit) {
  ReplyProgress progress;
  WalkReplyDatagram(data, length, kSeq, kPort, visit, progress);
  return progress;
}

// state is compared only when status is kOk; in the failing cases it merely fills the field.
// status and visits are compared every time.
struct ReplyCase {
  std::string name;
  std::function<void(DatagramBuilder&)> build;
  ReplyState state;
  Error status;
  int visits;  // data messages the visitor saw
};

// GoogleTest finds this overload through the argument's namespace and prints the case name in
// place of the raw bytes of the structure.
void PrintTo(const ReplyCase& c, std::ostream* out) {
  *out << c.name;
}

class ReplyWalk : public ::testing::TestWithParam<ReplyCase> {};

TEST_P(ReplyWalk, GivesStateStatusAndVisits) {
  const ReplyCase& c = GetParam();
  DatagramBuilder datagram;
  c.build(datagram);
  int visits = 0;
  ReplyProgress progress = Walk(datagram.Data(), datagram.Length(), [&](const nlmsghdr&) {
    ++visits;
    return kOk;
  });
  EXPECT_EQ(progress.error, c.status);
  if (c.status == kOk) {
    EXPECT_EQ(static_cast<int>(StateOf(progress)), static_cast<int>(c.state));
  }
  EXPECT_EQ(visits, c.visits);
}

const Error kBadMessage = EBADMSG;
const Error kProtocol = EPROTO;

// Error and done messages carry zero or a negated errno, so -EEXIST comes out as EEXIST. A
// positive code is malformed, and so is INT_MIN, which has no positive counterpart in an int and
// would overflow when negated.
INSTANTIATE_TEST_SUITE_P(
    Datagrams, ReplyWalk,
    ::testing::Values(
        ReplyCase{"RoutesThenDone",
                  [](DatagramBuilder& d) {
                    d.PutRoute();
                    d.PutRoute();
                    // The done message ends the reply but is not handed to the visitor, so three
                    // messages give two visits.
                    d.PutDone(0);
                  },
                  ReplyState::kComplete, kOk, 2},
        ReplyCase{"RoutesWithoutDoneAskForMore",
                  [](DatagramBuilder& d) {
                    d.PutRoute();
                    d.PutRoute();
                  },
                  ReplyState::kExpectMore, kOk, 2},
        ReplyCase{"EmptyDatagramAsksForMore", [](DatagramBuilder&) {}, ReplyState::kExpectMore, kOk,
                  0},
        ReplyCase{"AcknowledgementCompletes", [](DatagramBuilder& d) { d.PutError(0); },
                  ReplyState::kComplete, kOk, 0},
        ReplyCase{"ErrorGivesErrno", [](DatagramBuilder& d) { d.PutError(-EEXIST); },
                  ReplyState::kComplete, EEXIST, 0},
        ReplyCase{"ErrorAfterRoutes",
                  [](DatagramBuilder& d) {
                    // The route before the error has already been visited by the time the error is
                    // met, so a caller can hold partial data when the status is a failure.
                    d.PutRoute();
                    d.PutError(-ENOBUFS);
                  },
                  ReplyState::kComplete, ENOBUFS, 1},
        ReplyCase{"PositiveErrorIsMalformed", [](DatagramBuilder& d) { d.PutError(5); },
                  ReplyState::kComplete, kBadMessage, 0},
        ReplyCase{"ErrorWithoutCode",
                  [](DatagramBuilder& d) {
                    // The message has no body, so there is no code to read, and it must not pass
                    // for an acknowledgement.
                    d.BeginBare(NLMSG_ERROR, 0);
                    d.End();
                  },
                  ReplyState::kComplete, kBadMessage, 0},
        ReplyCase{"DoneCarryingDumpError", [](DatagramBuilder& d) { d.PutDone(-EMSGSIZE); },
                  ReplyState::kComplete, EMSGSIZE, 0},
        ReplyCase{"MessageLongerThanDatagram",
                  [](DatagramBuilder& d) {
                    d.PutRoute();
                    d.PutRoute();
                    // The second route now claims 64 bytes more than the datagram holds. The first
                    // is still visited, because lengths are checked message by message and not all
                    // up front.
                    d.Current()->nlmsg_len += 64;
                  },
                  ReplyState::kComplete, kBadMessage, 1},
        ReplyCase{"MessageShorterThanHeader",
                  [](DatagramBuilder& d) {
                    d.PutRoute();
                    // A length of 8 is less than the 16-byte header itself; stepping by it would
                    // land inside the same header.
                    d.Current()->nlmsg_len = 8;
                  },
                  ReplyState::kComplete, kBadMessage, 0},
        ReplyCase{"TrailingBytesAfterLastMessage",
                  [](DatagramBuilder& d) {
                    d.PutRoute();
                    // Eight bytes are left after the route, too few for another header, and they
                    // are an error, not ignored padding.
                    d.SetLength(d.Length() + 8);
                  },
                  ReplyState::kComplete, kBadMessage, 1},
        ReplyCase{"DatagramCutInsideHeader",
                  [](DatagramBuilder& d) {
                    d.PutRoute();
                    d.PutRoute();
                    // Length less the last message's length is where the second route starts;
                    // adding 6 keeps only the first 6 of its 16 header bytes.
                    d.SetLength(d.Length() - d.Current()->nlmsg_len + 6);
                  },
                  ReplyState::kComplete, kBadMessage, 1},
        ReplyCase{"EarlierReplysRestSkipped",
                  [](DatagramBuilder& d) {
                    d.PutRoute();
                    d.Current()->nlmsg_seq = kSeq - 1;
                    d.PutDone(0);
                    // The old done message must be skipped like the old route. If it ended the
                    // walk, the route that follows, which does belong to this reply, would be
                    // lost.
                    d.Current()->nlmsg_seq = kSeq - 1;
                    d.PutRoute();
                  },
                  ReplyState::kExpectMore, kOk, 1},
        ReplyCase{"NoopClaimingNearlyFourGigabytes",
                  [](DatagramBuilder& d) {
                    d.BeginBare(NLMSG_NOOP);
                    d.End();
                    // A noop is skipped without being read, yet its length still decides where the
                    // next message starts, so it has to be checked too.
                    d.Current()->nlmsg_len = 0xF0000000;
                  },
                  ReplyState::kComplete, kBadMessage, 0},
        ReplyCase{"RouteClaimingTwoGigabytes",
                  [](DatagramBuilder& d) {
                    d.BeginBare(RTM_NEWROUTE);
                    d.End();
                    // As a signed 32-bit integer this length is negative, so a signed comparison
                    // would take it for shorter than the datagram.
                    d.Current()->nlmsg_len = 0x80000010;
                  },
                  ReplyState::kComplete, kBadMessage, 0},
        ReplyCase{"ErrorCarryingIntMin", [](DatagramBuilder& d) { d.PutError(INT_MIN); },
                  ReplyState::kComplete, kBadMessage, 0},
        ReplyCase{"DoneCarryingIntMin", [](DatagramBuilder& d) { d.PutDone(INT_MIN); },
                  ReplyState::kComplete, kBadMessage, 0},
        ReplyCase{"OtherPort",
                  [](DatagramBuilder& d) {
                    d.PutRoute();
                    // Another port is a protocol error, unlike an old sequence number, which is
                    // only skipped.
                    d.Current()->nlmsg_pid = kPort + 1;
                  },
                  ReplyState::kComplete, kProtocol, 0},
        ReplyCase{"InterruptedDump",
                  [](DatagramBuilder& d) {
                    d.PutRoute();
                    d.PutRoute();
                    // The mark sits on the second route, so the first is visited and the marked
                    // one is not. The walk still goes on to the done message, which makes the
                    // reply both complete and interrupted.
                    d.Current()->nlmsg_flags |= NLM_F_DUMP_INTR;
                    d.PutDone(0);
                  },
                  ReplyState::kInterrupted, kOk, 1},
        ReplyCase{"InterruptedDumpVisitsNothingAfterTheMark",
                  [](DatagramBuilder& d) {
                    d.PutRoute();
                    // The second route bears no mark itself but is not visited either: one mark
                    // spoils the rest of the dump.
                    d.Current()->nlmsg_flags |= NLM_F_DUMP_INTR;
                    d.PutRoute();
                  },
                  ReplyState::kExpectMore, kOk, 0},
        ReplyCase{"InterruptedDone",
                  [](DatagramBuilder& d) {
                    d.PutDone(0);
                    // The mark appears on the done message alone, so it has to be checked there as
                    // well as on data messages.
                    d.Current()->nlmsg_flags |= NLM_F_DUMP_INTR;
                  },
                  ReplyState::kInterrupted, kOk, 0},
        ReplyCase{"Overrun",
                  [](DatagramBuilder& d) {
                    // An overrun means that data was lost, so it ends in ENOBUFS although the
                    // message carries no code.
                    d.BeginBare(NLMSG_OVERRUN);
                    d.End();
                  },
                  ReplyState::kComplete, ENOBUFS, 0},
        ReplyCase{"NoopSkipped",
                  [](DatagramBuilder& d) {
                    d.BeginBare(NLMSG_NOOP);
                    d.End();
                    d.PutRoute();
                  },
                  ReplyState::kExpectMore, kOk, 1}),
    [](const ::testing::TestParamInfo<ReplyCase>& info) { return info.param.name; });

// The second route is not visited after the failure, but the walk goes on to the done message. The
// visitor's error survives that ending and is not replaced by the done message's success.
TEST(ReplyWalkVisitor, FailureOfTheVisitorEndsTheWalk) {
  DatagramBuilder datagram;
  datagram.PutRoute();
  datagram.PutRoute();
  datagram.PutDone(0);
  int visits = 0;
  ReplyProgress progress = Walk(datagram.Data(), datagram.Length(), [&](const nlmsghdr&) {
    ++visits;
    return Error{EBADMSG};
  });
  EXPECT_EQ(progress.error, kBadMessage);
  EXPECT_EQ(visits, 1);
  EXPECT_TRUE(progress.complete);  // read to its end all the same
}

TEST(ReplyWalkVisitor, RefusesAMisalignedDatagram) {
  DatagramBuilder datagram;
  datagram.PutRoute();
  // Starting one byte in breaks the alignment that the header fields need. Taking 4 off the length
  // keeps the range inside the built bytes, ending 3 bytes before their end.
  ReplyProgress progress =
      Walk(datagram.Bytes() + 1, datagram.Length() - 4, [](const nlmsghdr&) { return kOk; });
  EXPECT_EQ(progress.error, EINVAL);
}

}  // namespace
}  // namespace korvel::test

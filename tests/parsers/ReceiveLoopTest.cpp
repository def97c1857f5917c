// The connection's receive loop over a scripted transport: how a reply that is interrupted,
// fails part-way, carries an earlier reply's rest or arrives cut short ends, and that every
// request starts on a clean conversation.
#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "platform/linux/netlink/NetlinkConnection.h"
#include "support/NetlinkMessageBuilder.h"

namespace korvel::test {
using namespace korvel::linux_platform;
namespace {

constexpr uint32_t kPort = DatagramBuilder::kPort;

// One datagram the transport hands out: built for the last request's sequence number plus
// sequenceOffset, or a receive failure instead.
struct Scripted {
  std::function<void(DatagramBuilder&)> build;
  int sequenceOffset = 0;
  Error receiveError = kOk;
};

class ScriptedTransport : public NetlinkTransport {
 public:
  explicit ScriptedTransport(std::vector<Scripted> script)
      : script_(script.begin(), script.end()) {}

  Error Send(const nlmsghdr& message, uint32_t* portId) override {
    ++sends;
    lastSequence_ = message.nlmsg_seq;
    *portId = kPort;
    return kOk;
  }

  // An exhausted script stands for a socket whose receive timed out.
  Error Receive(std::span<uint32_t> buffer, size_t* length) override {
    if (script_.empty()) {
      return EAGAIN;
    }
    Scripted next = script_.front();
    script_.pop_front();
    if (next.receiveError != kOk) {
      return next.receiveError;
    }
    DatagramBuilder datagram;
    datagram.sequence = lastSequence_ + static_cast<uint32_t>(next.sequenceOffset);
    next.build(datagram);
    std::memcpy(buffer.data(), datagram.Data(), datagram.Length());
    *length = datagram.Length();
    return kOk;
  }

  // A closed socket loses what the kernel had still to send; the last keepAfterAbandon
  // datagrams of the script stand for replies to later requests.
  void AbandonReply() override {
    ++abandons;
    while (script_.size() > keepAfterAbandon) {
      script_.pop_front();
    }
  }

  int sends = 0;
  int abandons = 0;
  size_t keepAfterAbandon = 0;
  size_t Left() const { return script_.size(); }

 private:
  std::deque<Scripted> script_;
  uint32_t lastSequence_ = 0;
};

void PutInterruptedRoute(DatagramBuilder& datagram) {
  datagram.PutRoute(NLM_F_MULTI | NLM_F_DUMP_INTR);
}

const Scripted kInterruptedDump{[](DatagramBuilder& d) {
  PutInterruptedRoute(d);
  d.PutDone(0, NLM_F_MULTI | NLM_F_DUMP_INTR);
}};

const Scripted kTwoRoutesThenDone{[](DatagramBuilder& d) {
  d.PutRoute();
  d.PutRoute();
  d.PutDone();
}};

struct LoopCase {
  std::string name;
  std::vector<Scripted> script;
  Error outcome;
  int sends;     // dumps started
  int restarts;  // times the caller was told to drop what it gathered
  int kept;      // routes visited since the last restart
};

void PrintTo(const LoopCase& c, std::ostream* out) {
  *out << c.name;
}

class ReceiveLoop : public ::testing::TestWithParam<LoopCase> {};

TEST_P(ReceiveLoop, EndsTheDumpAsThePolicySays) {
  const LoopCase& c = GetParam();
  ScriptedTransport transport(c.script);
  NetlinkConnection connection(transport);
  NetlinkRequest request(RTM_GETROUTE, NLM_F_REQUEST | NLM_F_DUMP);
  request.PutHeader<rtmsg>()->rtm_family = AF_INET;
  int kept = 0;
  int restarts = 0;
  Error outcome = connection.Dump(
      request,
      [&](const nlmsghdr&) {
        ++kept;
        return kOk;
      },
      [&] {
        ++restarts;
        kept = 0;
      });
  EXPECT_EQ(outcome, c.outcome);
  EXPECT_EQ(transport.sends, c.sends);
  EXPECT_EQ(restarts, c.restarts);
  EXPECT_EQ(kept, c.kept);
  EXPECT_EQ(transport.Left(), 0u) << "the reply was not read to its end";
}

INSTANTIATE_TEST_SUITE_P(
    Script, ReceiveLoop,
    ::testing::Values(
        LoopCase{
            "InterruptedOnceThenComplete", {kInterruptedDump, kTwoRoutesThenDone}, kOk, 2, 1, 2},
        LoopCase{"InterruptedEveryTimeGivesUp",
                 {kInterruptedDump, kInterruptedDump, kInterruptedDump},
                 EINTR,
                 kDumpAttempts,
                 kDumpAttempts - 1,
                 0},
        LoopCase{"InterruptionMarkedOnlyOnTheLastDatagram",
                 {Scripted{[](DatagramBuilder& d) { d.PutRoute(); }},
                  Scripted{[](DatagramBuilder& d) { d.PutDone(0, NLM_F_MULTI | NLM_F_DUMP_INTR); }},
                  kTwoRoutesThenDone},
                 kOk,
                 2,
                 1,
                 2},
        LoopCase{"ErrorAfterPartialData",
                 {Scripted{[](DatagramBuilder& d) {
                    d.PutRoute();
                    d.PutRoute();
                  }},
                  Scripted{[](DatagramBuilder& d) { d.PutError(-EIO); }}},
                 EIO,
                 1,
                 0,
                 2},
        LoopCase{"EarlierReplysRestIsSkipped",
                 {Scripted{[](DatagramBuilder& d) {
                             d.PutRoute();
                             d.PutDone();
                           },
                           -1},
                  Scripted{[](DatagramBuilder& d) {
                    d.PutRoute();
                    d.PutDone();
                  }}},
                 kOk,
                 1,
                 0,
                 1},
        LoopCase{"TruncatedDatagram",
                 {Scripted{[](DatagramBuilder& d) {
                   d.PutRoute();
                   d.PutRoute();
                   d.SetLength(d.Length() - 4);
                 }}},
                 EBADMSG,
                 1,
                 0,
                 1},
        LoopCase{"DatagramLargerThanTheBuffer", {Scripted{{}, 0, EMSGSIZE}}, EMSGSIZE, 1, 0, 0},
        LoopCase{"ReplyStallsPartWay",
                 {Scripted{[](DatagramBuilder& d) { d.PutRoute(); }}},
                 EAGAIN,
                 1,
                 0,
                 1}),
    [](const ::testing::TestParamInfo<LoopCase>& info) { return info.param.name; });

// A visitor that fails ends the visits, but the reply is still read to its end; one that has
// what it wants ends the reply as a success and the rest is dropped unread (for a table of a
// million routes that rest is most of the work). Either way the next request on the same
// connection gets its own reply and nothing of the old one.
TEST(ReceiveLoopConnection, AfterAnEndedVisitTheNextRequestStartsClean) {
  struct Case {
    const char* name;
    Error visitorAnswer;
    Error outcome;
    int abandons;
  };
  for (const Case& c : {Case{"failing visitor", ENOMEM, ENOMEM, 0},
                        Case{"visitor with enough", kReplyHasEnough, kOk, 1}}) {
    SCOPED_TRACE(c.name);
    ScriptedTransport transport({Scripted{[](DatagramBuilder& d) {
                                   d.PutRoute();
                                   d.PutRoute();
                                 }},
                                 kTwoRoutesThenDone, Scripted{[](DatagramBuilder& d) {
                                   d.PutRoute();
                                   d.PutDone();
                                 }}});
    transport.keepAfterAbandon = 1;
    NetlinkConnection connection(transport);
    int visits = 0;
    auto answering = [&](Error answer) {
      return [&visits, answer](const nlmsghdr&) {
        ++visits;
        return answer;
      };
    };
    NetlinkRequest first(RTM_GETROUTE, NLM_F_REQUEST | NLM_F_DUMP);
    EXPECT_EQ(connection.Dump(first, answering(c.visitorAnswer), [] {}), c.outcome);
    EXPECT_EQ(visits, 1);
    EXPECT_EQ(transport.abandons, c.abandons);

    visits = 0;
    NetlinkRequest second(RTM_GETROUTE, NLM_F_REQUEST | NLM_F_DUMP);
    EXPECT_EQ(connection.Dump(second, answering(kOk), [] {}), kOk);
    EXPECT_EQ(visits, 1);
    EXPECT_EQ(transport.sends, 2);
    EXPECT_EQ(transport.abandons, c.abandons);
    EXPECT_EQ(transport.Left(), 0u);
  }
}

TEST(ReceiveLoopConnection, CommandsAnswerTheirAcknowledgement) {
  ScriptedTransport transport({Scripted{[](DatagramBuilder& d) { d.PutError(0); }},
                               Scripted{[](DatagramBuilder& d) { d.PutError(-EEXIST); }}});
  NetlinkConnection connection(transport);
  NetlinkRequest created(RTM_NEWROUTE, NLM_F_REQUEST | NLM_F_ACK);
  EXPECT_EQ(connection.Command(created), kOk);
  NetlinkRequest refused(RTM_NEWROUTE, NLM_F_REQUEST | NLM_F_ACK);
  EXPECT_EQ(connection.Command(refused), EEXIST);
}

}  // namespace
}  // namespace korvel::test

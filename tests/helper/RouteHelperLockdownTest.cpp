// The real route helper as a privileged process, in a private network namespace with ip as the
// witness: the rights it keeps while it runs (read from /proc), the requests it refuses though
// they are well formed (the table stays as it was), and its clean-up of many temporary routes,
// all after one dump of the table.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/rtnetlink.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "helper/HelperRequests.h"
#include "platform/TwoCallRead.h"
#include "platform/linux/LinuxIpHelper.h"
#include "platform/linux/netlink/NetlinkConnection.h"
#include "platform/linux/netlink/NetlinkSocket.h"
#include "platform/linux/route/RouteDeleteBatch.h"
#include "programs/linux/HelperPolicy.h"
#include "programs/linux/RecordPipe.h"
#include "support/NetnsFixture.h"

namespace korvel::test {
namespace {

using route_helper::EncodeRequest;
using route_helper::Request;
using route_helper::RequestKind;

// The helper on two pipes of the test's own, so that the test knows its process and writes the
// records itself.
class HelperProcess {
 public:
  HelperProcess() {
    int toHelper[2];
    int fromHelper[2];
    if (pipe2(toHelper, O_CLOEXEC) != 0 || pipe2(fromHelper, O_CLOEXEC) != 0) {
      return;
    }
    pid_ = fork();
    if (pid_ == 0) {
      dup2(toHelper[0], STDIN_FILENO);
      dup2(fromHelper[1], STDOUT_FILENO);
      execl(KORVEL_ROUTE_HELPER, KORVEL_ROUTE_HELPER, static_cast<char*>(nullptr));
      _exit(127);
    }
    close(toHelper[0]);
    close(fromHelper[1]);
    in_ = toHelper[1];
    out_ = fromHelper[0];
    ready_ = ReadStatus();
  }
  HelperProcess(const HelperProcess&) = delete;
  HelperProcess& operator=(const HelperProcess&) = delete;
  ~HelperProcess() { End(); }

  pid_t pid() const { return pid_; }
  std::optional<Status> ready() const { return ready_; }

  std::optional<Status> Ask(const Request& request) {
    if (!route_helper::WriteWhole(in_, EncodeRequest(request))) {
      return std::nullopt;
    }
    return ReadStatus();
  }

  // Closes the helper's input without a goodbye, as a killed dialog does, and waits for it.
  int End() {
    if (in_ >= 0) {
      close(in_);
      in_ = -1;
    }
    if (out_ >= 0) {
      close(out_);
      out_ = -1;
    }
    int status = -1;
    if (pid_ > 0) {
      waitpid(pid_, &status, 0);
      pid_ = -1;
    }
    return status;
  }

 private:
  std::optional<Status> ReadStatus() {
    route_helper::AnswerRecord record{};
    if (!route_helper::ReadWhole(out_, record)) {
      return std::nullopt;
    }
    std::optional<route_helper::Answer> answer = route_helper::ReadAnswer(record);
    return answer ? std::optional<Status>(answer->status) : std::nullopt;
  }

  pid_t pid_ = -1;
  int in_ = -1;
  int out_ = -1;
  std::optional<Status> ready_;
};

// "Name:\tvalue" lines of /proc/<pid>/status.
std::map<std::string, std::string> ProcessStatus(pid_t pid) {
  std::map<std::string, std::string> fields;
  std::ifstream file("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(file, line);) {
    const size_t colon = line.find(':');
    if (colon != std::string::npos) {
      const size_t value = line.find_first_not_of(" \t", colon + 1);
      fields[line.substr(0, colon)] = value == std::string::npos ? "" : line.substr(value);
    }
  }
  return fields;
}

class RouteHelperLockdownTest : public NetnsTest {
 protected:
  RouteHelperLockdownTest()
      : NetnsTest(VethAdapter("ke0", "10.1.0.2/24") + VethAdapter("ke1", "10.2.0.2/24") +
                  "route add default via 10.1.0.1 metric 100\n"
                  "route add 12.0.0.0/8 via 10.2.0.1 table 100\n") {}

 public:
  uint32_t IfIndexOf(const std::string& link) { return IfIndex(link); }

  bool WitnessHas(const WitnessRow& wanted) {
    const std::vector<WitnessRow> rows = IpRouteRows();
    return std::find(rows.begin(), rows.end(), wanted) != rows.end();
  }

  // The row the Linux table lists for the first route that matches, key included.
  ForwardRow Listed(uint32_t destination, uint32_t mask, bool mainTable) {
    linux_platform::LinuxIpHelper platform;
    PlatformBuffer buffer = ReadForwardTable(platform);
    const ForwardTable* table = buffer.As<ForwardTable>();
    for (uint32_t i = 0; buffer && i < table->dwNumEntries; ++i) {
      const ForwardRow& row = table->Rows()[i];
      if (row.dwForwardDest == destination && row.dwForwardMask == mask &&
          platform.IsMainTableRow(row) == mainTable) {
        return row;
      }
    }
    ADD_FAILURE() << "no such route";
    return {};
  }
};

TEST_F(RouteHelperLockdownTest, KeepsOnlyTheRightToChangeRoutes) {
  HelperProcess helper;
  ASSERT_EQ(helper.ready(), kStatusOk);
  const std::map<std::string, std::string> status = ProcessStatus(helper.pid());
  const std::string netAdminOnly = "0000000000001000";  // bit 12, CAP_NET_ADMIN
  EXPECT_EQ(status.at("CapEff"), netAdminOnly);
  EXPECT_EQ(status.at("CapPrm"), netAdminOnly);
  EXPECT_EQ(status.at("CapBnd"), netAdminOnly);
  EXPECT_EQ(status.at("CapInh"), "0000000000000000");
  EXPECT_EQ(status.at("CapAmb"), "0000000000000000");
  EXPECT_EQ(status.at("NoNewPrivs"), "1");
  EXPECT_EQ(status.at("Seccomp"), "2");
  // And with those it still does its job.
  Request create = CreateRequest(false);
  create.row.dwForwardIfIndex = IfIndex("ke0");
  EXPECT_EQ(helper.Ask(create), kStatusOk);
  EXPECT_TRUE(WitnessHas(ClassARow("12.0.0.0", "10.1.0.1", "ke0", 32)));
}

struct KernelRefusal {
  const char* name;
  std::function<Request(RouteHelperLockdownTest&)> request;
};

void PrintTo(const KernelRefusal& c, std::ostream* out) {
  *out << c.name;
}

class RefusedByTheHelper : public RouteHelperLockdownTest,
                           public ::testing::WithParamInterface<KernelRefusal> {};

TEST_P(RefusedByTheHelper, AnswersAccessDeniedAndTheTableStaysAsItWas) {
  const std::vector<WitnessRow> before = IpRouteRows();
  const Request request = GetParam().request(*this);
  HelperProcess helper;
  ASSERT_EQ(helper.ready(), kStatusOk);
  EXPECT_EQ(helper.Ask(request), route_helper::kErrorAccessDenied);
  EXPECT_EQ(IpRouteRows(), before);
  helper.End();
  EXPECT_EQ(IpRouteRows(), before);
}

Request CreateThroughKe0(RouteHelperLockdownTest& test, uint32_t destination, uint32_t mask) {
  Request request = CreateRequest(false);
  request.row.dwForwardDest = destination;
  request.row.dwForwardMask = mask;
  request.row.dwForwardIfIndex = test.IfIndexOf("ke0");
  return request;
}

INSTANTIATE_TEST_SUITE_P(
    Table, RefusedByTheHelper,
    ::testing::Values(
        KernelRefusal{"DefaultRouteCreate", [](auto& t) { return CreateThroughKe0(t, 0, 0); }},
        KernelRefusal{"HostRouteCreate",
                      [](auto& t) {
                        return CreateThroughKe0(t, Ipv4(8, 8, 8, 8), Ipv4(255, 255, 255, 255));
                      }},
        KernelRefusal{
            "MulticastSlash4Create",
            [](auto& t) { return CreateThroughKe0(t, Ipv4(224, 0, 0, 0), Ipv4(240, 0, 0, 0)); }},
        KernelRefusal{
            "LoopbackCreate",
            [](auto& t) { return CreateThroughKe0(t, Ipv4(127, 0, 0, 0), Ipv4(255, 0, 0, 0)); }},
        KernelRefusal{"OtherTableDelete",
                      [](auto& t) {
                        return Request{RequestKind::kDelete, false,
                                       t.Listed(Ipv4(12, 0, 0, 0), Ipv4(255, 0, 0, 0), false)};
                      }},
        KernelRefusal{"ConnectedRouteDelete",
                      [](auto& t) {
                        return Request{RequestKind::kDelete, false,
                                       t.Listed(Ipv4(10, 1, 0, 0), Ipv4(255, 255, 255, 0), true)};
                      }}),
    [](const auto& info) { return std::string(info.param.name); });

// A dialog killed with the most temporary routes the handler can have: the helper deletes them
// all, and only them.
TEST_F(RouteHelperLockdownTest, DeletesEveryTemporaryRouteWhenTheDialogIsKilled) {
  const std::vector<WitnessRow> before = IpRouteRows();
  HelperProcess helper;
  ASSERT_EQ(helper.ready(), kStatusOk);
  Request request = CreateRequest(true);
  request.row.dwForwardIfIndex = IfIndex("ke0");
  for (size_t made = 0; made < route_helper::kMostTemporaryRoutes; ++made) {
    request.row.dwForwardDest = Ipv4(static_cast<uint8_t>(1 + made % 126), 0, 0, 0);
    request.row.dwForwardNextHop = Ipv4(10, 1, 0, static_cast<uint8_t>(10 + made / 126));
    ASSERT_EQ(helper.Ask(request), kStatusOk) << made;
  }
  request.row.dwForwardDest = Ipv4(126, 0, 0, 0);
  EXPECT_EQ(helper.Ask(request), route_helper::kErrorAccessDenied) << "one past the cap";
  EXPECT_EQ(IpRouteRows().size(), before.size() + route_helper::kMostTemporaryRoutes);
  const int status = helper.End();
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  EXPECT_EQ(IpRouteRows(), before);
}

// A route the handler made through an earlier helper, handed to this one, is deleted by this one
// when the dialog is killed.
TEST_F(RouteHelperLockdownTest, AnAdoptedRouteIsDeletedWhenTheDialogIsKilled) {
  const std::vector<WitnessRow> before = IpRouteRows();
  IpBatch("route add 14.0.0.0/8 via 10.1.0.1 dev ke0 metric 32 proto static\n");
  const WitnessRow madeEarlier = ClassARow("14.0.0.0", "10.1.0.1", "ke0", 32);
  ASSERT_TRUE(WitnessHas(madeEarlier));
  ForwardRow row = RouteRowToCreate(Ipv4(14, 0, 0, 0), Ipv4(255, 0, 0, 0), Ipv4(10, 1, 0, 1),
                                    IfIndex("ke0"), 32);
  linux_platform::LinuxIpHelper().IdentifyCreatedRoute(&row);
  HelperProcess helper;
  ASSERT_EQ(helper.ready(), kStatusOk);
  EXPECT_EQ(helper.Ask(Request{RequestKind::kAdopt, false, row}), kStatusOk);
  helper.End();
  EXPECT_EQ(IpRouteRows(), before);
}

// Counts the dumps a conversation asks the kernel for.
struct CountingTransport : linux_platform::NetlinkTransport {
  linux_platform::NetlinkSocket socket;
  int dumps = 0;
  linux_platform::Error Send(const nlmsghdr& message, uint32_t* portId) override {
    dumps += (message.nlmsg_flags & NLM_F_DUMP) == NLM_F_DUMP ? 1 : 0;
    return socket.Send(message, portId);
  }
  linux_platform::Error Receive(std::span<uint32_t> buffer, size_t* length) override {
    return socket.Receive(buffer, length);
  }
  void AbandonReply() override { socket.AbandonReply(); }
};

TEST_F(RouteHelperLockdownTest, ManyRoutesAreDeletedAfterOneDump) {
  std::string script;
  std::vector<ForwardRow> made;
  linux_platform::LinuxIpHelper identify;
  for (uint8_t network = 20; network < 70; ++network) {
    script += "route add " + std::to_string(network) +
              ".0.0.0/8 via 10.1.0.1 dev ke0 metric 32 proto static\n";
    ForwardRow row = RouteRowToCreate(Ipv4(network, 0, 0, 0), Ipv4(255, 0, 0, 0), Ipv4(10, 1, 0, 1),
                                      IfIndex("ke0"), 32);
    identify.IdentifyCreatedRoute(&row);
    made.push_back(row);
  }
  const std::vector<WitnessRow> before = IpRouteRows();
  IpBatch(script);
  CountingTransport transport;
  linux_platform::NetlinkConnection connection(transport);
  EXPECT_EQ(linux_platform::DeleteRoutesAfterOneDump(connection, made), linux_platform::kOk);
  EXPECT_EQ(transport.dumps, 1);
  EXPECT_EQ(IpRouteRows(), before);
}

}  // namespace
}  // namespace korvel::test

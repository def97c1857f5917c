// The route helper's request reader and session: the input is cut into request records as the
// helper reads them from its pipe (a short tail is the pipe closing mid-record), each record is
// served over the in-memory platform, and the session ends as when the dialog goes. A record the
// reader accepts is exactly the record the dialog's encoder writes for what was read, and only
// accepted records reach the platform, each as one call. Every call that reaches the platform is
// checked against the policy as restated here from the call's own fields, independently of
// HelperPolicy's code: a policy check removed or loosened there shows as a broken property here.
#include <linux/rtnetlink.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <vector>

#include "FuzzCheck.h"
#include "handler/RouteHandlerTable.h"
#include "platform/linux/route/LinuxRouteKey.h"
#include "platform/memory/InMemoryIpHelper.h"
#include "programs/linux/HelperPolicy.h"
#include "programs/linux/RouteHelperProtocol.h"
#include "programs/linux/RouteHelperSession.h"

using namespace korvel;

namespace {

std::array<uint8_t, 4> Bytes(uint32_t address) {
  std::array<uint8_t, 4> bytes{};
  std::memcpy(bytes.data(), &address, sizeof address);
  return bytes;
}

// N.0.0.0.
bool ClassANetwork(uint32_t address) {
  const auto bytes = Bytes(address);
  return bytes[1] == 0 && bytes[2] == 0 && bytes[3] == 0;
}

// The only creates the dialog makes: N.0.0.0 (not loopback) mask 255.0.0.0, type 4 and protocol
// 3 as built, on an interface, through a unicast gateway or on-link, with no identity of its own.
bool CreateTheDialogMakes(const ForwardRow& row) {
  const uint8_t network = Bytes(row.dwForwardDest)[0];
  const uint8_t gateway = Bytes(row.dwForwardNextHop)[0];
  return ClassANetwork(row.dwForwardDest) && network != 127 &&
         Bytes(row.dwForwardMask) == std::array<uint8_t, 4>{255, 0, 0, 0} &&
         row.dwForwardType == kForwardTypeIndirect && row.dwForwardProto == kForwardProtoNetMgmt &&
         row.dwForwardIfIndex != 0 &&
         (row.dwForwardNextHop == 0 || (gateway != 0 && gateway != 127 && gateway < 224)) &&
         row.key == RouteKey{} && row.dwForwardPolicy == 0 && row.dwForwardAge == 0 &&
         row.dwForwardNextHopAS == 0 && row.dwForwardMetric2 == kUnusedMetric &&
         row.dwForwardMetric3 == kUnusedMetric && row.dwForwardMetric4 == kUnusedMetric &&
         row.dwForwardMetric5 == kUnusedMetric;
}

// The only deletes the dialog asks for: a main-table route to N.0.0.0, whatever its mask.
bool DeleteTheDialogMakes(const ForwardRow& row) {
  return linux_platform::DecodeRouteKey(row.key).table == RT_TABLE_MAIN &&
         ClassANetwork(row.dwForwardDest);
}

// Counts the calls that would reach the kernel and checks each against the policy. While the
// session ends, a delete must be of a route it recorded as temporary.
struct PolicedIpHelper : InMemoryIpHelper {
  size_t creates = 0;
  size_t deletes = 0;
  const std::vector<ForwardRow>* endingWith = nullptr;

  Status CreateIpForwardEntry(const ForwardRow& row) override {
    KORVEL_FUZZ_CHECK(CreateTheDialogMakes(row));
    ++creates;
    return InMemoryIpHelper::CreateIpForwardEntry(row);
  }
  Status DeleteIpForwardEntry(const ForwardRow& row) override {
    if (endingWith != nullptr) {
      KORVEL_FUZZ_CHECK(std::find(endingWith->begin(), endingWith->end(), row) !=
                        endingWith->end());
    } else {
      KORVEL_FUZZ_CHECK(DeleteTheDialogMakes(row));
    }
    ++deletes;
    return InMemoryIpHelper::DeleteIpForwardEntry(row);
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using route_helper::kRequestBytes;
  PolicedIpHelper platform;
  route_helper::RouteHelperSession session(platform);
  const std::span<const uint8_t> input(data, size);
  for (size_t at = 0; at + kRequestBytes <= size && !session.saidGoodbye(); at += kRequestBytes) {
    const std::span<const uint8_t> record = input.subspan(at, kRequestBytes);
    const std::optional<route_helper::Request> read = route_helper::ReadRequest(record);
    if (read) {
      const route_helper::RequestRecord again = route_helper::EncodeRequest(*read);
      KORVEL_FUZZ_CHECK(std::equal(again.begin(), again.end(), record.begin()));
    }
    const size_t recordedBefore = session.temporaryRoutes().routes().size();
    const size_t callsBefore = platform.creates + platform.deletes;
    const std::optional<Status> status = session.Serve(record);
    const size_t calls = platform.creates + platform.deletes - callsBefore;
    KORVEL_FUZZ_CHECK(read || (status == kErrorInvalidParameter && calls == 0));
    KORVEL_FUZZ_CHECK(calls == 0 || route_helper::PolicyAllows(*read));
    KORVEL_FUZZ_CHECK(calls <= 1);
    KORVEL_FUZZ_CHECK(status.has_value() !=
                      (read && read->kind == route_helper::RequestKind::kGoodbye));
    // A temporary route is the handler's, and there are never more than it can make.
    const size_t recorded = session.temporaryRoutes().routes().size();
    KORVEL_FUZZ_CHECK(recorded <= route_helper::kMostTemporaryRoutes);
    if (recorded > recordedBefore) {
      KORVEL_FUZZ_CHECK((read->temporary || read->kind == route_helper::RequestKind::kAdopt) &&
                        session.temporaryRoutes().routes().back().dwForwardMetric1 ==
                            kHandlerRouteMetric);
    }
  }
  const std::vector<ForwardRow> recorded = session.temporaryRoutes().routes();
  const size_t deletesBefore = platform.deletes;
  platform.endingWith = &recorded;
  session.End();
  KORVEL_FUZZ_CHECK(platform.deletes - deletesBefore <= recorded.size());
  KORVEL_FUZZ_CHECK(!session.saidGoodbye() || platform.deletes == deletesBefore);
  return 0;
}

// The route helper's request reader and session: the input is cut into request records as the
// helper reads them from its pipe (a short tail is the pipe closing mid-record), each record is
// served over the in-memory platform, and the session ends as when the dialog goes. A record the
// reader accepts is exactly the record the dialog's encoder writes for what was read, and only
// accepted records reach the platform, each as one call.
#include <cstddef>
#include <cstdint>
#include <span>

#include "FuzzCheck.h"
#include "platform/memory/InMemoryIpHelper.h"
#include "programs/linux/RouteHelperProtocol.h"
#include "programs/linux/RouteHelperSession.h"

using namespace korvel;

namespace {

// Counts the calls that would reach the kernel.
struct CountingIpHelper : InMemoryIpHelper {
  size_t creates = 0;
  size_t deletes = 0;
  Status CreateIpForwardEntry(const ForwardRow& row) override {
    ++creates;
    return InMemoryIpHelper::CreateIpForwardEntry(row);
  }
  Status DeleteIpForwardEntry(const ForwardRow& row) override {
    ++deletes;
    return InMemoryIpHelper::DeleteIpForwardEntry(row);
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using route_helper::kRequestBytes;
  CountingIpHelper platform;
  route_helper::RouteHelperSession session(platform);
  const std::span<const uint8_t> input(data, size);
  for (size_t at = 0; at + kRequestBytes <= size && !session.saidGoodbye(); at += kRequestBytes) {
    const std::span<const uint8_t> record = input.subspan(at, kRequestBytes);
    const std::optional<route_helper::Request> read = route_helper::ReadRequest(record);
    if (read) {
      const route_helper::RequestRecord again = route_helper::EncodeRequest(*read);
      KORVEL_FUZZ_CHECK(std::equal(again.begin(), again.end(), record.begin()));
    }
    const size_t callsBefore = platform.creates + platform.deletes;
    const std::optional<Status> status = session.Serve(record);
    const size_t calls = platform.creates + platform.deletes - callsBefore;
    KORVEL_FUZZ_CHECK(read || (status == kErrorInvalidParameter && calls == 0));
    KORVEL_FUZZ_CHECK(calls <= 1);
    KORVEL_FUZZ_CHECK(status.has_value() !=
                      (read && read->kind == route_helper::RequestKind::kGoodbye));
  }
  const size_t deletesBefore = platform.deletes;
  const size_t recorded = session.temporaryRoutes().routes().size();
  session.End();
  KORVEL_FUZZ_CHECK(platform.deletes - deletesBefore <= recorded);
  KORVEL_FUZZ_CHECK(!session.saidGoodbye() || platform.deletes == deletesBefore);
  return 0;
}

// The listing text: the lines of a "List" press over any rows at all (every type and protocol
// number, every field value) and over a platform whose table read fails at either call or whose
// heap refuses the buffer. The first byte picks the failures (bits 0-2: the sizing call, the
// filling call, the heap; bits 3-7: the failure status); each following 56 bytes are one row's
// fourteen fields.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <string_view>

#include "FuzzCheck.h"
#include "platform/memory/InMemoryIpHelper.h"
#include "routing/RouteListing.h"

using namespace korvel;

namespace {

constexpr size_t kRowFieldBytes = 14 * sizeof(uint32_t);

// A failing call answers one of these; never success, as a platform that answers success
// without filling the buffer breaks the two-call protocol that the listing relies on.
constexpr Status kFailures[] = {kErrorInvalidParameter, kErrorBufferOverflow,
                                kErrorInsufficientBuffer, kErrorNotFound, kErrnoStatusBase + 1};

void LoadPlatform(const uint8_t* data, size_t size, InMemoryIpHelper& platform) {
  const uint8_t choice = size > 0 ? data[0] : 0;
  const Status failure = kFailures[(choice >> 3) % std::size(kFailures)];
  if (choice & 1) {
    platform.failures[InMemoryIpHelper::Call::kGetIpForwardTable] = failure;
  }
  if (choice & 2) {
    platform.failures[InMemoryIpHelper::Call::kGetIpForwardTableFill] = failure;
  }
  platform.failAllocation = (choice & 4) != 0;
  for (size_t at = 1; at + kRowFieldBytes <= size; at += kRowFieldBytes) {
    ForwardRow row;
    static_assert(offsetof(ForwardRow, dwForwardMetric5) + sizeof(uint32_t) == kRowFieldBytes);
    std::memcpy(&row, data + at, kRowFieldBytes);
    platform.rows.push_back(row);
  }
}

bool IsRowText(std::string_view text) {
  return text.starts_with("Dest:") && text.ends_with(' ') &&
         text.find(" Mask:") != std::string_view::npos && text.find(" Metric:") != text.npos;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  InMemoryIpHelper platform;
  LoadPlatform(data, size, platform);
  LogLines lines = ListForwardTable(platform);
  KORVEL_FUZZ_CHECK(!lines.empty());
  if (lines[lines.size() - 1] == "GetIpForwardTable failed.") {
    return 0;
  }
  KORVEL_FUZZ_CHECK(lines.size() == platform.rows.size() + 2);
  for (size_t i = 0; i < platform.rows.size(); ++i) {
    std::string_view line = lines[i];
    KORVEL_FUZZ_CHECK(line.starts_with("Row[") && IsRowText(line.substr(line.find(']') + 1)));
  }
  KORVEL_FUZZ_CHECK(lines[platform.rows.size()] == "-------------------------------");
  KORVEL_FUZZ_CHECK(IsRowText(lines[platform.rows.size() + 1]));
  return 0;
}

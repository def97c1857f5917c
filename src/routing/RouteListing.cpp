#include "routing/RouteListing.h"

#include <string_view>

#include "platform/MemoryAdvice.h"
#include "platform/PlatformBuffer.h"
#include "routing/RowTextWriter.h"

namespace korvel {

namespace {

constexpr std::string_view kSeparator = "-------------------------------";

// How often the rows already listed are handed back, so that the table and the text made from it
// are not both resident in full at the end of a large listing.
constexpr uint32_t kRowsPerRelease = 32 * 1024;

}  // namespace

LogLines ListForwardTable(IpHelper& platform) {
  LogLines lines;
  ForwardRow savedRow{};

  uint32_t size = 0;
  Status status = platform.GetIpForwardTable(nullptr, &size, false);
  PlatformBuffer buffer(platform, nullptr);
  if (status == kErrorInsufficientBuffer) {
    buffer = PlatformBuffer(platform, platform.Allocate(size));
    if (!buffer) {
      lines.Append("Malloc failed. Out of memory.");
    }
    status = platform.GetIpForwardTable(buffer.As<ForwardTable>(), &size, false);
  }
  if (status != kStatusOk || !buffer) {
    lines.Append("GetIpForwardTable failed.");
    return lines;
  }

  const ForwardTable* table = buffer.As<ForwardTable>();
  const ForwardRow* rows = table->Rows();
  // Room for the longest line each row can give, taken once; what is not written is given back
  // at the end and was never touched in between.
  lines.Reserve(size_t{table->dwNumEntries} + 2, size_t{table->dwNumEntries} * kMaxRowLineBytes +
                                                     kMaxRowTextBytes + kSeparator.size());
  const void* readUpTo = rows;
  for (uint32_t i = 0; i < table->dwNumEntries; ++i) {
    lines.AppendWritten(kMaxRowLineBytes, [&](char* at) { return WriteRowLine(at, i, rows[i]); });
    if (rows[i].dwForwardDest == 0) {
      savedRow = rows[i];
    }
    if ((i + 1) % kRowsPerRelease == 0) {
      readUpTo = ReleaseReadPages(readUpTo, rows + i + 1);
    }
  }
  buffer = PlatformBuffer(platform, nullptr);

  lines.Append(kSeparator);
  lines.AppendWritten(kMaxRowTextBytes, [&](char* at) { return WriteRowText(at, savedRow); });
  lines.ShrinkToFit();
  return lines;
}

}  // namespace korvel

#include "routing/RouteListing.h"

#include <string_view>

#include "routing/ForwardTableRead.h"
#include "routing/RowTextWriter.h"

namespace korvel {

namespace {

constexpr std::string_view kSeparator = "-------------------------------";

}  // namespace

std::string ForwardTypeName(uint32_t type) {
  return std::string(ForwardTypeText(type));
}

std::string ForwardProtoName(uint32_t proto) {
  return std::string(ForwardProtoText(proto));
}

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
  for (uint32_t i = 0; i < table->dwNumEntries; ++i) {
    lines.AppendWritten(kMaxRowLineBytes, [&](char* at) { return WriteRowLine(at, i, rows[i]); });
    if (rows[i].dwForwardDest == 0) {
      savedRow = rows[i];
    }
  }
  buffer = PlatformBuffer(platform, nullptr);

  lines.Append(kSeparator);
  lines.AppendWritten(kMaxRowTextBytes, [&](char* at) { return WriteRowText(at, savedRow); });
  lines.ShrinkToFit();
  return lines;
}

}  // namespace korvel

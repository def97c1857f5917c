/*
 * Turns the platform's forwarding table into the text lines of a listing. ListForwardTable asks
 * for the needed size, reads the table into a platform buffer, then formats row by row through one
 * reused string, whose text LogLines copies. A row with destination 0 is remembered along the way
 * and repeated after the separator. Failures come back as lines too, so the result is not empty.
 */
#include "routing/RouteListing.h"

#include <array>
#include <charconv>
#include <string_view>

#include "platform/PlatformBuffer.h"
#include "routing/Ipv4Text.h"

namespace korvel {

namespace {

constexpr std::array<std::string_view, 4> kTypeNames = {"EIPFT_Other", "EIPFT_Invalid",
                                                        "EIPFT_Local", "EIPFT_Remote"};

constexpr std::array<std::string_view, 15> kProtoNames = {
    "EIPFP_Other", "EIPFP_Local", "EIPFP_NetMgt", "EIPFP_ICMP",  "EIPFP_EGP",
    "EIPFP_GGP",   "EIPFP_Hello", "EIPFP_RIP",    "EIPFP_IS_IS", "EIPFP_ES_IS",
    "EIPFP_Cisco", "EIPFP_BBN",   "EIPFP_OSPF",   "EIPFP_BGP",   "EIPFP_IPR"};

constexpr std::string_view kUnknownType = "** Unknown Ip Forward Type **";
constexpr std::string_view kUnknownProto = "** Unknown Ip Forward Forward **";

// Names are numbered from 1.
template <size_t N>
std::string_view NameOf(const std::array<std::string_view, N>& names, uint32_t number,
                        std::string_view unknown) {
  // Type 4 gives names[3], EIPFT_Remote; 0 and 5 both give the unknown text. Testing for 1 first
  // keeps number - 1 from wrapping.
  return number >= 1 && number <= N ? names[number - 1] : unknown;
}

void AppendNamed(std::string& line, std::string_view label, std::string_view name,
                 uint32_t number) {
  line.append(label);
  line.append(name);
  line.push_back('(');
  AppendSigned(line, number);
  line.append(") ");
}

void AppendRowLine(LogLines& lines, std::string& line, size_t index, const ForwardRow& row) {
  // Assigns rather than appends, because line still holds the previous row's text; reusing it also
  // reuses its storage.
  line.assign("Row[");
  char digits[24];
  line.append(digits, std::to_chars(digits, digits + sizeof digits, index).ptr);
  line.push_back(']');
  AppendRowText(line, row);
  lines.Append(line);
}

}  // namespace

void AppendRowText(std::string& line, const ForwardRow& row) {
  line.append("Dest:");
  AppendDotted(line, row.dwForwardDest);
  line.append(" Mask:");
  AppendDotted(line, row.dwForwardMask);
  line.append(" Gate:");
  AppendDotted(line, row.dwForwardNextHop);
  line.append(" Adapt:");
  AppendSigned(line, row.dwForwardIfIndex);
  line.push_back(' ');
  AppendNamed(line, "Type:", NameOf(kTypeNames, row.dwForwardType, kUnknownType),
              row.dwForwardType);
  AppendNamed(line, "Proto:", NameOf(kProtoNames, row.dwForwardProto, kUnknownProto),
              row.dwForwardProto);
  line.append("Metric:");
  AppendSigned(line, row.dwForwardMetric1);
  line.push_back(' ');
}

LogLines ListForwardTable(IpHelper& platform) {
  LogLines lines;
  ForwardRow savedRow{};

  uint32_t size = 0;
  // With no buffer and size 0 this call can only report the size needed. Any status but
  // "insufficient buffer" skips the read and ends in the failure line, even success, since there
  // is no buffer then.
  Status status = platform.GetIpForwardTable(nullptr, &size, false);
  PlatformBuffer buffer(platform, nullptr);
  if (status == kErrorInsufficientBuffer) {
    buffer = PlatformBuffer(platform, platform.Allocate(size));
    // There is no return here: the buffer check below adds the second failure line whatever the
    // next call answers.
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
  std::string line;
  for (uint32_t i = 0; i < table->dwNumEntries; ++i) {
    AppendRowLine(lines, line, i, rows[i]);
    if (rows[i].dwForwardDest == 0) {
      // A later match overwrites an earlier one, so the last wins. It is a copy, not a pointer,
      // because the buffer is released before the recap is written.
      savedRow = rows[i];
    }
  }
  buffer = PlatformBuffer(platform, nullptr);

  lines.Append("-------------------------------");
  line.clear();
  AppendRowText(line, savedRow);
  lines.Append(line);
  return lines;
}

}  // namespace korvel

#include "platform/linux/route/RouteRequest.h"

#include <linux/rtnetlink.h>
#include <sys/socket.h>

#include "platform/linux/route/RouteRowMapping.h"

namespace korvel::linux_platform {

void PutTable(NetlinkRequest& request, rtmsg& header, uint32_t table) {
  header.rtm_table = table < 256 ? static_cast<uint8_t>(table) : uint8_t{RT_TABLE_UNSPEC};
  request.PutU32(RTA_TABLE, table);
}

namespace {

void PutNextHop(NetlinkRequest& request, const ForwardRow& row) {
  if (row.dwForwardNextHop != 0) {
    request.PutBytes(RTA_GATEWAY, &row.dwForwardNextHop, sizeof row.dwForwardNextHop);
  }
  if (row.dwForwardIfIndex != 0) {
    request.PutU32(RTA_OIF, row.dwForwardIfIndex);
  }
}

}  // namespace

Error BuildCreateRequest(const ForwardRow& row, std::optional<NetlinkRequest>& request) {
  std::optional<uint8_t> prefixLength = PrefixLengthFromMask(row.dwForwardMask);
  if (!prefixLength) {
    return EINVAL;
  }
  request.emplace(RTM_NEWROUTE, NLM_F_REQUEST | NLM_F_ACK | NLM_F_CREATE | NLM_F_APPEND);
  auto* header = request->PutHeader<rtmsg>();
  header->rtm_family = AF_INET;
  header->rtm_dst_len = *prefixLength;
  header->rtm_protocol = RTPROT_STATIC;
  header->rtm_scope = RT_SCOPE_UNIVERSE;
  header->rtm_type = RTN_UNICAST;
  PutTable(*request, *header, RT_TABLE_MAIN);
  request->PutBytes(RTA_DST, &row.dwForwardDest, sizeof row.dwForwardDest);
  request->PutU32(RTA_PRIORITY, row.dwForwardMetric1);
  PutNextHop(*request, row);
  return kOk;
}

}  // namespace korvel::linux_platform

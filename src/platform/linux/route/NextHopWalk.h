#pragma once

#include <linux/rtnetlink.h>

#include <cstddef>

#include "platform/linux/LinuxError.h"
#include "platform/linux/netlink/RecordWalk.h"

namespace korvel::linux_platform {

// One rtnexthop record of RTA_MULTIPATH: its header and all its bytes, its own attributes
// included (length is rtnh_len, checked against the run).
struct NextHopRecord {
  const rtnexthop* header = nullptr;
  const char* bytes = nullptr;
  size_t length = 0;
};

static_assert(RTNH_ALIGNTO == kRecordAlignment);

// The one next-hop walk, for reading a route and for rebuilding it: hands each record of the
// RTA_MULTIPATH payload to visit, in order, after the record walk (ForEachRecord) has checked its
// header and length.
template <class Visit>
Error ForEachNextHop(const void* payload, size_t length, Visit&& visit) {
  return ForEachRecord<rtnexthop,
                       &rtnexthop::rtnh_len>(payload, length, [&](const rtnexthop& header) {
    return visit(NextHopRecord{&header, reinterpret_cast<const char*>(&header), header.rtnh_len});
  });
}

}  // namespace korvel::linux_platform

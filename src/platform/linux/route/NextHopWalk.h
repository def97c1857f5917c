#pragma once

#include <linux/rtnetlink.h>

#include <cstddef>

#include "platform/linux/LinuxError.h"

namespace korvel::linux_platform {

// One rtnexthop record of RTA_MULTIPATH: its header and all its bytes, its own attributes
// included (length is rtnh_len, checked against the run).
struct NextHopRecord {
  const rtnexthop* header = nullptr;
  const char* bytes = nullptr;
  size_t length = 0;
};

// The one next-hop walk, for reading a route and for rebuilding it: hands each record of the
// RTA_MULTIPATH payload to visit, in order, after checking that its header fits and its length
// neither undercuts the header nor runs past the payload (MalformedMessage() otherwise). The last
// record may lack its padding. visit answers an outcome; anything but success ends the walk.
template <class Visit>
Error ForEachNextHop(const void* payload, size_t length, Visit&& visit) {
  const char* at = static_cast<const char*>(payload);
  size_t left = length;
  while (left > 0) {
    if (left < sizeof(rtnexthop)) {
      return MalformedMessage();
    }
    const auto* header = reinterpret_cast<const rtnexthop*>(at);
    if (header->rtnh_len < sizeof(rtnexthop) || header->rtnh_len > left) {
      return MalformedMessage();
    }
    if (Error error = visit(NextHopRecord{header, at, header->rtnh_len}); error != kOk) {
      return error;
    }
    size_t step = RTNH_ALIGN(header->rtnh_len);
    if (step >= left) {
      break;
    }
    at += step;
    left -= step;
  }
  return kOk;
}

}  // namespace korvel::linux_platform

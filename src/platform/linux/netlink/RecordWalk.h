#pragma once

#include <linux/netlink.h>

#include <cstddef>

#include "platform/linux/LinuxError.h"

namespace korvel::linux_platform {

// Netlink lays out messages, attributes and the next hops of RTA_MULTIPATH alike: each record
// starts with a header that holds the record's whole length, and the next record starts at the
// following 4-byte boundary.
constexpr size_t kRecordAlignment = NLMSG_ALIGNTO;

constexpr size_t AlignRecord(size_t length) {
  return (length + kRecordAlignment - 1) & ~(kRecordAlignment - 1);
}

// The one walk over such a run of records in [data, data + length), which must start 4-byte
// aligned. Header is the records' header type and Length its member that holds a record's
// length. Each record's header and length are checked before visit sees it: a length that
// undercuts the header or runs past the end, or bytes left over that cannot hold a header, make
// the walk answer MalformedMessage(). The last record may lack its padding. visit answers an
// outcome; anything but success ends the walk with that outcome.
template <class Header, auto Length, class Visit>
Error ForEachRecord(const void* data, size_t length, Visit&& visit) {
  const char* at = static_cast<const char*>(data);
  size_t left = length;
  while (left >= sizeof(Header)) {
    const auto* header = reinterpret_cast<const Header*>(at);
    const size_t recordLength = header->*Length;
    if (recordLength < sizeof(Header) || recordLength > left) {
      return MalformedMessage();
    }
    if (Error error = visit(*header); error != kOk) {
      return error;
    }
    const size_t step = AlignRecord(recordLength);
    if (step >= left) {
      return kOk;
    }
    at += step;
    left -= step;
  }
  return left == 0 ? kOk : MalformedMessage();
}

}  // namespace korvel::linux_platform

#include "FuzzDatagram.h"

#include <algorithm>
#include <cstring>
#include <memory>

namespace korvel::linux_platform::fuzz {

ReplyStep WalkDatagram(const uint8_t* data, size_t size, const MessageVisitor& visit) {
  // Exactly size bytes from the heap (aligned for any scalar), so that AddressSanitizer sees a
  // read even one byte past the datagram's end.
  auto bytes = std::make_unique_for_overwrite<uint8_t[]>(size);
  std::copy_n(data, size, bytes.get());
  nlmsghdr first{};
  if (size > 0) {
    std::memcpy(&first, data, std::min(size, sizeof first));
  }
  return WalkReplyDatagram(bytes.get(), size, first.nlmsg_seq, first.nlmsg_pid, visit);
}

}  // namespace korvel::linux_platform::fuzz

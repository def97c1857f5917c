/*
 * Walks a private copy of the input with a fresh ReplyProgress, so no progress carries over
 * between calls.
 */
#include "FuzzDatagram.h"

#include <algorithm>
#include <cstring>
#include <memory>

namespace korvel::linux_platform::fuzz {

void WalkDatagram(const uint8_t* data, size_t size, const MessageVisitor& visit) {
  auto bytes = std::make_unique_for_overwrite<uint8_t[]>(size);
  std::copy_n(data, size, bytes.get());
  nlmsghdr first{};
  if (size > 0) {
    // A 10-byte input fills 10 header bytes and leaves the rest zero.
    std::memcpy(&first, data, std::min(size, sizeof first));
  }
  ReplyProgress progress;
  WalkReplyDatagram(bytes.get(), size, first.nlmsg_seq, first.nlmsg_pid, visit, progress);
}

}  // namespace korvel::linux_platform::fuzz

/*
 * Builds a netlink message in a word buffer of fixed size. The first put that does not fit sets
 * overflowed_, which stays set and makes later puts do nothing.
 */
#include "platform/linux/netlink/NetlinkRequest.h"

namespace korvel::linux_platform {

// Rounds up to whole words: a capacity of 10 bytes gets 3 words.
NetlinkRequest::NetlinkRequest(uint16_t type, uint16_t flags, size_t capacity)
    : storage_((capacity + sizeof(uint32_t) - 1) / sizeof(uint32_t)),
      message_(mnl_nlmsg_put_header(storage_.data())) {
  message_->nlmsg_type = type;
  message_->nlmsg_flags = flags;
}

bool NetlinkRequest::Fits(size_t bytes) {
  if (overflowed_ || message_->nlmsg_len + bytes > storage_.size() * sizeof(uint32_t)) {
    overflowed_ = true;
    return false;
  }
  return true;
}

void NetlinkRequest::PutU32(uint16_t type, uint32_t value) {
  PutBytes(type, &value, sizeof value);
}

void NetlinkRequest::PutBytes(uint16_t type, const void* data, size_t length) {
  // The attribute's 16-bit length includes its 4-byte header, so data may be at most 65531 bytes.
  if (overflowed_ || length > UINT16_MAX - MNL_ATTR_HDRLEN ||
      !mnl_attr_put_check(message_, storage_.size() * sizeof(uint32_t), type, length, data)) {
    overflowed_ = true;
  }
}

}  // namespace korvel::linux_platform

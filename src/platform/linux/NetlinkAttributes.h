#pragma once

#include <libmnl/libmnl.h>
#include <linux/netlink.h>

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/linux/LinuxError.h"

namespace korvel::linux_platform {

// Walks the attributes in [data, data + length), which must start 4-byte aligned. Every
// attribute's header and length are checked before visit sees it: one that runs past the end, or
// bytes left over that cannot be an attribute, make the walk answer MalformedMessage(). The last
// attribute may lack its padding. visit answers a status; anything but success ends the walk.
template <class Visit>
Error ForEachAttribute(const void* data, size_t length, Visit&& visit) {
  const char* at = static_cast<const char*>(data);
  size_t left = length;
  while (left >= sizeof(nlattr)) {
    const auto* attribute = reinterpret_cast<const nlattr*>(at);
    if (attribute->nla_len < sizeof(nlattr) || attribute->nla_len > left) {
      return MalformedMessage();
    }
    if (Error status = visit(*attribute); status != kOk) {
      return status;
    }
    size_t step = MNL_ALIGN(attribute->nla_len);
    if (step >= left) {
      return kOk;
    }
    at += step;
    left -= step;
  }
  return left == 0 ? kOk : MalformedMessage();
}

// The attributes that follow a message's fixed header of headerBytes.
template <class Visit>
Error ForEachMessageAttribute(const nlmsghdr& message, size_t headerBytes, Visit&& visit) {
  size_t payload = mnl_nlmsg_get_payload_len(&message);
  size_t offset = MNL_ALIGN(headerBytes);
  if (payload < headerBytes) {
    return MalformedMessage();
  }
  if (payload <= offset) {
    return kOk;
  }
  const char* start = static_cast<const char*>(mnl_nlmsg_get_payload(&message)) + offset;
  return ForEachAttribute(start, payload - offset, visit);
}

inline uint16_t AttributeType(const nlattr& attribute) {
  return mnl_attr_get_type(&attribute);
}

// Readers that refuse a payload of the wrong size; the value is untouched then.
bool ReadU8(const nlattr& attribute, uint8_t* value);
bool ReadU32(const nlattr& attribute, uint32_t* value);

// An IPv4 address, kept in network byte order.
bool ReadIpv4(const nlattr& attribute, uint32_t* address);

// Text up to its first NUL or the end of the payload, whichever comes first.
std::string_view ReadText(const nlattr& attribute);

}  // namespace korvel::linux_platform

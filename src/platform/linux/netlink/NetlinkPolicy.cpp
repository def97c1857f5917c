/*
 * Checks attribute payload sizes and reads the values. U32Of and Ipv4Of do not check the length
 * themselves, so FitsPolicy has to accept the attribute first.
 */
#include "platform/linux/netlink/NetlinkPolicy.h"

#include <cstring>

namespace korvel::linux_platform {

bool FitsPolicy(const nlattr& attribute, const AttributePolicy& policy) {
  size_t length = mnl_attr_get_payload_len(&attribute);
  switch (policy.kind) {
    case AttributeKind::kU32:
    case AttributeKind::kIpv4:
      return length == sizeof(uint32_t);
    case AttributeKind::kStruct:
      return length >= policy.size;
    case AttributeKind::kText:
    case AttributeKind::kBytes:
    case AttributeKind::kNextHops:
      return true;
  }
  return false;
}

uint32_t U32Of(const nlattr& attribute) {
  return mnl_attr_get_u32(&attribute);
}

uint32_t Ipv4Of(const nlattr& attribute) {
  uint32_t address = 0;
  // Copies the bytes unchanged, which keeps network byte order.
  std::memcpy(&address, mnl_attr_get_payload(&attribute), sizeof address);
  return address;
}

std::string_view TextOf(const nlattr& attribute) {
  const auto* text = static_cast<const char*>(mnl_attr_get_payload(&attribute));
  size_t length = mnl_attr_get_payload_len(&attribute);
  // The length bounds the search for a NUL: "eth0" plus NUL, 5 bytes, gives 4 characters. The view
  // points into the message and must not outlive its buffer.
  return std::string_view(text, strnlen(text, length));
}

}  // namespace korvel::linux_platform

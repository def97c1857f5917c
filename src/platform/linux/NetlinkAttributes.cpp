/*
 * Typed readers for single netlink attributes, each checking the payload length before it touches
 * the value. They expect an attribute whose own header has been checked, as ForEachAttribute does.
 */
#include "platform/linux/NetlinkAttributes.h"

#include <cstring>

namespace korvel::linux_platform {

bool ReadU8(const nlattr& attribute, uint8_t* value) {
  if (mnl_attr_validate(&attribute, MNL_TYPE_U8) < 0) {
    return false;
  }
  *value = mnl_attr_get_u8(&attribute);
  return true;
}

bool ReadU32(const nlattr& attribute, uint32_t* value) {
  if (mnl_attr_validate(&attribute, MNL_TYPE_U32) < 0) {
    return false;
  }
  *value = mnl_attr_get_u32(&attribute);
  return true;
}

bool ReadIpv4(const nlattr& attribute, uint32_t* address) {
  if (mnl_attr_get_payload_len(&attribute) != sizeof(uint32_t)) {
    return false;
  }
  // Copied byte for byte, so the address stays in network order.
  std::memcpy(address, mnl_attr_get_payload(&attribute), sizeof(uint32_t));
  return true;
}

std::string_view ReadText(const nlattr& attribute) {
  const auto* text = static_cast<const char*>(mnl_attr_get_payload(&attribute));
  size_t length = mnl_attr_get_payload_len(&attribute);
  // The payload length bounds the search, so text without a NUL is not read past its end.
  return std::string_view(text, strnlen(text, length));
}

}  // namespace korvel::linux_platform

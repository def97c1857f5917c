#pragma once

#include <cstdint>
#include <optional>

namespace korvel::linux_platform {

// How the kernel's route types and protocols read as forwarding-table types and protocols.
uint32_t ForwardTypeOf(uint8_t routeType, bool throughGateway);
uint32_t ForwardProtoOf(uint8_t routeProtocol);

// Masks are in network byte order. A prefix length above 32 counts as 32.
uint32_t MaskFromPrefixLength(uint8_t prefixLength);

// The prefix length of a contiguous mask; nothing for a mask with holes (255.0.255.0).
std::optional<uint8_t> PrefixLengthFromMask(uint32_t mask);

}  // namespace korvel::linux_platform

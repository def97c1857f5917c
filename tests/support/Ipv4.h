#pragma once

#include <array>
#include <bit>
#include <cstdint>

namespace korvel::test {

// a.b.c.d in network byte order, as rows and netlink messages hold an address.
constexpr uint32_t Ipv4(uint8_t a, uint8_t b, uint8_t c, uint8_t d) {
  return std::bit_cast<uint32_t>(std::array<uint8_t, 4>{a, b, c, d});
}

}  // namespace korvel::test

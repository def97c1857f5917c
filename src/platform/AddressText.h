#pragma once

#include <cstdint>
#include <string_view>

namespace korvel {

// The operating system's own readers of IPv4 text, so that the domain accepts exactly what the
// platform accepts. Addresses come out in network byte order.

// The strict dotted form a.b.c.d, four decimal numbers from 0 to 255 and nothing else around
// them. False, with address untouched, for any other text.
bool ParseDottedIpv4(std::string_view text, uint32_t& address);

// The classic, lenient reader (one to four parts, octal and hexadecimal numbers): the value, or
// 0xFFFFFFFF when the text is not an address in that form.
uint32_t ClassicIpv4Value(std::string_view text);

// The platforms' C readers stop at the first NUL; text that holds one is not an address,
// whatever precedes the NUL.
inline bool HoldsNul(std::string_view text) {
  return text.find('\0') != std::string_view::npos;
}

}  // namespace korvel

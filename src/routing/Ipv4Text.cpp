/*
 * Formats 32-bit values into stack buffers with std::to_chars and appends the result to the
 * caller's string, keeping what it already holds.
 */
#include "routing/Ipv4Text.h"

#include <charconv>
#include <cstring>

namespace korvel {

void AppendDotted(std::string& text, uint32_t address) {
  unsigned char bytes[4];
  std::memcpy(bytes, &address, sizeof bytes);
  char digits[16];
  char* end = digits;
  for (int i = 0; i < 4; ++i) {
    if (i > 0) {
      *end++ = '.';
    }
    end = std::to_chars(end, digits + sizeof digits, bytes[i]).ptr;
  }
  text.append(digits, end);
}

void AppendSigned(std::string& text, uint32_t value) {
  // The longest value, -2147483648, takes 11 characters.
  char digits[12];
  char* end = std::to_chars(digits, digits + sizeof digits, static_cast<int32_t>(value)).ptr;
  text.append(digits, end);
}

}  // namespace korvel

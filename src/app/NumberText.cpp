/*
 * Turns edit text into numbers in two steps: ReadLeadingInteger parses and saturates in 64 bits,
 * then the field readers narrow the result. The byte field refuses what does not fit, while the
 * int field clamps it.
 */
#include "app/NumberText.h"

#include <limits>

namespace korvel {

namespace {

constexpr size_t kMaxCharactersRead = 63;

bool IsBlank(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

}  // namespace

std::optional<int64_t> ReadLeadingInteger(std::string_view text) {
  // The cut comes before the blanks are skipped, so 63 leading blanks leave no digit to find and
  // the result is nullopt.
  text = text.substr(0, kMaxCharactersRead);
  size_t at = 0;
  while (at < text.size() && IsBlank(text[at])) {
    ++at;
  }
  bool negative = false;
  if (at < text.size() && (text[at] == '+' || text[at] == '-')) {
    negative = text[at] == '-';
    ++at;
  }
  if (at >= text.size() || !IsDigit(text[at])) {
    return std::nullopt;
  }
  // Past 2^32 every value saturates alike, so stop growing there.
  constexpr int64_t kCeiling = int64_t{1} << 32;
  int64_t magnitude = 0;
  for (; at < text.size() && IsDigit(text[at]); ++at) {
    magnitude = magnitude * 10 + (text[at] - '0');
    // Clamping inside the loop keeps the next multiplication by 10 far below the int64_t limit,
    // however many digits follow.
    if (magnitude > kCeiling) {
      magnitude = kCeiling;
    }
  }
  return negative ? -magnitude : magnitude;
}

std::optional<uint8_t> ReadByteField(std::string_view text) {
  std::optional<int64_t> value = ReadLeadingInteger(text);
  // "300" and "-1" give nullopt, but "12abc" gives 12.
  if (!value || *value < 0 || *value > 255) {
    return std::nullopt;
  }
  return static_cast<uint8_t>(*value);
}

std::optional<int32_t> ReadIntField(std::string_view text) {
  std::optional<int64_t> value = ReadLeadingInteger(text);
  if (!value) {
    return std::nullopt;
  }
  constexpr int64_t kMin = std::numeric_limits<int32_t>::min();
  constexpr int64_t kMax = std::numeric_limits<int32_t>::max();
  // "3000000000" becomes 2147483647.
  return static_cast<int32_t>(*value < kMin ? kMin : (*value > kMax ? kMax : *value));
}

}  // namespace korvel

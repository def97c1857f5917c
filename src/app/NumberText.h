#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace korvel {

// Reads an edit's number as the dialog's data exchange does: at most the first 63 characters,
// leading white space skipped, an optional sign, at least one decimal digit, the rest ignored.
// A number beyond 32 bits saturates.
std::optional<int64_t> ReadLeadingInteger(std::string_view text);

// The byte field: 0 to 255.
std::optional<uint8_t> ReadByteField(std::string_view text);

// The int field: any signed 32-bit number.
std::optional<int32_t> ReadIntField(std::string_view text);

}  // namespace korvel

#pragma once

#include <string>
#include <string_view>

namespace korvel {

// The core keeps UTF-8; the platform's wide calls take UTF-16. Invalid input never fails a
// conversion: the platform's replacement character stands in for what cannot be decoded.
std::wstring WidenUtf8(std::string_view text);
std::string NarrowToUtf8(std::wstring_view text);

// Text in the system's ANSI code page (what the adapter query's address texts are) as UTF-8.
std::string AnsiToUtf8(std::string_view text);

}  // namespace korvel

/*
 * Converts text between UTF-8, the ANSI code page and UTF-16, calling the system once to measure
 * and once to fill a string of that size. ANSI text passes through UTF-16 on its way to UTF-8.
 */
#include "platform/windows/WideText.h"

#include <windows.h>

#include <limits>

namespace korvel {

namespace {

std::wstring Widen(std::string_view text, UINT codePage) {
  // The system calls take an int length and reject 0, so empty or longer text ends here as an
  // empty string.
  if (text.empty() || text.size() > static_cast<size_t>(std::numeric_limits<int>::max())) {
    return {};
  }
  const int length = static_cast<int>(text.size());
  // With the length given, the text needs no terminator and none is counted: "abc" measures 3.
  const int wide = MultiByteToWideChar(codePage, 0, text.data(), length, nullptr, 0);
  if (wide <= 0) {
    return {};
  }
  std::wstring result(static_cast<size_t>(wide), L'\0');
  MultiByteToWideChar(codePage, 0, text.data(), length, result.data(), wide);
  return result;
}

}  // namespace

std::wstring WidenUtf8(std::string_view text) {
  return Widen(text, CP_UTF8);
}

std::string NarrowToUtf8(std::wstring_view text) {
  if (text.empty() || text.size() > static_cast<size_t>(std::numeric_limits<int>::max())) {
    return {};
  }
  const int length = static_cast<int>(text.size());
  const int bytes =
      WideCharToMultiByte(CP_UTF8, 0, text.data(), length, nullptr, 0, nullptr, nullptr);
  if (bytes <= 0) {
    return {};
  }
  std::string result(static_cast<size_t>(bytes), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), length, result.data(), bytes, nullptr, nullptr);
  return result;
}

std::string AnsiToUtf8(std::string_view text) {
  return NarrowToUtf8(Widen(text, CP_ACP));
}

}  // namespace korvel

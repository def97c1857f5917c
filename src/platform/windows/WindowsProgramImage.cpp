/*
 * Reads the running executable's file and product version numbers from its version resource.
 * Failure at any step gives no value, never a half-filled record.
 */
#include "platform/windows/WindowsProgramImage.h"

#include <windows.h>

#include <vector>

namespace korvel {

namespace {

// The path buffer the caption has always used: a longer path reads as no version.
constexpr DWORD kPathCharacters = 310;

// Each DWORD packs two numbers, high word first: 0x00020005 and 0x0001000A give 2, 5, 1, 10.
VersionNumbers NumbersOf(DWORD mostSignificant, DWORD leastSignificant) {
  return {HIWORD(mostSignificant), LOWORD(mostSignificant), HIWORD(leastSignificant),
          LOWORD(leastSignificant)};
}

}  // namespace

std::optional<VersionRecord> WindowsProgramImage::ReadVersionRecord() {
  wchar_t path[kPathCharacters];
  const DWORD length = GetModuleFileNameW(nullptr, path, kPathCharacters);
  // A truncated path returns the buffer size itself, so 309 characters plus the terminator is the
  // longest that passes.
  if (length == 0 || length >= kPathCharacters) {
    return std::nullopt;
  }
  DWORD handle = 0;
  const DWORD size = GetFileVersionInfoSizeW(path, &handle);
  if (size == 0) {
    return std::nullopt;
  }
  std::vector<BYTE> block(size);
  if (!GetFileVersionInfoW(path, 0, size, block.data())) {
    return std::nullopt;
  }
  void* fixed = nullptr;
  UINT fixedSize = 0;
  if (!VerQueryValueW(block.data(), L"\\", &fixed, &fixedSize) || fixed == nullptr ||
      fixedSize < sizeof(VS_FIXEDFILEINFO)) {
    return std::nullopt;
  }
  // This points into the block, so the numbers are copied out before it goes.
  const auto* info = static_cast<const VS_FIXEDFILEINFO*>(fixed);
  VersionRecord record;
  record.file = NumbersOf(info->dwFileVersionMS, info->dwFileVersionLS);
  record.product = NumbersOf(info->dwProductVersionMS, info->dwProductVersionLS);
  return record;
}

}  // namespace korvel

/*
 * Builds the caption's version text from the program image; a null image and an unreadable record
 * end in the same fallback, so the result is not empty.
 */
#include "app/ProductVersion.h"

#include <optional>

namespace korvel {

namespace {

constexpr char kUnknownVersion[] = "Unknown Version";

}  // namespace

std::string FormatVersionNumbers(const VersionNumbers& version) {
  return std::to_string(version.major) + '.' + std::to_string(version.minor) + '.' +
         std::to_string(version.third) + '.' + std::to_string(version.fourth);
}

std::string GetProductVersion(ProgramImage* image) {
  if (image == nullptr) {
    return kUnknownVersion;
  }
  std::optional<VersionRecord> record = image->ReadVersionRecord();
  if (!record) {
    return kUnknownVersion;
  }
  return FormatVersionNumbers(record->product);
}

}  // namespace korvel

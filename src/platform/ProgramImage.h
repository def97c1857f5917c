#pragma once

#include <cstdint>
#include <optional>

namespace korvel {

// Four 16-bit version numbers, most significant first: 1.0.0.2 is {1, 0, 0, 2}.
struct VersionNumbers {
  uint16_t major = 0;
  uint16_t minor = 0;
  uint16_t third = 0;
  uint16_t fourth = 0;

  friend bool operator==(const VersionNumbers&, const VersionNumbers&) = default;
};

// The version record that the build writes into the program's own file. File and product
// versions are kept apart, as a release may bump one without the other.
struct VersionRecord {
  VersionNumbers file;
  VersionNumbers product;

  friend bool operator==(const VersionRecord&, const VersionRecord&) = default;
};

// The running program's own executable, as far as the dialog needs it.
class ProgramImage {
 public:
  virtual ~ProgramImage() = default;

  // Nothing when the file cannot be found or read, or carries no well-formed record.
  virtual std::optional<VersionRecord> ReadVersionRecord() = 0;
};

}  // namespace korvel

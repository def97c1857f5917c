#pragma once

#include <elf.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ProgramImage.h"

namespace korvel::testing {

// The probe program as the build made it, with its version record.
inline const std::filesystem::path kProbe = KORVEL_VERSION_PROBE;

std::vector<std::byte> ReadFileBytes(const std::filesystem::path& path);

// Writes bytes to a new file that may be run.
void WriteExecutable(const std::filesystem::path& path, std::span<const std::byte> bytes);

// Where the build's note starts in a file: found by its header and owner bytes, independently of
// the reader under test. Nothing unless exactly one such note is there.
std::optional<size_t> FindVersionNoteBytes(std::span<const std::byte> bytes);

// Writes new file and product versions into the note that starts at noteOffset.
void PatchVersionNote(std::span<std::byte> bytes, size_t noteOffset, const VersionRecord& record);

// A value of type T at an offset of a byte buffer, read and written without alignment demands.
template <typename T>
T Get(std::span<const std::byte> bytes, size_t offset) {
  T value;
  std::memcpy(&value, bytes.data() + offset, sizeof(T));
  return value;
}
template <typename T>
void Put(std::span<std::byte> bytes, size_t offset, const T& value) {
  std::memcpy(bytes.data() + offset, &value, sizeof(T));
}

// A directory of its own under the system's temporary directory, removed with everything in it.
class ScratchDirectory {
 public:
  ScratchDirectory();
  ScratchDirectory(const ScratchDirectory&) = delete;
  ScratchDirectory& operator=(const ScratchDirectory&) = delete;
  ~ScratchDirectory();
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

struct RunResult {
  bool exitedWithZero = false;
  std::string output;  // standard output, trailing line end removed
};

RunResult RunProgram(const std::filesystem::path& program);

// Runs a tool with arguments through the shell, every argument quoted; true when it succeeded.
bool RunTool(const std::string& tool, const std::vector<std::string>& arguments,
             std::string* output = nullptr);

}  // namespace korvel::testing

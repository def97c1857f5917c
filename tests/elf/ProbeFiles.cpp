/*
 * Gives the ELF tests file contents as bytes, edits to the version note inside them, and a way to
 * run programs. A file is read whole, patched in memory at a note offset and written out again as
 * something executable. Programs and tools share one path through the shell: their words are
 * quoted, the output is collected, and success means a normal exit with status 0.
 */
#include "elf/ProbeFiles.h"

#include <stdio.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <fstream>
#include <iterator>
#include <stdexcept>

#include "platform/linux/image/VersionNoteLayout.h"

namespace korvel::testing {
using namespace korvel::linux_platform;

namespace {

std::string Quoted(const std::string& text) {
  std::string quoted = "'";
  for (char c : text) {
    // Within single quotes only the quote itself is special to the shell, so it closes the string,
    // adds an escaped quote and reopens: it's becomes 'it'\''s'.
    quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  }
  return quoted + "'";
}

bool RunShell(const std::string& command, std::string* output) {
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) {
    return false;
  }
  std::string text;
  char chunk[4096];
  size_t got;
  // Reads to the end before pclose, so the command is not cut off while it still has output to
  // write.
  while ((got = fread(chunk, 1, sizeof(chunk), pipe)) > 0) {
    text.append(chunk, got);
  }
  int status = pclose(pipe);
  if (output != nullptr) {
    *output = text;
  }
  // A command killed by a signal has no exit code and counts as failed.
  return status != -1 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace

std::vector<std::byte> ReadFileBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    throw std::runtime_error("cannot read " + path.string());
  }
  // The extra parentheses keep this from being parsed as a function declaration.
  std::vector<char> chars((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<std::byte> bytes(chars.size());
  std::memcpy(bytes.data(), chars.data(), chars.size());
  return bytes;
}

void WriteExecutable(const std::filesystem::path& path, std::span<const std::byte> bytes) {
  {
    // The inner block closes the stream before anyone runs the file, as Linux refuses to execute
    // one that is open for writing.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    if (!out) {
      throw std::runtime_error("cannot write " + path.string());
    }
  }
  std::filesystem::permissions(path, std::filesystem::perms::owner_all);
}

std::optional<size_t> FindVersionNoteBytes(std::span<const std::byte> bytes) {
  const uint32_t header[3] = {sizeof(version_note::kOwner), sizeof(version_note::Descriptor),
                              version_note::kType};
  // The zero fill stands for the padding behind the owner's name.
  std::byte pattern[sizeof(header) + 8] = {};
  std::memcpy(pattern, header, sizeof(header));
  std::memcpy(pattern + sizeof(header), version_note::kOwner, sizeof(version_note::kOwner));

  std::optional<size_t> found;
  const size_t noteSize = sizeof(version_note::Note);
  // Adding on the left avoids the wrap that subtracting would give for a file shorter than a note.
  for (size_t offset = 0; offset + noteSize <= bytes.size(); offset += 4) {
    if (std::memcmp(bytes.data() + offset, pattern, sizeof(pattern)) == 0) {
      if (found) {
        return std::nullopt;
      }
      found = offset;
    }
  }
  return found;
}

// The descriptor holds four 32-bit words after the 12-byte header and the padded owner: file
// then product version, each as a most significant word (major, minor) and a least significant
// one (third, fourth), the first number of each pair in the high half.
void PatchVersionNote(std::span<std::byte> bytes, size_t noteOffset, const VersionRecord& record) {
  // Widened before the shift, because 65535 << 16 does not fit an int. 2 and 10 give 0x0002000A.
  auto word = [](uint16_t high, uint16_t low) { return uint32_t{high} << 16 | low; };
  const uint32_t words[4] = {word(record.file.major, record.file.minor),
                             word(record.file.third, record.file.fourth),
                             word(record.product.major, record.product.minor),
                             word(record.product.third, record.product.fourth)};
  // No bounds are checked, so the caller must provide 36 bytes from noteOffset on.
  Put(bytes, noteOffset + 12 + 8, words);
}

ScratchDirectory::ScratchDirectory() {
  std::string pattern = (std::filesystem::temp_directory_path() / "korvel-elf-XXXXXX").string();
  // mkdtemp replaces the X characters in place, so pattern holds the real name afterwards.
  if (mkdtemp(pattern.data()) == nullptr) {
    throw std::runtime_error("cannot make a scratch directory");
  }
  path_ = std::filesystem::canonical(pattern);
}

ScratchDirectory::~ScratchDirectory() {
  // The overload with an error code does not throw on a failed removal, which would end the
  // program from a destructor.
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

RunResult RunProgram(const std::filesystem::path& program) {
  RunResult result;
  result.exitedWithZero = RunShell(Quoted(program.string()), &result.output);
  while (!result.output.empty() && result.output.back() == '\n') {
    result.output.pop_back();
  }
  return result;
}

bool RunTool(const std::string& tool, const std::vector<std::string>& arguments,
             std::string* output) {
  std::string command = Quoted(tool);
  for (const std::string& argument : arguments) {
    command += ' ' + Quoted(argument);
  }
  // Error output joins standard output here, unlike in RunProgram.
  return RunShell(command + " 2>&1", output);
}

}  // namespace korvel::testing

#include <gtest/gtest.h>
#include <link.h>

#include <filesystem>
#include <string>

#include "app/ProductVersion.h"
#include "elf/ProbeFiles.h"

namespace korvel::testing {
namespace {

namespace fs = std::filesystem;

constexpr char kUnknownVersion[] = "Unknown Version";

// Copies of the probe program, run as the application runs: each reads its own file.
class VersionProbeTest : public ::testing::Test {
 protected:
  void SetUp() override { probe = ReadFileBytes(kProbe); }

  // The probe's output, failing the test when the probe does not run to a normal end.
  std::string RunCopy(const fs::path& copy) {
    RunResult result = RunProgram(copy);
    EXPECT_TRUE(result.exitedWithZero) << copy << " did not run: " << result.output;
    return result.output;
  }

  std::string ReadelfNotes(const fs::path& file) {
    std::string output;
    EXPECT_TRUE(RunTool(KORVEL_READELF, {"--wide", "--notes", file.string()}, &output)) << output;
    return output;
  }

  ScratchDirectory scratch;
  std::vector<std::byte> probe;
};

TEST_F(VersionProbeTest, ProbeShowsTheVersionTheBuildSet) {
  EXPECT_EQ(RunCopy(kProbe), KORVEL_BUILD_VERSION);
  const std::string notes = ReadelfNotes(kProbe);
  EXPECT_NE(notes.find(".note.korvel.version"), std::string::npos) << notes;
  EXPECT_NE(notes.find("Korvel"), std::string::npos) << notes;
}

TEST_F(VersionProbeTest, CopyWithoutTheRecordShowsUnknownVersion) {
  const fs::path copy = scratch.path() / "korvel_version_probe";
  std::string output;
  ASSERT_TRUE(RunTool(KORVEL_OBJCOPY,
                      {"--remove-section", ".note.korvel.version", kProbe.string(), copy.string()},
                      &output))
      << output;
  EXPECT_EQ(ReadelfNotes(copy).find("Korvel"), std::string::npos);
  EXPECT_EQ(RunCopy(copy), kUnknownVersion);
}

// Cut inside the section headers, which follow everything the loader maps: the copy still runs.
TEST_F(VersionProbeTest, CopyCutShortShowsUnknownVersion) {
  const auto header = Get<ElfW(Ehdr)>(probe, 0);
  ASSERT_GE(header.e_shoff, header.e_phoff) << "the section headers are expected at the end";
  const size_t cuts[] = {header.e_shoff, header.e_shoff + sizeof(ElfW(Shdr)) + 3,
                         probe.size() - sizeof(ElfW(Shdr))};
  for (size_t cut : cuts) {
    const fs::path copy = scratch.path() / ("cut-" + std::to_string(cut));
    WriteExecutable(copy, std::span(probe).first(cut));
    EXPECT_EQ(RunCopy(copy), kUnknownVersion) << "cut at " << cut;
  }
}

TEST_F(VersionProbeTest, CopyWithChangedNumbersShowsItsProductVersion) {
  const std::optional<size_t> note = FindVersionNoteBytes(probe);
  ASSERT_TRUE(note.has_value()) << "the probe should hold exactly one version note";
  struct Case {
    VersionRecord record;
    const char* expected;
  } cases[] = {
      {{{2, 10, 300, 65535}, {2, 10, 300, 65535}}, "2.10.300.65535"},
      {{{9, 9, 9, 9}, {1, 0, 0, 2}}, "1.0.0.2"},
      {{{1, 0, 0, 2}, {4, 3, 2, 1}}, "4.3.2.1"},
  };
  for (const Case& c : cases) {
    std::vector<std::byte> bytes = probe;
    PatchVersionNote(bytes, *note, c.record);
    const fs::path copy = scratch.path() / (std::string("patched-") + c.expected);
    WriteExecutable(copy, bytes);
    EXPECT_EQ(RunCopy(copy), c.expected);
  }
}

// The program's path is read into a buffer of 310 characters, its terminating zero included.
TEST_F(VersionProbeTest, PathLongerThanTheBufferShowsUnknownVersion) {
  const std::string name = "probe";
  struct Case {
    size_t pathLength;
    std::string expected;
  } cases[] = {
      {309, KORVEL_BUILD_VERSION},
      {310, kUnknownVersion},
      {400, kUnknownVersion},
  };
  for (const Case& c : cases) {
    // Directories of at most 200 characters each, so that no name passes the file system's limit.
    fs::path directory = scratch.path() / std::to_string(c.pathLength);
    fs::create_directory(directory);
    ASSERT_LT(directory.string().size() + 1 + name.size() + 2, c.pathLength)
        << "the temporary directory's path is too long for this test";
    size_t remaining = c.pathLength - directory.string().size() - 1 - name.size();
    while (remaining > 0) {
      size_t part = std::min<size_t>(remaining, 200);
      if (remaining - part == 1) {
        --part;  // leave room for a separator and one character
      }
      directory /= std::string(part - 1, 'd');
      remaining -= part;
    }
    fs::create_directories(directory);
    const fs::path copy = directory / name;
    ASSERT_EQ(copy.string().size(), c.pathLength);
    fs::copy_file(kProbe, copy);
    EXPECT_EQ(RunCopy(copy), c.expected) << c.pathLength << " characters";
  }
}

}  // namespace
}  // namespace korvel::testing

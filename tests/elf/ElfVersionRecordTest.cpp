/*
 * Runs ReadElfVersionRecord over whole ELF files held in memory, taken from the built probe or
 * assembled here byte by byte. For the probe, the fixture loads the file before each test and
 * Locate works out the offsets that the patching, damaging and cutting steps aim at, independently
 * of the reader. A test changes a copy or takes a prefix, passes it to Read and compares the
 * record, or its product version as text, with what the change should leave. The assembled files
 * are built from the inside out: descriptor, note, joined notes, then the ELF file around them.
 */
#include <gtest/gtest.h>
#include <link.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <random>
#include <string>

#include "app/ProductVersion.h"
#include "elf/ProbeFiles.h"
#include "platform/linux/image/ByteSource.h"
#include "platform/linux/image/ElfVersionRecord.h"
#include "platform/linux/image/VersionNoteLayout.h"

namespace korvel::testing {
using namespace korvel::linux_platform;
namespace {

using Bytes = std::vector<std::byte>;

// Takes a span, so a whole buffer and a prefix of one, as the cut test passes, are read the same
// way.
std::optional<VersionRecord> Read(std::span<const std::byte> bytes) {
  MemoryByteSource source(bytes);
  return ReadElfVersionRecord(source);
}

// A missing record becomes "none", so one string comparison covers both outcomes and a record that
// should not be there shows its numbers in the failure message.
std::string ProductText(const std::optional<VersionRecord>& record) {
  return record ? FormatVersionNumbers(record->product) : "none";
}

// Where the probe's own structures sit, found by a plain walk of its well-formed headers.
struct ProbeLayout {
  ElfW(Ehdr) header;
  // Offsets count from the start of the file. In versionSectionHeader, 0 can stand for "not found"
  // because the ELF header itself lies there.
  size_t namesSectionHeader = 0;
  size_t versionSectionHeader = 0;
  size_t note = 0;
};

// Follows the headers without checking any offset, so it must be given the undamaged probe.
// Damaged copies are then addressed through the layout found here.
ProbeLayout Locate(std::span<const std::byte> bytes) {
  ProbeLayout layout;
  layout.header = Get<ElfW(Ehdr)>(bytes, 0);
  // e_shstrndx is the index of the section that holds the section names. With 64-byte headers,
  // index 30 lies 1920 bytes after e_shoff.
  layout.namesSectionHeader = layout.header.e_shoff + layout.header.e_shstrndx * sizeof(ElfW(Shdr));
  const auto names = Get<ElfW(Shdr)>(bytes, layout.namesSectionHeader);
  for (size_t i = 0; i < layout.header.e_shnum; ++i) {
    const size_t at = layout.header.e_shoff + i * sizeof(ElfW(Shdr));
    const auto section = Get<ElfW(Shdr)>(bytes, at);
    // sh_name is an offset into the name table, not into the file, so the table's own offset is
    // added first.
    const char* name =
        reinterpret_cast<const char*>(bytes.data() + names.sh_offset + section.sh_name);
    if (std::strcmp(name, ".note.korvel.version") == 0) {
      layout.versionSectionHeader = at;
      // Takes the note to begin at the section's first byte.
      layout.note = section.sh_offset;
    }
  }
  return layout;
}

class ProbeBytesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    probe = ReadFileBytes(kProbe);
    layout = Locate(probe);
    // A fatal failure in SetUp keeps the test body from running with offsets that point nowhere.
    ASSERT_NE(layout.versionSectionHeader, 0u) << "the probe has no .note.korvel.version section";
  }

  // Changes one field of a section header of the probe.
  template <typename Field>
  static std::function<void(Bytes&, const ProbeLayout&)> SetSectionField(size_t ProbeLayout::*which,
                                                                         Field ElfW(Shdr)::*field,
                                                                         Field value) {
    // Captures by value because the closure outlives this call. The layout arrives only when the
    // closure runs, so a case names the header by member pointer instead of by offset.
    return [=](Bytes& bytes, const ProbeLayout& layout) {
      auto section = Get<ElfW(Shdr)>(bytes, layout.*which);
      section.*field = value;
      Put(bytes, layout.*which, section);
    };
  }
  // Callers name Field explicitly: the literal 0 is an int while e_shnum is a 16-bit type, so
  // deduction from both arguments would conflict.
  template <typename Field>
  static std::function<void(Bytes&, const ProbeLayout&)> SetHeaderField(Field ElfW(Ehdr)::*field,
                                                                        Field value) {
    return [=](Bytes& bytes, const ProbeLayout&) {
      auto header = Get<ElfW(Ehdr)>(bytes, 0);
      header.*field = value;
      Put(bytes, 0, header);
    };
  }
  // A note starts with three 32-bit words: 0 is the owner's size, 1 the descriptor's size and 2
  // the type. Index 1 therefore writes at note + 4.
  static std::function<void(Bytes&, const ProbeLayout&)> SetNoteWord(size_t index, uint32_t value) {
    return [=](Bytes& bytes, const ProbeLayout& layout) {
      Put(bytes, layout.note + 4 * index, value);
    };
  }

  // Tests change copies and leave this buffer as loaded, so it can serve as the reference for
  // repairs and comparisons.
  Bytes probe;
  ProbeLayout layout;
};

TEST_F(ProbeBytesTest, ReadsTheVersionsTheBuildWrote) {
  std::optional<VersionRecord> record = Read(probe);
  ASSERT_TRUE(record.has_value());
  // The build writes one value for both versions, so a mix-up of the two shows only in the next
  // test, where they differ.
  EXPECT_EQ(FormatVersionNumbers(record->product), KORVEL_BUILD_VERSION);
  EXPECT_EQ(FormatVersionNumbers(record->file), KORVEL_BUILD_VERSION);
}

TEST_F(ProbeBytesTest, ReadsChangedNumbersBackAsWritten) {
  // 65535 fills a 16-bit half, unequal pairs reveal file and product exchanged, and all zeros must
  // still count as a record.
  const VersionRecord cases[] = {
      {{2, 10, 300, 65535}, {2, 10, 300, 65535}},
      {{9, 8, 7, 6}, {1, 0, 0, 2}},
      {{1, 0, 0, 2}, {3, 0, 0, 1}},
      {{0, 0, 0, 0}, {0, 0, 0, 0}},
      {{65535, 65535, 65535, 65535}, {65535, 1, 65535, 1}},
  };
  for (const VersionRecord& expected : cases) {
    Bytes bytes = probe;
    PatchVersionNote(bytes, layout.note, expected);
    std::optional<VersionRecord> record = Read(bytes);
    ASSERT_TRUE(record.has_value());
    EXPECT_EQ(*record, expected) << FormatVersionNumbers(expected.file) << " / "
                                 << FormatVersionNumbers(expected.product);
  }
}

TEST_F(ProbeBytesTest, DamagedHeadersGiveNoRecord) {
  using Shdr = ElfW(Shdr);
  using Ehdr = ElfW(Ehdr);
  const auto names = &ProbeLayout::namesSectionHeader;
  const auto version = &ProbeLayout::versionSectionHeader;
  // Each case must cost the record. Of the huge note sizes, 0xFFFFFFFF wraps to 0 when rounded up
  // to 4 in 32-bit arithmetic, while 0xFFFFFFFC is already a multiple of 4 and stays huge. Byte 12
  // + 5 of the note is the last letter of the owner, which follows the 12-byte header.
  struct Case {
    const char* what;
    std::function<void(Bytes&, const ProbeLayout&)> damage;
  } cases[] = {
      {"not ELF", [](Bytes& b, const ProbeLayout&) { b[1] = std::byte{'X'}; }},
      {"other class",
       [](Bytes& b, const ProbeLayout&) {
         // Picks the class that does not match this build's pointer size, so the case holds in
         // 32-bit and 64-bit builds alike.
         b[EI_CLASS] = static_cast<std::byte>(sizeof(void*) == 8 ? ELFCLASS32 : ELFCLASS64);
       }},
      {"other byte order",
       [](Bytes& b, const ProbeLayout&) {
         const bool little = b[EI_DATA] == std::byte{ELFDATA2LSB};
         b[EI_DATA] = static_cast<std::byte>(little ? ELFDATA2MSB : ELFDATA2LSB);
       }},
      {"section headers past the end", SetHeaderField<ElfW(Off)>(&Ehdr::e_shoff, 1u << 30)},
      {"section headers at the last offset",
       SetHeaderField<ElfW(Off)>(&Ehdr::e_shoff, ~ElfW(Off){0})},
      {"section count ends before it",
       [](Bytes& b, const ProbeLayout& l) {
         // The count becomes the version section's own index: at index 5 it covers headers 0 to 4
         // and stops just before it. The section's bytes stay in the file, so only the count
         // excludes it.
         auto header = Get<Ehdr>(b, 0);
         header.e_shnum =
             static_cast<ElfW(Half)>((l.versionSectionHeader - header.e_shoff) / sizeof(Shdr));
         Put(b, 0, header);
       }},
      {"no section headers", SetHeaderField<ElfW(Half)>(&Ehdr::e_shnum, 0)},
      {"wrong section header size", SetHeaderField<ElfW(Half)>(&Ehdr::e_shentsize, 32)},
      {"name table index out of range", SetHeaderField<ElfW(Half)>(&Ehdr::e_shstrndx, 0xFFF0)},
      {"name table index escaped", SetHeaderField<ElfW(Half)>(&Ehdr::e_shstrndx, SHN_XINDEX)},
      {"name table past the end", SetSectionField<ElfW(Off)>(names, &Shdr::sh_offset, 1u << 30)},
      {"name table wraps around",
       SetSectionField<ElfW(Off)>(names, &Shdr::sh_offset, ~ElfW(Off){0} - 4)},
      {"name table empty", SetSectionField<decltype(Shdr::sh_size)>(names, &Shdr::sh_size, 0)},
      {"section name out of the table", SetSectionField<ElfW(Word)>(version, &Shdr::sh_name, ~0u)},
      {"section is not a note", SetSectionField<ElfW(Word)>(version, &Shdr::sh_type, SHT_PROGBITS)},
      {"section past the end", SetSectionField<ElfW(Off)>(version, &Shdr::sh_offset, 1u << 30)},
      {"section wraps around",
       SetSectionField<ElfW(Off)>(version, &Shdr::sh_offset, ~ElfW(Off){0} - 8)},
      {"section size huge", SetSectionField<decltype(Shdr::sh_size)>(version, &Shdr::sh_size,
                                                                     ~decltype(Shdr::sh_size){0})},
      {"section cut before the descriptor",
       SetSectionField<decltype(Shdr::sh_size)>(version, &Shdr::sh_size, 24)},
      {"owner size huge", SetNoteWord(0, 0xFFFFFFFF)},
      {"descriptor size huge", SetNoteWord(1, 0xFFFFFFFC)},
      {"descriptor too short", SetNoteWord(1, 12)},
      {"other note type", SetNoteWord(2, 2)},
      {"other owner", [](Bytes& b, const ProbeLayout& l) { b[l.note + 12 + 5] = std::byte{'x'}; }},
  };
  for (const Case& c : cases) {
    // A fresh copy for each case keeps one case's damage out of the next.
    Bytes bytes = probe;
    c.damage(bytes, layout);
    EXPECT_EQ(ProductText(Read(bytes)), "none") << c.what;
  }
}

// A file cut anywhere gives the record exactly when everything the reader needs is still there.
TEST_F(ProbeBytesTest, CutFilesGiveNoRecordOrTheWholeOne) {
  const std::optional<VersionRecord> whole = Read(probe);
  ASSERT_TRUE(whole.has_value());
  // What the reader needs: the headers up to its section's, its section's name and its note.
  const auto names = Get<ElfW(Shdr)>(probe, layout.namesSectionHeader);
  const auto version = Get<ElfW(Shdr)>(probe, layout.versionSectionHeader);
  // A cut removes everything behind it, so the part that ends last decides. sizeof counts the
  // literal's closing zero: 20 characters make 21 bytes, so the name is needed with its
  // terminator.
  const size_t needed = std::max({
      layout.versionSectionHeader + sizeof(ElfW(Shdr)),
      layout.namesSectionHeader + sizeof(ElfW(Shdr)),
      names.sh_offset + version.sh_name + sizeof(".note.korvel.version"),
      layout.note + sizeof(version_note::Note),
  });
  // Both ends are included: length 0 is an empty file and the last length is the untouched probe.
  // At exactly the needed length a record is already due.
  for (size_t length = 0; length <= probe.size(); ++length) {
    std::optional<VersionRecord> record = Read(std::span(probe).first(length));
    if (length < needed) {
      ASSERT_FALSE(record.has_value()) << "cut at " << length;
    } else {
      ASSERT_EQ(record, whole) << "cut at " << length;
    }
  }
}

// Random damage to the headers and the note may give anything but must be read safely (run
// under the sanitizers this finds reads outside the file), the same way each time, and must not
// stay with the reader: the file repaired reads as before. Some damage must cost the record, or
// the rounds never reached what the reader checks.
TEST_F(ProbeBytesTest, RandomDamageIsReadSafely) {
  const std::optional<VersionRecord> whole = Read(probe);
  ASSERT_TRUE(whole.has_value());
  int roundsWithoutRecord = 0;
  // The standard fixes the output of mt19937 but not that of its distributions, so a constant seed
  // with plain remainders gives the same damage with any standard library.
  std::mt19937 random(20240611);
  // Each row is a start and a length. The note's 36 bytes are 12 of header, 8 of padded owner and
  // 16 of descriptor.
  const size_t regions[][2] = {
      {0, sizeof(ElfW(Ehdr))},
      {layout.header.e_shoff, size_t{layout.header.e_shnum} * sizeof(ElfW(Shdr))},
      {layout.note, 36},
  };
  Bytes bytes = probe;
  for (int round = 0; round < 3000; ++round) {
    std::vector<size_t> damaged;
    // Damages one to four bytes. The region is drawn before the byte, so the small note is hit
    // about as often as the larger header table. A drawn value may equal the old one, so a round
    // can change nothing.
    for (int flips = 1 + static_cast<int>(random() % 4); flips > 0; --flips) {
      const auto& region = regions[random() % std::size(regions)];
      damaged.push_back(region[0] + random() % region[1]);
      bytes[damaged.back()] = static_cast<std::byte>(random());
    }
    // Two reads of the same bytes must agree, or the result would depend on something besides the
    // file.
    const std::optional<VersionRecord> damagedRecord = Read(bytes);
    ASSERT_EQ(Read(bytes), damagedRecord) << "round " << round;
    roundsWithoutRecord += damagedRecord.has_value() ? 0 : 1;
    // Restoring from the probe and not from saved values also repairs a byte that was hit twice.
    for (size_t at : damaged) {
      bytes[at] = probe[at];  // undamaged again for the next round
    }
    ASSERT_EQ(Read(bytes), whole) << "round " << round;
  }
  EXPECT_GT(roundsWithoutRecord, 0);
}

// Files made here, to reach note layouts that the linker does not produce for the probe.
Bytes Note(std::string_view owner, uint32_t type, std::span<const std::byte> descriptor,
           size_t alignment = 4) {
  // Rounds a size up to a multiple of the alignment: with 4, a 7-byte owner and a 5-byte
  // descriptor take 8 bytes each.
  auto padded = [alignment](size_t size) { return (size + alignment - 1) / alignment * alignment; };
  Bytes bytes(12 + padded(owner.size() + 1) + padded(descriptor.size()));
  // The header holds the sizes before padding, the owner's with its closing zero: "Korvel" gives 7
  // although it occupies 8. The closing zero and the padding come from the vector's zero fill.
  const uint32_t header[3] = {static_cast<uint32_t>(owner.size() + 1),
                              static_cast<uint32_t>(descriptor.size()), type};
  std::memcpy(bytes.data(), header, sizeof(header));
  std::memcpy(bytes.data() + 12, owner.data(), owner.size());
  std::memcpy(bytes.data() + 12 + padded(owner.size() + 1), descriptor.data(), descriptor.size());
  return bytes;
}

// Each word packs two 16-bit numbers, the first in the high half: 0x012CFFFF is 300 and 65535.
Bytes VersionDescriptor(uint32_t fileMs, uint32_t fileLs, uint32_t productMs, uint32_t productLs) {
  const uint32_t words[4] = {fileMs, fileLs, productMs, productLs};
  Bytes bytes(sizeof(words));
  std::memcpy(bytes.data(), words, sizeof(words));
  return bytes;
}

// Puts nothing between the parts, so notes must bring their own padding.
Bytes Join(std::initializer_list<Bytes> parts) {
  Bytes joined;
  for (const Bytes& part : parts) {
    joined.insert(joined.end(), part.begin(), part.end());
  }
  return joined;
}

// An ELF file with a section-name table and one section holding the given notes.
Bytes ElfWithSection(std::string_view sectionName, const Bytes& contents, uint32_t type = SHT_NOTE,
                     uint64_t alignment = 4) {
  // The explicit length keeps the zero bytes, the first of which would otherwise end the string at
  // once. The names then start at 1 and 11, the sh_name values used below.
  const std::string names = std::string("\0.shstrtab\0", 11) + std::string(sectionName) + '\0';
  const size_t namesOffset = sizeof(ElfW(Ehdr));
  // In a 64-bit build with ".note.korvel.version" and a 36-byte note, the names fill 64 to 96, the
  // contents start at 96, the table at 136, and the file is 328 bytes long.
  const size_t contentsOffset = (namesOffset + names.size() + 7) / 8 * 8;
  const size_t tableOffset = (contentsOffset + contents.size() + 7) / 8 * 8;
  // Three headers, of which the first stays zero because ELF reserves index 0 for the undefined
  // section.
  Bytes bytes(tableOffset + 3 * sizeof(ElfW(Shdr)));

  ElfW(Ehdr) header{};
  std::memcpy(header.e_ident, ELFMAG, SELFMAG);
  // Class and byte order must follow this build, since the structures are copied in with its own
  // layout.
  header.e_ident[EI_CLASS] = sizeof(void*) == 8 ? ELFCLASS64 : ELFCLASS32;
  header.e_ident[EI_DATA] = std::endian::native == std::endian::little ? ELFDATA2LSB : ELFDATA2MSB;
  header.e_ident[EI_VERSION] = EV_CURRENT;
  header.e_type = ET_EXEC;
  header.e_version = EV_CURRENT;
  header.e_ehsize = sizeof(ElfW(Ehdr));
  header.e_shoff = tableOffset;
  header.e_shentsize = sizeof(ElfW(Shdr));
  header.e_shnum = 3;
  header.e_shstrndx = 1;
  Put(bytes, 0, header);
  std::memcpy(bytes.data() + namesOffset, names.data(), names.size());
  std::copy(contents.begin(), contents.end(),
            bytes.begin() + static_cast<ptrdiff_t>(contentsOffset));

  ElfW(Shdr) namesSection{};
  namesSection.sh_name = 1;
  namesSection.sh_type = SHT_STRTAB;
  namesSection.sh_offset = namesOffset;
  namesSection.sh_size = names.size();
  ElfW(Shdr) section{};
  section.sh_name = 11;
  section.sh_type = type;
  section.sh_offset = contentsOffset;
  section.sh_size = contents.size();
  section.sh_addralign = alignment;
  Put(bytes, tableOffset + sizeof(ElfW(Shdr)), namesSection);
  Put(bytes, tableOffset + 2 * sizeof(ElfW(Shdr)), section);
  return bytes;
}

TEST(ElfVersionRecordTest, FindsTheNoteAmongOthersAndInEveryLayout) {
  const Bytes ours = VersionDescriptor(0x00090008, 0x00070006, 0x0002000A, 0x012CFFFF);
  // Five bytes need padding, so a reader that steps over this note by its bare size misses the one
  // behind it.
  const Bytes odd(5, std::byte{0xEE});
  const Bytes whole = Note("Korvel", 1, ours);
  // Names cut short or extended catch a comparison by prefix. A 21-byte descriptor is refused
  // although its first 16 bytes are right, and the last case keeps 35 of the note's 36 bytes.
  struct Case {
    const char* what;
    Bytes file;
    std::string expected;
  } cases[] = {
      {"alone", ElfWithSection(".note.korvel.version", Note("Korvel", 1, ours)), "2.10.300.65535"},
      {"after a note of another owner with odd sizes",
       ElfWithSection(".note.korvel.version", Join({Note("GNU", 3, odd), Note("Korvel", 1, ours)})),
       "2.10.300.65535"},
      {"after a note of its owner and another type",
       ElfWithSection(".note.korvel.version",
                      Join({Note("Korvel", 2, odd), Note("Korvel", 1, ours)})),
       "2.10.300.65535"},
      {"in a section aligned to 8",
       ElfWithSection(".note.korvel.version",
                      Join({Note("Other", 7, odd, 8), Note("Korvel", 1, ours, 8)}), SHT_NOTE, 8),
       "2.10.300.65535"},
      {"in a section of another name",
       ElfWithSection(".note.korvel.versio", Note("Korvel", 1, ours)), "none"},
      {"in a section of a longer name",
       ElfWithSection(".note.korvel.version.x", Note("Korvel", 1, ours)), "none"},
      {"in a section that is not a note",
       ElfWithSection(".note.korvel.version", Note("Korvel", 1, ours), SHT_PROGBITS), "none"},
      {"with a shorter owner name", ElfWithSection(".note.korvel.version", Note("Korve", 1, ours)),
       "none"},
      {"with a longer owner name", ElfWithSection(".note.korvel.version", Note("Korvel2", 1, ours)),
       "none"},
      {"with a longer descriptor",
       ElfWithSection(".note.korvel.version", Note("Korvel", 1, Join({ours, odd}))), "none"},
      {"in an empty section", ElfWithSection(".note.korvel.version", {}), "none"},
      {"with a note header but nothing after it",
       ElfWithSection(".note.korvel.version", Bytes(whole.begin(), whole.begin() + 12)), "none"},
      {"cut inside its descriptor",
       ElfWithSection(".note.korvel.version", Bytes(whole.begin(), whole.end() - 1)), "none"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ProductText(Read(c.file)), c.expected) << c.what;
  }
}

TEST(ElfVersionRecordTest, ReadsNothingFromFilesTooShortForAHeader) {
  // An empty file, four bytes, and one byte less than a full header, which is 63 in a 64-bit
  // build.
  const Bytes tiny[] = {{}, Bytes(4, std::byte{0x7F}), Bytes(sizeof(ElfW(Ehdr)) - 1)};
  for (const Bytes& bytes : tiny) {
    EXPECT_FALSE(Read(bytes).has_value()) << bytes.size() << " bytes";
  }
}

}  // namespace
}  // namespace korvel::testing

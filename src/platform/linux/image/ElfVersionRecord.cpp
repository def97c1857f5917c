/*
 * Finds the version record of an ELF file by going from the file header to the section headers, on
 * to the section names and then through the notes of the matching section. ReadElfVersionRecord
 * checks the file header first, because the later steps rely on its entry size and section count.
 * A failed read of a header or note ends the search with nothing, whereas a name that cannot be
 * read merely counts as no match.
 */
#include "platform/linux/image/ElfVersionRecord.h"

#include <elf.h>

#include <array>
#include <bit>
#include <cstring>
#include <string_view>
#include <type_traits>

#include "platform/linux/image/VersionNoteLayout.h"

namespace korvel::linux_platform {

namespace {

// The program only ever reads its own file, so the class and byte order it accepts are its own.
#if UINTPTR_MAX == UINT64_MAX
using ElfHeader = Elf64_Ehdr;
using SectionHeader = Elf64_Shdr;
constexpr unsigned char kOwnClass = ELFCLASS64;
#else
using ElfHeader = Elf32_Ehdr;
using SectionHeader = Elf32_Shdr;
constexpr unsigned char kOwnClass = ELFCLASS32;
#endif
using NoteHeader = Elf32_Nhdr;  // the same three 32-bit words in both classes
constexpr unsigned char kOwnByteOrder =
    std::endian::native == std::endian::little ? ELFDATA2LSB : ELFDATA2MSB;

// Comparing the zero as well keeps a longer name that begins the same way from matching.
constexpr std::string_view kSectionName(version_note::kSectionName,
                                        sizeof(version_note::kSectionName));  // with its zero

// The bytes are read straight over the object, which is why T must be trivially copyable.
template <typename T>
std::optional<T> ReadRecord(ByteSource& file, uint64_t offset) {
  static_assert(std::is_trivially_copyable_v<T>);
  T record;
  if (!file.Read(offset, std::as_writable_bytes(std::span(&record, 1)))) {
    return std::nullopt;
  }
  return record;
}

// a + b, or nothing when the sum does not fit.
std::optional<uint64_t> Add(uint64_t a, uint64_t b) {
  uint64_t sum;
  if (__builtin_add_overflow(a, b, &sum)) {
    return std::nullopt;
  }
  return sum;
}

// The entry size must equal sizeof(SectionHeader) because ReadSectionHeader uses that as its
// stride, and the name table's index must point to an existing entry.
bool IsOwnKindOfElf(const ElfHeader& header) {
  return std::memcmp(header.e_ident, ELFMAG, SELFMAG) == 0 &&
         header.e_ident[EI_CLASS] == kOwnClass && header.e_ident[EI_DATA] == kOwnByteOrder &&
         header.e_ident[EI_VERSION] == EV_CURRENT && header.e_shentsize == sizeof(SectionHeader) &&
         header.e_shnum > 0 && header.e_shstrndx != SHN_UNDEF &&
         header.e_shstrndx < header.e_shnum;  // also rules out the extended-numbering escapes
}

std::optional<SectionHeader> ReadSectionHeader(ByteSource& file, const ElfHeader& header,
                                               uint16_t index) {
  // index < e_shnum <= 0xFFFF and the entry size is fixed, so the product cannot overflow.
  std::optional<uint64_t> offset = Add(header.e_shoff, uint64_t{index} * sizeof(SectionHeader));
  if (!offset) {
    return std::nullopt;
  }
  return ReadRecord<SectionHeader>(file, *offset);
}

// The name, zero included, must lie wholly inside the section-name table.
bool IsVersionSection(ByteSource& file, const SectionHeader& names, uint32_t nameOffset) {
  // The name takes 21 bytes, so in a table of 100 bytes an offset of 79 is the last that fits; at
  // 80 only 20 bytes remain.
  if (nameOffset > names.sh_size || kSectionName.size() > names.sh_size - nameOffset) {
    return false;
  }
  std::optional<uint64_t> offset = Add(names.sh_offset, nameOffset);
  std::array<char, kSectionName.size()> name;
  return offset && file.Read(*offset, std::as_writable_bytes(std::span(name))) &&
         std::string_view(name.data(), name.size()) == kSectionName;
}

bool IsOurNote(ByteSource& file, const NoteHeader& note, uint64_t ownerOffset) {
  // The sizes are compared before anything is read, so the owner array and the descriptor record
  // match the lengths stated in the note.
  if (note.n_type != version_note::kType || note.n_namesz != sizeof(version_note::kOwner) ||
      note.n_descsz != sizeof(version_note::Descriptor)) {
    return false;
  }
  std::array<char, sizeof(version_note::kOwner)> owner;
  return file.Read(ownerOffset, std::as_writable_bytes(std::span(owner))) &&
         std::memcmp(owner.data(), version_note::kOwner, owner.size()) == 0;
}

// Walks the notes of one section; each note's owner and descriptor are padded to the section's
// note alignment (4, or 8 for sections that ask for it).
std::optional<VersionRecord> FindVersionNote(ByteSource& file, const SectionHeader& section) {
  // Once offset + size is known to fit, the sums of sh_offset and position below need no check of
  // their own, as position stays within size.
  if (section.sh_type != SHT_NOTE || !Add(section.sh_offset, section.sh_size)) {
    return std::nullopt;
  }
  const uint64_t alignment = section.sh_addralign == 8 ? 8 : 4;
  // Rounds up in 64 bits, so that a size near the 32-bit limit does not wrap to a small one. With
  // alignment 4, the 7 bytes of the owner become 8.
  auto padded = [alignment](uint32_t size) {
    return (uint64_t{size} + alignment - 1) / alignment * alignment;
  };
  const uint64_t size = section.sh_size;
  uint64_t position = 0;
  // Position grows only by amounts checked against what is left, so size - position cannot wrap.
  // Each pass consumes at least a note header, so the loop ends even when both lengths are zero.
  while (size - position >= sizeof(NoteHeader)) {
    std::optional<NoteHeader> note = ReadRecord<NoteHeader>(file, section.sh_offset + position);
    if (!note) {
      return std::nullopt;
    }
    position += sizeof(NoteHeader);
    const uint64_t ownerOffset = section.sh_offset + position;
    if (padded(note->n_namesz) > size - position) {
      return std::nullopt;
    }
    position += padded(note->n_namesz);
    // The padding counts too, so even the last note of a section must be padded in full.
    if (padded(note->n_descsz) > size - position) {
      return std::nullopt;
    }
    const uint64_t descriptorOffset = section.sh_offset + position;
    position += padded(note->n_descsz);
    // Notes of another owner, type or size are passed over; position already stands at the next
    // header.
    if (IsOurNote(file, *note, ownerOffset)) {
      std::optional<version_note::Descriptor> descriptor =
          ReadRecord<version_note::Descriptor>(file, descriptorOffset);
      if (!descriptor) {
        return std::nullopt;
      }
      return version_note::ReadDescriptor(*descriptor);
    }
  }
  return std::nullopt;
}

}  // namespace

std::optional<VersionRecord> ReadElfVersionRecord(ByteSource& file) {
  std::optional<ElfHeader> header = ReadRecord<ElfHeader>(file, 0);
  if (!header || !IsOwnKindOfElf(*header)) {
    return std::nullopt;
  }
  std::optional<SectionHeader> names = ReadSectionHeader(file, *header, header->e_shstrndx);
  if (!names) {
    return std::nullopt;
  }
  // Entry 0 of the section table is the reserved null section.
  for (uint16_t index = 1; index < header->e_shnum; ++index) {
    std::optional<SectionHeader> section = ReadSectionHeader(file, *header, index);
    if (!section) {
      return std::nullopt;
    }
    if (IsVersionSection(file, *names, section->sh_name)) {
      // The first section of that name settles the result; if it holds no fitting note, later
      // sections are not tried.
      return FindVersionNote(file, *section);
    }
  }
  return std::nullopt;
}

}  // namespace korvel::linux_platform

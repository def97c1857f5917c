#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/ProgramImage.h"

// The ELF note that carries the program's version record. The build writes it (see
// cmake/VersionNote.cpp.in) and the program reads it back from its own file, so both sides share
// this layout and nothing else: the numbers themselves live only in the note.
namespace korvel::linux_platform::version_note {

// The section that holds the note. The writer has to spell it as a literal in its attribute.
inline constexpr char kSectionName[] = ".note.korvel.version";

// The note's owner name, with its terminating zero as the note format counts it.
inline constexpr char kOwner[] = "Korvel";
inline constexpr uint32_t kType = 1;

// Four 32-bit words in the file's byte order, each holding two version numbers with the more
// significant one in the high half: the layout of a Windows fixed version record.
struct Descriptor {
  uint32_t fileMs;
  uint32_t fileLs;
  uint32_t productMs;
  uint32_t productLs;
};

// The whole note as it sits in its section: header, owner padded to four bytes, descriptor.
struct Note {
  uint32_t ownerSize;
  uint32_t descriptorSize;
  uint32_t type;
  char owner[8];
  Descriptor descriptor;
};
static_assert(sizeof(Note) == 3 * 4 + 8 + sizeof(Descriptor), "a note has no hidden padding");

constexpr uint32_t JoinHalves(uint16_t high, uint16_t low) {
  return (static_cast<uint32_t>(high) << 16) | low;
}

constexpr VersionNumbers SplitWords(uint32_t ms, uint32_t ls) {
  return {static_cast<uint16_t>(ms >> 16), static_cast<uint16_t>(ms & 0xFFFF),
          static_cast<uint16_t>(ls >> 16), static_cast<uint16_t>(ls & 0xFFFF)};
}

constexpr Note MakeNote(const VersionRecord& record) {
  static_assert(sizeof(kOwner) <= sizeof(Note::owner));
  Note note{sizeof(kOwner),
            sizeof(Descriptor),
            kType,
            {},
            {JoinHalves(record.file.major, record.file.minor),
             JoinHalves(record.file.third, record.file.fourth),
             JoinHalves(record.product.major, record.product.minor),
             JoinHalves(record.product.third, record.product.fourth)}};
  for (size_t i = 0; i < sizeof(kOwner); ++i) {
    note.owner[i] = kOwner[i];
  }
  return note;
}

constexpr VersionRecord ReadDescriptor(const Descriptor& descriptor) {
  return {SplitWords(descriptor.fileMs, descriptor.fileLs),
          SplitWords(descriptor.productMs, descriptor.productLs)};
}

}  // namespace korvel::linux_platform::version_note

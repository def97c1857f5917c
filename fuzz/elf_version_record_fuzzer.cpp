// The executable's version-record reader over any file contents. A record found must be one that
// the file itself holds, as a note's descriptor.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "FuzzCheck.h"
#include "platform/linux/image/ByteSource.h"
#include "platform/linux/image/ElfVersionRecord.h"
#include "platform/linux/image/VersionNoteLayout.h"

using namespace korvel;
using namespace korvel::linux_platform;

namespace {

bool FileHolds(const uint8_t* data, size_t size, const VersionRecord& record) {
  const version_note::Descriptor descriptor = version_note::MakeNote(record).descriptor;
  std::string_view file(reinterpret_cast<const char*>(data), size);
  std::string_view wanted(reinterpret_cast<const char*>(&descriptor), sizeof descriptor);
  return file.find(wanted) != std::string_view::npos;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  MemoryByteSource file(std::as_bytes(std::span(data, size)));
  std::optional<VersionRecord> record = ReadElfVersionRecord(file);
  KORVEL_FUZZ_CHECK(!record || FileHolds(data, size, *record));
  return 0;
}

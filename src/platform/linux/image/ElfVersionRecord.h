#pragma once

#include <optional>

#include "platform/ProgramImage.h"
#include "platform/linux/image/ByteSource.h"

namespace korvel::linux_platform {

// Finds the version note that the build writes into an executable: the section named
// .note.korvel.version, and in it the note of owner "Korvel" with a descriptor of the expected
// size. Only ELF files of the running program's own class and byte order are read. Every offset
// and size comes from the file and is checked before use; a file that is short, malformed or
// without the section gives nothing.
std::optional<VersionRecord> ReadElfVersionRecord(ByteSource& file);

}  // namespace korvel::linux_platform

/*
 * Copies bytes at a given offset out of memory or a file, succeeding only when the whole span is
 * filled.
 */
#include "platform/linux/image/ByteSource.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <limits>

namespace korvel::linux_platform {

bool MemoryByteSource::Read(uint64_t offset, std::span<std::byte> out) {
  // Subtracting avoids an overflowing sum: of 10 bytes, 3 at offset 8 fail because 3 > 2.
  if (offset > bytes_.size() || out.size() > bytes_.size() - offset) {
    return false;
  }
  if (!out.empty()) {
    std::memcpy(out.data(), bytes_.data() + offset, out.size());
  }
  return true;
}

bool FileByteSource::Read(uint64_t offset, std::span<std::byte> out) {
  constexpr uint64_t kLargestOffset = std::numeric_limits<off_t>::max();
  size_t done = 0;
  while (done < out.size()) {
    // pread may deliver less than asked, so each pass resumes at offset + done, which must fit
    // off_t.
    if (offset > kLargestOffset || done > kLargestOffset - offset) {
      return false;
    }
    ssize_t got =
        pread(fd_, out.data() + done, out.size() - done, static_cast<off_t>(offset + done));
    if (got < 0 && errno == EINTR) {
      continue;
    }
    if (got <= 0) {
      return false;  // an error, or the file ends before the bytes asked for
    }
    done += static_cast<size_t>(got);
  }
  return true;
}

}  // namespace korvel::linux_platform

/*
 * Loops over read and write until a whole span has moved, each call resuming at the offset reached
 * so far.
 */
#include "programs/linux/RecordPipe.h"

#include <unistd.h>

#include <cerrno>

namespace korvel::route_helper {

bool ReadWhole(int fd, std::span<uint8_t> bytes) {
  size_t have = 0;
  while (have < bytes.size()) {
    const ssize_t got = read(fd, bytes.data() + have, bytes.size() - have);
    if (got < 0 && errno == EINTR) {
      continue;
    }
    if (got <= 0) {
      return false;
    }
    // If 60 of 100 bytes arrive, the next read asks for 40 at offset 60; got is positive here, so
    // the cast cannot wrap.
    have += static_cast<size_t>(got);
  }
  return true;
}

bool WriteWhole(int fd, std::span<const uint8_t> bytes) {
  size_t sent = 0;
  while (sent < bytes.size()) {
    const ssize_t put = write(fd, bytes.data() + sent, bytes.size() - sent);
    if (put < 0 && errno == EINTR) {
      continue;
    }
    if (put <= 0) {
      return false;
    }
    sent += static_cast<size_t>(put);
  }
  return true;
}

}  // namespace korvel::route_helper

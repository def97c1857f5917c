/*
 * Reads a sysfs attribute into a string with plain descriptor calls, closing the descriptor on
 * each path once it is open.
 */
#include "platform/linux/sysfs/SysfsFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace korvel::linux_platform {

namespace {

// sysfs attributes are at most a page long.
constexpr size_t kLargestAttribute = 4096;

}  // namespace

std::optional<std::string> ReadSysfsText(const std::filesystem::path& file) {
  int fd = open(file.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    return std::nullopt;
  }
  std::string text(kLargestAttribute, '\0');
  size_t filled = 0;
  while (filled < text.size()) {
    // One read may return less than asked, so reading goes on until end of file or 4096 bytes; a
    // signal's EINTR just repeats it.
    ssize_t got = read(fd, text.data() + filled, text.size() - filled);
    if (got < 0 && errno == EINTR) {
      continue;
    }
    if (got < 0) {
      close(fd);
      return std::nullopt;
    }
    if (got == 0) {
      break;
    }
    filled += static_cast<size_t>(got);
  }
  close(fd);
  text.resize(filled);
  if (!text.empty() && text.back() == '\n') {
    text.pop_back();
  }
  return text;
}

}  // namespace korvel::linux_platform

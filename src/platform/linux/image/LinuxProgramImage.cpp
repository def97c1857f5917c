#include "platform/linux/image/LinuxProgramImage.h"

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <string>

#include "platform/linux/image/ByteSource.h"
#include "platform/linux/image/ElfVersionRecord.h"

namespace korvel::linux_platform {

namespace {

// The executable's path, as long as it and its terminating zero fit the buffer. readlink writes
// no zero and cuts a longer path silently, so a full buffer means the path may have been cut.
std::optional<std::string> ReadOwnPath() {
  std::array<char, LinuxProgramImage::kPathBufferSize> buffer;
  ssize_t length = readlink("/proc/self/exe", buffer.data(), buffer.size());
  if (length < 0 || static_cast<size_t>(length) >= buffer.size()) {
    return std::nullopt;
  }
  return std::string(buffer.data(), static_cast<size_t>(length));
}

class OpenFile {
 public:
  explicit OpenFile(const std::string& path)
      : fd_(open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK)) {}
  OpenFile(const OpenFile&) = delete;
  OpenFile& operator=(const OpenFile&) = delete;
  ~OpenFile() {
    if (fd_ >= 0) {
      close(fd_);
    }
  }
  int fd() const { return fd_; }

 private:
  int fd_;
};

}  // namespace

// The file is opened by the path that was read, as the record belongs to the file of that name.
// Not blocking: should that name lead to anything but a plain file, the reads fail at once.
std::optional<VersionRecord> LinuxProgramImage::ReadVersionRecord() {
  std::optional<std::string> path = ReadOwnPath();
  if (!path) {
    return std::nullopt;
  }
  OpenFile file(*path);
  if (file.fd() < 0) {
    return std::nullopt;
  }
  FileByteSource bytes(file.fd());
  return ReadElfVersionRecord(bytes);
}

}  // namespace korvel::linux_platform

#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace korvel::linux_platform {

// Random access to the bytes of a file that may be short or hostile: a read either copies every
// byte asked for or reports that they are not all there.
class ByteSource {
 public:
  virtual ~ByteSource() = default;
  virtual bool Read(uint64_t offset, std::span<std::byte> out) = 0;
};

// Bytes already in memory.
class MemoryByteSource : public ByteSource {
 public:
  explicit MemoryByteSource(std::span<const std::byte> bytes) : bytes_(bytes) {}
  bool Read(uint64_t offset, std::span<std::byte> out) override;

 private:
  std::span<const std::byte> bytes_;
};

// An open file, read with pread so that a file that shrinks meanwhile gives a failed read rather
// than a fault. Does not own the descriptor.
class FileByteSource : public ByteSource {
 public:
  explicit FileByteSource(int fd) : fd_(fd) {}
  bool Read(uint64_t offset, std::span<std::byte> out) override;

 private:
  int fd_;
};

}  // namespace korvel::linux_platform

/*
 * Owns at most one block together with the platform whose heap must take it back; moving passes
 * both on and leaves the source without a block.
 */
#pragma once

#include "platform/IpHelper.h"

namespace korvel {

// A platform buffer, given back to the heap it came from on every path.
class PlatformBuffer {
 public:
  PlatformBuffer(IpHelper& platform, void* block) : platform_(&platform), block_(block) {}
  PlatformBuffer(const PlatformBuffer&) = delete;
  PlatformBuffer& operator=(const PlatformBuffer&) = delete;
  PlatformBuffer(PlatformBuffer&& other) noexcept
      : platform_(other.platform_), block_(other.block_) {
    other.block_ = nullptr;
  }
  PlatformBuffer& operator=(PlatformBuffer&& other) noexcept {
    if (this != &other) {
      // Must come before platform_ is replaced, or the old block would go back to the wrong heap.
      Release();
      platform_ = other.platform_;
      block_ = other.block_;
      other.block_ = nullptr;
    }
    return *this;
  }
  ~PlatformBuffer() { Release(); }

  // An unchecked cast: the caller names the record the block was filled with.
  template <class T>
  T* As() const {
    return static_cast<T*>(block_);
  }
  explicit operator bool() const { return block_ != nullptr; }

 private:
  void Release() {
    if (block_ != nullptr) {
      platform_->Free(block_);
      block_ = nullptr;
    }
  }

  IpHelper* platform_;
  void* block_;
};

}  // namespace korvel

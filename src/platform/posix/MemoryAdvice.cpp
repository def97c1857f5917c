#include "platform/MemoryAdvice.h"

#include <sys/mman.h>

#include <cstdint>

namespace korvel {

namespace {

// The large page of the systems we run on.
constexpr uintptr_t kLargePageBytes = uintptr_t{2} << 20;

// Advice is given only for whole pages inside the block, so it never reaches memory the block
// does not own (the heap's own record of the block lies just before it).
bool WholePagesInside(const void* block, size_t bytes, uintptr_t& first, uintptr_t& last) {
  auto begin = reinterpret_cast<uintptr_t>(block);
  first = (begin + kLargePageBytes - 1) & ~(kLargePageBytes - 1);
  last = (begin + bytes) & ~(kLargePageBytes - 1);
  return block != nullptr && first < last;
}

}  // namespace

void PreferLargePages(void* block, size_t bytes) {
#ifdef MADV_HUGEPAGE
  uintptr_t first = 0;
  uintptr_t last = 0;
  if (WholePagesInside(block, bytes, first, last)) {
    (void)madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
  }
#else
  (void)block;
  (void)bytes;
#endif
}

// Whole large pages, so that the system frees them outright instead of splitting them.
const void* ReleaseReadPages(const void* begin, const void* end) {
  uintptr_t first = 0;
  uintptr_t last = 0;
  size_t bytes =
      static_cast<size_t>(static_cast<const char*>(end) - static_cast<const char*>(begin));
  if (begin >= end || !WholePagesInside(begin, bytes, first, last) ||
      madvise(reinterpret_cast<void*>(first), last - first, MADV_DONTNEED) != 0) {
    return begin;
  }
  return reinterpret_cast<const void*>(last);
}

}  // namespace korvel

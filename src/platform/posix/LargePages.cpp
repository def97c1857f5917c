#include "platform/LargePages.h"

#include <sys/mman.h>

#include <cstdint>

namespace korvel {

namespace {

// The large page of the systems we run on; advice is given only for whole large pages inside the
// block, so it never reaches memory the block does not own.
constexpr uintptr_t kLargePageBytes = uintptr_t{2} << 20;

}  // namespace

void PreferLargePages(void* block, size_t bytes) {
#ifdef MADV_HUGEPAGE
  auto begin = reinterpret_cast<uintptr_t>(block);
  uintptr_t first = (begin + kLargePageBytes - 1) & ~(kLargePageBytes - 1);
  uintptr_t last = (begin + bytes) & ~(kLargePageBytes - 1);
  if (block != nullptr && first < last) {
    (void)madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
  }
#else
  (void)block;
  (void)bytes;
#endif
}

}  // namespace korvel

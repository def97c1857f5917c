#include "platform/MemoryAdvice.h"

namespace korvel {

// Large pages on Windows need a privilege that an ordinary session does not hold, and the heap
// gives no way to hand back part of a block: both pieces of advice do nothing here.

void PreferLargePages(void* block, size_t bytes) {
  (void)block;
  (void)bytes;
}

const void* ReleaseReadPages(const void* begin, const void* end) {
  (void)end;
  return begin;
}

}  // namespace korvel

#include "platform/IpHelper.h"

#include <cstdlib>

#include "platform/MemoryAdvice.h"

namespace korvel {

void* IpHelper::Allocate(size_t bytes) {
  void* block = std::malloc(bytes);
  PreferLargePages(block, bytes);
  return block;
}

void IpHelper::Free(void* block) {
  std::free(block);
}

}  // namespace korvel

#include "platform/IpHelper.h"

#include <cstdlib>

namespace korvel {

void* IpHelper::Allocate(size_t bytes) {
  return std::malloc(bytes);
}

void IpHelper::Free(void* block) {
  std::free(block);
}

}  // namespace korvel

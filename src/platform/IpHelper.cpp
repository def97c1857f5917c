/*
 * Supplies the default heap, which is the C heap, and a default clean-up that works on any
 * platform's table read, compare and delete services.
 */
#include "platform/IpHelper.h"

#include <algorithm>
#include <cstdlib>

#include "platform/MemoryAdvice.h"
#include "platform/TwoCallRead.h"

namespace korvel {

void* IpHelper::Allocate(size_t bytes) {
  void* block = std::malloc(bytes);
  PreferLargePages(block, bytes);
  return block;
}

void IpHelper::Free(void* block) {
  std::free(block);
}

void IpHelper::DeleteCreatedRoutes(std::span<const ForwardRow> created) {
  PlatformBuffer buffer = ReadForwardTable(*this);
  // A failed read deletes nothing.
  if (!buffer) {
    return;
  }
  const ForwardTable* table = buffer.As<ForwardTable>();
  const std::span<const ForwardRow> rows(table->Rows(), table->dwNumEntries);
  for (const ForwardRow& route : created) {
    auto listed = std::find_if(rows.begin(), rows.end(),
                               [&](const ForwardRow& row) { return IsSameRoute(route, row); });
    if (listed != rows.end()) {
      // Passes the listed row, not the created one, because deletion expects a row as the table
      // gave it.
      DeleteIpForwardEntry(*listed);
    }
  }
}

}  // namespace korvel

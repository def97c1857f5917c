/*
 * Answers a filling call in one of three ways, tried in order: the handed-over block as it stands,
 * a copy of the kept rows, or a fresh read.
 */
#include "platform/ForwardTableSnapshot.h"

#include <utility>

#include "platform/BufferProtocol.h"

namespace korvel {

Status ForwardTableSnapshot::Serve(ForwardTable* table, uint32_t* size, const Read& read) {
  // The pointers are compared first, as only the handed-over block is known to hold a row count
  // already.
  const bool filledAlready =
      table != nullptr && table == handedOver_ && *size >= ForwardTableBytes(table->dwNumEntries);
  // Cleared on each call, so a buffer counts as already filled once; passing it again reads
  // afresh.
  handedOver_ = nullptr;
  if (filledAlready) {
    return kStatusOk;
  }
  if (kept_.HasBlock() && table != nullptr && *size >= kept_.TableBytes()) {
    const Status served = ServeForwardTable(kept_.RowSpan(), table, size);
    kept_ = ForwardTableBlock();
    return served;
  }
  kept_ = ForwardTableBlock();
  ForwardTableBlock rows;
  if (const Status status = read(rows); status != kStatusOk) {
    return status;
  }
  const Status served = ServeForwardTable(rows.RowSpan(), table, size);
  if (served == kErrorInsufficientBuffer) {
    kept_ = std::move(rows);
  }
  return served;
}

void* ForwardTableSnapshot::HandOver(size_t bytes) {
  if (!kept_.HasBlock() || bytes != kept_.TableBytes()) {
    return nullptr;
  }
  ForwardTable* filled = kept_.Release();
  handedOver_ = filled;
  return filled;
}

void ForwardTableSnapshot::Forget(const void* block) {
  if (block == handedOver_) {
    handedOver_ = nullptr;
  }
}

}  // namespace korvel

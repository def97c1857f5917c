#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

#include "platform/ForwardTableBlock.h"
#include "platform/IpHelper.h"

namespace korvel {

// The hand-over between the two calls of one forwarding-table read. The sizing call (no buffer,
// or one too small) reads the table once and keeps what it read; the next call with a buffer
// large enough for it is served from that, so one listing reads the table once and stays
// consistent while the table churns between the two calls. A call with a large-enough buffer and
// nothing kept reads afresh. Every caller starts a read with a sizing call, which replaces
// whatever a read that was given up left behind.
// What is kept is laid out as the caller's buffer: when the caller then asks the platform's heap
// for exactly its size, it gets that block, already filled, and the second call has nothing left
// to copy.
class ForwardTableSnapshot {
 public:
  // Reads the whole table into rows; anything but kStatusOk is the read's status.
  using Read = std::function<Status(ForwardTableBlock& rows)>;

  // GetIpForwardTable's answer for table and *size (not null), reading through read when what is
  // kept cannot serve the call.
  Status Serve(ForwardTable* table, uint32_t* size, const Read& read);

  // For the platform's heap: the kept block, now the caller's, when bytes is exactly its size;
  // else nullptr, and the heap allocates as usual.
  void* HandOver(size_t bytes);

  // For the platform's heap: the block is freed, so it can no longer be the handed-over one.
  void Forget(const void* block);

 private:
  ForwardTableBlock kept_;            // no block: nothing kept
  const void* handedOver_ = nullptr;  // the kept block, now the caller's buffer
};

}  // namespace korvel

/*
 * Answers route table and adapter queries in the two-call manner: a null or too small buffer
 * yields the needed size and an error code, so that the caller can come back with enough room.
 * Route rows are copied as one block. Adapters become linked records carved out of the buffer,
 * with their texts between them, so the whole answer lives as long as that buffer.
 */
#include "platform/BufferProtocol.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <new>

namespace korvel {

namespace {

// Sizes beyond what the 32-bit size field can carry are reported as a failure, not truncated.
constexpr Status kErrorArithmeticOverflow = 534;

// Hands out pieces of one buffer: fixed records first, texts behind them.
class BufferCarver {
 public:
  explicit BufferCarver(void* buffer) : next_(static_cast<char*>(buffer)) {}

  template <class T>
  T* Place() {
    // Texts may end at any byte, so the position is aligned before a record is built there.
    next_ = Align(next_, alignof(T));
    T* item = new (next_) T();
    next_ += sizeof(T);
    return item;
  }

  const char* Text(const std::string& text) {
    char* copy = next_;
    // The extra byte takes the terminating NUL along, since readers get only a bare pointer.
    std::memcpy(copy, text.c_str(), text.size() + 1);
    next_ += text.size() + 1;
    return copy;
  }

  static char* Align(char* at, size_t alignment) {
    auto value = reinterpret_cast<uintptr_t>(at);
    // The outer remainder turns a full step into 0 when the address is already aligned: with
    // alignment 8, address 21 moves by 3 and address 16 by 0.
    return at + (alignment - value % alignment) % alignment;
  }

 private:
  char* next_;
};

// BufferCarver does not check for the end of the buffer, so this sum must cover everything
// FillAdapter and FillAddresses place. A new text or record there needs its bytes counted here.
uint64_t AdapterBytes(const std::vector<AdapterRecord>& adapters) {
  uint64_t bytes = 0;
  for (const AdapterRecord& adapter : adapters) {
    // A whole alignment per record exceeds any padding it can need, so the sum holds wherever the
    // buffer starts.
    bytes += sizeof(AdapterInfo) + alignof(AdapterInfo);
    // The first address uses the entry inside AdapterInfo. The test for empty keeps 0 - 1 from
    // wrapping to a huge count.
    size_t extraAddresses = adapter.addresses.empty() ? 0 : adapter.addresses.size() - 1;
    bytes += extraAddresses * (sizeof(IpAddrString) + alignof(IpAddrString));
    // The 3 stands for the NULs of these three texts, as the 2 below does for address and mask.
    bytes += adapter.name.size() + adapter.description.size() + adapter.gateway.size() + 3;
    for (const auto& [address, mask] : adapter.addresses) {
      bytes += address.size() + mask.size() + 2;
    }
  }
  return bytes;
}

void FillAddresses(const AdapterRecord& adapter, AdapterInfo* info, BufferCarver& carver) {
  // Without addresses the loop does nothing, and the head keeps its empty texts and null Next.
  IpAddrString* entry = &info->IpAddressList;
  for (size_t i = 0; i < adapter.addresses.size(); ++i) {
    if (i > 0) {
      IpAddrString* added = carver.Place<IpAddrString>();
      entry->Next = added;
      entry = added;
    }
    entry->IpAddress = carver.Text(adapter.addresses[i].first);
    entry->IpMask = carver.Text(adapter.addresses[i].second);
  }
}

void FillAdapter(const AdapterRecord& adapter, AdapterInfo* info, BufferCarver& carver) {
  info->AdapterName = carver.Text(adapter.name);
  info->Description = carver.Text(adapter.description);
  info->AddressLength = static_cast<uint32_t>(
      std::min<size_t>(adapter.hardwareAddress.size(), kMaxAdapterAddressLength));
  std::copy_n(adapter.hardwareAddress.begin(), info->AddressLength, info->Address);
  info->Index = adapter.index;
  info->Type = adapter.type;
  info->DhcpEnabled = adapter.dhcpEnabled;
  info->GatewayList.IpAddress = carver.Text(adapter.gateway);
  FillAddresses(adapter, info, carver);
}

}  // namespace

Status ServeForwardTable(std::span<const ForwardRow> rows, ForwardTable* table, uint32_t* size) {
  if (size == nullptr) {
    return kErrorInvalidParameter;
  }
  uint64_t needed = ForwardTableBytes(rows.size());
  if (needed > std::numeric_limits<uint32_t>::max()) {
    return kErrorArithmeticOverflow;
  }
  // The size is written only on this path; after a success it still holds what the caller passed
  // in.
  if (table == nullptr || *size < needed) {
    *size = static_cast<uint32_t>(needed);
    return kErrorInsufficientBuffer;
  }
  table->dwNumEntries = static_cast<uint32_t>(rows.size());
  // An empty span may hold no storage at all, and memcpy wants a real source even for 0 bytes.
  if (!rows.empty()) {
    std::memcpy(static_cast<void*>(table->Rows()), rows.data(), rows.size() * sizeof(ForwardRow));
  }
  return kStatusOk;
}

Status ServeAdapters(const std::vector<AdapterRecord>& adapters, AdapterInfo* buffer,
                     uint32_t* size) {
  if (size == nullptr) {
    return kErrorInvalidParameter;
  }
  // Having no adapters is reported before any size is worked out, even to a caller that only asks
  // for the size.
  if (adapters.empty()) {
    return kErrorNoData;
  }
  uint64_t needed = AdapterBytes(adapters);
  if (needed > std::numeric_limits<uint32_t>::max()) {
    return kErrorArithmeticOverflow;
  }
  if (buffer == nullptr || *size < needed) {
    *size = static_cast<uint32_t>(needed);
    return kErrorBufferOverflow;
  }
  BufferCarver carver(buffer);
  AdapterInfo* previous = nullptr;
  for (const AdapterRecord& adapter : adapters) {
    // A new record starts with a null Next, so the last adapter ends the chain without a further
    // step.
    AdapterInfo* info = carver.Place<AdapterInfo>();
    FillAdapter(adapter, info, carver);
    if (previous != nullptr) {
      previous->Next = info;
    }
    previous = info;
  }
  return kStatusOk;
}

}  // namespace korvel

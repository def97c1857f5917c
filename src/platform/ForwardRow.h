#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace korvel {

// A platform's own identity of a route: what it needs to find exactly that route again, packed
// into a fixed number of bytes that only the platform reads. The domain copies it along with the
// row and compares it as a whole, never looking inside. A platform fills it canonically (reading
// the same route twice gives equal bytes, unused bytes are zero), so equal keys mean the same
// route; a row the domain builds itself carries the all-zero key.
constexpr size_t kRouteKeyBytes = 32;

struct RouteKey {
  std::array<uint8_t, kRouteKeyBytes> bytes{};
  friend bool operator==(const RouteKey&, const RouteKey&) = default;
};

// One row of the IPv4 forwarding table. Addresses and masks are in network byte order: in the
// dotted form a.b.c.d the number a lies in the lowest-addressed byte.
struct ForwardRow {
  uint32_t dwForwardDest = 0;
  uint32_t dwForwardMask = 0;
  uint32_t dwForwardPolicy = 0;
  uint32_t dwForwardNextHop = 0;
  uint32_t dwForwardIfIndex = 0;
  uint32_t dwForwardType = 0;
  uint32_t dwForwardProto = 0;
  uint32_t dwForwardAge = 0;
  uint32_t dwForwardNextHopAS = 0;
  uint32_t dwForwardMetric1 = 0;
  uint32_t dwForwardMetric2 = 0;
  uint32_t dwForwardMetric3 = 0;
  uint32_t dwForwardMetric4 = 0;
  uint32_t dwForwardMetric5 = 0;
  RouteKey key;

  // Every field and the key: the same route as the platform would list it.
  friend bool operator==(const ForwardRow&, const ForwardRow&) = default;
};

// The forwarding table as a platform buffer: a row count followed by that many rows, in one block
// taken from the platform's heap. ForwardTableBytes(n) is the size a buffer for n rows needs.
struct ForwardTable {
  uint32_t dwNumEntries = 0;
  ForwardRow* Rows() { return reinterpret_cast<ForwardRow*>(this + 1); }
  const ForwardRow* Rows() const { return reinterpret_cast<const ForwardRow*>(this + 1); }
};
static_assert(sizeof(ForwardTable) % alignof(ForwardRow) == 0);

constexpr uint64_t ForwardTableBytes(uint64_t rowCount) {
  return sizeof(ForwardTable) + rowCount * sizeof(ForwardRow);
}

// What the table shows in the metrics a platform does not use.
constexpr uint32_t kUnusedMetric = 0xFFFFFFFF;

// Forward types and protocols as the table reports them.
enum ForwardType : uint32_t {
  kForwardTypeOther = 1,
  kForwardTypeInvalid = 2,
  kForwardTypeDirect = 3,
  kForwardTypeIndirect = 4,
};

enum ForwardProto : uint32_t {
  kForwardProtoOther = 1,
  kForwardProtoLocal = 2,
  kForwardProtoNetMgmt = 3,
  kForwardProtoIcmp = 4,
  kForwardProtoRip = 8,
  kForwardProtoIsIs = 9,
  kForwardProtoOspf = 13,
  kForwardProtoBgp = 14,
};

}  // namespace korvel

#pragma once

#include <cstdint>

namespace korvel {

// What the Linux layer needs to find a listed route again, so that deleting a row deletes exactly
// the route it was read from. The domain copies it along with the row and never looks inside.
struct RouteIdentity {
  uint32_t table = 0;
  uint8_t prefixLength = 0;
  uint8_t tos = 0;
  uint8_t scope = 0;
  uint8_t type = 0;          // raw rtm_type
  uint8_t protocol = 0;      // raw rtm_protocol
  uint8_t nextHopCount = 0;  // > 1: this row is one next hop of a multipath route
  uint8_t nextHopWeight = 0;
  uint8_t nextHopFlags = 0;
  bool hasPriority = false;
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
  RouteIdentity identity;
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

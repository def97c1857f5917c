/*
 * Packs fields that identify a Linux route into fixed byte positions of an opaque key, and reads
 * them back from the same positions. One set of offsets serves both directions, and integers wider
 * than a byte go through a pair of helpers that work in little-endian order, so neither the host's
 * byte order nor struct padding shows in those bytes.
 */
#include "platform/linux/route/LinuxRouteKey.h"

#include <cstddef>

namespace korvel::linux_platform {

namespace {

enum Offset : size_t {
  kTable = 0,
  kNexthopId = 4,
  kPrefixLength = 8,
  kTos = 9,
  kScope = 10,
  kType = 11,
  kProtocol = 12,
  kHasPriority = 13,
  kNextHopCount = 14,
  kNextHopWeight = 16,
  kNextHopFlags = 17,
  kEnd = 18,
};
static_assert(kEnd <= kRouteKeyBytes);

template <class Unsigned>
void Put(RouteKey& key, size_t at, Unsigned value) {
  // Lowest byte first: a uint16_t of 258 (0x0102) put at offset 14 gives byte 14 = 2 and byte 15 =
  // 1.
  for (size_t i = 0; i < sizeof(Unsigned); ++i) {
    key.bytes[at + i] = static_cast<uint8_t>(value >> (8 * i));
  }
}

template <class Unsigned>
Unsigned Get(const RouteKey& key, size_t at) {
  Unsigned value = 0;
  for (size_t i = 0; i < sizeof(Unsigned); ++i) {
    // The byte is widened to the result's type before the shift; as a plain int, a byte of 128 or
    // more shifted by 24 would reach the sign bit.
    value = static_cast<Unsigned>(value | static_cast<Unsigned>(key.bytes[at + i]) << (8 * i));
  }
  return value;
}

}  // namespace

RouteKey EncodeRouteKey(const LinuxRouteKey& key) {
  RouteKey bytes;
  Put(bytes, kTable, key.table);
  Put(bytes, kNexthopId, key.nexthopId);
  bytes.bytes[kPrefixLength] = key.prefixLength;
  bytes.bytes[kTos] = key.tos;
  bytes.bytes[kScope] = key.scope;
  bytes.bytes[kType] = key.type;
  bytes.bytes[kProtocol] = key.protocol;
  bytes.bytes[kHasPriority] = key.hasPriority ? 1 : 0;
  Put(bytes, kNextHopCount, key.nextHopCount);
  bytes.bytes[kNextHopWeight] = key.nextHopWeight;
  bytes.bytes[kNextHopFlags] = key.nextHopFlags;
  return bytes;
}

LinuxRouteKey DecodeRouteKey(const RouteKey& bytes) {
  LinuxRouteKey key;
  key.table = Get<uint32_t>(bytes, kTable);
  key.nexthopId = Get<uint32_t>(bytes, kNexthopId);
  key.prefixLength = bytes.bytes[kPrefixLength];
  key.tos = bytes.bytes[kTos];
  key.scope = bytes.bytes[kScope];
  key.type = bytes.bytes[kType];
  key.protocol = bytes.bytes[kProtocol];
  key.hasPriority = bytes.bytes[kHasPriority] != 0;
  key.nextHopCount = Get<uint16_t>(bytes, kNextHopCount);
  key.nextHopWeight = bytes.bytes[kNextHopWeight];
  key.nextHopFlags = bytes.bytes[kNextHopFlags];
  return key;
}

}  // namespace korvel::linux_platform

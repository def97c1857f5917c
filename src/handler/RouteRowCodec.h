#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "platform/ForwardRow.h"

namespace korvel {

// How one route travels between Korvel's own processes: the route helper's records on Linux and
// the route watcher's notes on Windows both name the temporary routes they tell of this way, so
// that there is one layout for a route on a pipe. The row's fourteen 32-bit fields in
// declaration order, each little-endian, then its platform key's bytes as they are; no padding,
// whatever the compiler does to the struct. Every value of every field reads back as written.
constexpr size_t kRouteRowBytes = 14 * sizeof(uint32_t) + kRouteKeyBytes;

void EncodeRouteRow(const ForwardRow& row, std::span<uint8_t, kRouteRowBytes> out);
ForwardRow DecodeRouteRow(std::span<const uint8_t, kRouteRowBytes> in);

// The fixed-width little-endian fields around it (a note's or a record's kind, sizes, flags).
void PutLittleEndian(uint32_t value, std::span<uint8_t, 4> out);
uint32_t GetLittleEndian(std::span<const uint8_t, 4> in);

}  // namespace korvel

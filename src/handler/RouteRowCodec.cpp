/*
 * Converts a route row to and from a fixed run of bytes, one field at a time, so that struct
 * padding and host byte order do not reach the pipe. Encoding and decoding walk the same member
 * table, which keeps them exact inverses.
 */
#include "handler/RouteRowCodec.h"

#include <algorithm>
#include <array>

namespace korvel {

namespace {

// The order here is the layout on the pipe. Both communicating processes must use the same order,
// or fields are read into the wrong members.
constexpr std::array<uint32_t ForwardRow::*, 14> kFields = {
    &ForwardRow::dwForwardDest,    &ForwardRow::dwForwardMask,    &ForwardRow::dwForwardPolicy,
    &ForwardRow::dwForwardNextHop, &ForwardRow::dwForwardIfIndex, &ForwardRow::dwForwardType,
    &ForwardRow::dwForwardProto,   &ForwardRow::dwForwardAge,     &ForwardRow::dwForwardNextHopAS,
    &ForwardRow::dwForwardMetric1, &ForwardRow::dwForwardMetric2, &ForwardRow::dwForwardMetric3,
    &ForwardRow::dwForwardMetric4, &ForwardRow::dwForwardMetric5,
};

// Fourteen fields of 4 bytes put the key at byte 56.
constexpr size_t kKeyAt = kFields.size() * sizeof(uint32_t);

}  // namespace

void PutLittleEndian(uint32_t value, std::span<uint8_t, 4> out) {
  // The lowest byte goes first: 0x01020304 is written as 04 03 02 01.
  for (size_t i = 0; i < out.size(); ++i) {
    out[i] = static_cast<uint8_t>(value >> (8 * i));
  }
}

uint32_t GetLittleEndian(std::span<const uint8_t, 4> in) {
  uint32_t value = 0;
  for (size_t i = 0; i < in.size(); ++i) {
    value |= static_cast<uint32_t>(in[i]) << (8 * i);
  }
  return value;
}

void EncodeRouteRow(const ForwardRow& row, std::span<uint8_t, kRouteRowBytes> out) {
  for (size_t i = 0; i < kFields.size(); ++i) {
    PutLittleEndian(row.*kFields[i], out.subspan(i * 4).first<4>());
  }
  std::copy(row.key.bytes.begin(), row.key.bytes.end(), out.begin() + kKeyAt);
}

ForwardRow DecodeRouteRow(std::span<const uint8_t, kRouteRowBytes> in) {
  ForwardRow row;
  for (size_t i = 0; i < kFields.size(); ++i) {
    row.*kFields[i] = GetLittleEndian(in.subspan(i * 4).first<4>());
  }
  std::copy_n(in.begin() + kKeyAt, kRouteKeyBytes, row.key.bytes.begin());
  return row;
}

}  // namespace korvel

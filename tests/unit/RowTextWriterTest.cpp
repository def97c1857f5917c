/*
 * Compares the table-driven row writer with an independent printf rendering of the same row. RowOf
 * builds a row, WrittenLine runs WriteRowLine on it, and PrintedRowText gives the text expected
 * after the "Row[n]" prefix. One test sweeps byte values through the address positions, the other
 * takes numbers and names to their limits and holds the two size constants to the exact length.
 */
#include "routing/RowTextWriter.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/memory/InMemoryIpHelper.h"

namespace korvel {
namespace {

// The row text as printf-style formatting gives it, piece by piece: the witness that the
// table-driven writer prints every value exactly as the pieces' format strings would.
std::string PrintedRowText(const ForwardRow& row) {
  // Copies the address as it lies in memory, so the first stored byte prints first: on a
  // little-endian machine 0x0100007F reads 127.0.0.1.
  auto dotted = [](const char* label, uint32_t address) {
    unsigned char b[4];
    std::memcpy(b, &address, sizeof b);
    char piece[64];
    std::snprintf(piece, sizeof piece, "%s:%d.%d.%d.%d ", label, b[0], b[1], b[2], b[3]);
    return std::string(piece);
  };
  auto number = [](const char* format, auto... values) {
    char piece[96];
    std::snprintf(piece, sizeof piece, format, values...);
    return std::string(piece);
  };
  // Numbers print signed, so 0xFFFFFFFF becomes -1. The temporary strings behind c_str() live
  // until the whole expression ends, past the formatting call.
  return dotted("Dest", row.dwForwardDest) + dotted("Mask", row.dwForwardMask) +
         dotted("Gate", row.dwForwardNextHop) +
         number("Adapt:%d ", static_cast<int32_t>(row.dwForwardIfIndex)) +
         number("Type:%s(%d) ", std::string(ForwardTypeText(row.dwForwardType)).c_str(),
                static_cast<int32_t>(row.dwForwardType)) +
         number("Proto:%s(%d) ", std::string(ForwardProtoText(row.dwForwardProto)).c_str(),
                static_cast<int32_t>(row.dwForwardProto)) +
         number("Metric:%d ", static_cast<int32_t>(row.dwForwardMetric1));
}

// Written into a buffer of exactly the advertised bound, so a write past it is caught by the
// sanitizer build.
std::string WrittenLine(uint32_t index, const ForwardRow& row) {
  std::vector<char> room(kMaxRowLineBytes);
  char* end = WriteRowLine(room.data(), index, row);
  return std::string(room.data(), end);
}

// One number in every numeric field the line shows.
ForwardRow RowOf(uint32_t dest, uint32_t mask, uint32_t gate, uint32_t number) {
  return InMemoryIpHelper::Route(dest, mask, gate, number, number, number, number);
}

TEST(RowTextWriterTest, EveryByteValueInEveryAddressPositionReadsAsPrintfPrintsIt) {
  for (uint32_t value = 0; value < 256; ++value) {
    for (int position = 0; position < 4; ++position) {
      uint32_t address = 0;
      reinterpret_cast<unsigned char*>(&address)[position] = static_cast<unsigned char>(value);
      // Shifts bind tighter than |, so the repeated complement is shifted first and the address
      // laid over it. Value 0xF0 at position 1 gives 0x0F0F0F0F >> 2 = 0x03C3C3C3, then 0x03C3F3C3
      // with 0x0000F000 added.
      uint32_t spread = address | 0x01010101u * (value ^ 0xFF) >> (position * 2);
      ForwardRow row = RowOf(address, spread, ~address, value);
      EXPECT_EQ(WrittenLine(value, row), "Row[" + std::to_string(value) + "]" + PrintedRowText(row))
          << "value " << value << " at byte " << position;
    }
  }
}

TEST(RowTextWriterTest, NumbersAtTheirLimitsAndTheLongestNamesFitTheBound) {
  // Covers changes of digit count (9 to 10, 99 to 100) and the signed limit. The index prints
  // unsigned and the fields signed: 0xFFFFFFFF gives Row[4294967295] but Metric:-1.
  const uint32_t numbers[] = {0,  1,   4,     5,          9,          10,         15,        16,
                              99, 100, 10002, 0x7FFFFFFF, 0x80000000, 0xFFFFFFFE, 0xFFFFFFFF};
  for (uint32_t number : numbers) {
    ForwardRow row = RowOf(0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, number);
    EXPECT_EQ(WrittenLine(number, row), "Row[" + std::to_string(number) + "]" + PrintedRowText(row))
        << number;
  }
  // As a signed number 0x80000000 is -2147483648, at 11 characters the longest a 32-bit field can
  // print. Equality below makes a bound that is too large fail as well as one too small.
  ForwardRow longest = RowOf(0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0x80000000);
  EXPECT_EQ(WrittenLine(0xFFFFFFFF, longest).size(), kMaxRowLineBytes);
  std::vector<char> room(kMaxRowTextBytes);
  EXPECT_EQ(static_cast<size_t>(WriteRowText(room.data(), longest) - room.data()),
            kMaxRowTextBytes);
}

}  // namespace
}  // namespace korvel

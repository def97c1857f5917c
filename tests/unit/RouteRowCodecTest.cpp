// The one layout of a route on a pipe between Korvel's processes (the route helper's records, the
// route watcher's notes): fixed little-endian fields then the key, whatever the host, and every
// value of every field read back as written.
#include <gtest/gtest.h>

#include <array>
#include <numeric>

#include "handler/RouteRowCodec.h"
#include "handler/WatcherNotes.h"

namespace korvel {
namespace {

ForwardRow EveryFieldDifferent() {
  ForwardRow row;
  uint32_t value = 0x01020304;
  for (uint32_t* field :
       {&row.dwForwardDest, &row.dwForwardMask, &row.dwForwardPolicy, &row.dwForwardNextHop,
        &row.dwForwardIfIndex, &row.dwForwardType, &row.dwForwardProto, &row.dwForwardAge,
        &row.dwForwardNextHopAS, &row.dwForwardMetric1, &row.dwForwardMetric2,
        &row.dwForwardMetric3, &row.dwForwardMetric4, &row.dwForwardMetric5}) {
    *field = value;
    value += 0x10101010;
  }
  std::iota(row.key.bytes.begin(), row.key.bytes.end(), uint8_t{0xA0});
  return row;
}

TEST(RouteRowCodecTest, LaysOutFieldsLittleEndianThenTheKeyAndReadsThemBack) {
  const ForwardRow row = EveryFieldDifferent();
  std::array<uint8_t, kRouteRowBytes> bytes{};
  EncodeRouteRow(row, bytes);
  EXPECT_EQ(kRouteRowBytes, 14u * 4 + kRouteKeyBytes);
  EXPECT_EQ((std::array{bytes[0], bytes[1], bytes[2], bytes[3]}),
            (std::array<uint8_t, 4>{0x04, 0x03, 0x02, 0x01}))
      << "the destination first, least significant byte first";
  EXPECT_EQ(bytes[4], 0x14) << "then the mask";
  EXPECT_EQ(bytes[13 * 4], 0xD4) << "the fifth metric last of the fields";
  EXPECT_EQ(bytes[14 * 4], 0xA0) << "then the key as it is";
  EXPECT_EQ(DecodeRouteRow(bytes), row);
}

// The watcher's note is its kind then the same layout of the route.
TEST(RouteRowCodecTest, AWatcherNoteCarriesTheRouteInTheSameLayout) {
  const ForwardRow row = EveryFieldDifferent();
  const WatcherNote note = EncodeWatcherNote(WatcherNoteKind::kCreating, row);
  EXPECT_EQ((std::array{note[0], note[1], note[2], note[3]}), (std::array<uint8_t, 4>{4, 0, 0, 0}));
  std::array<uint8_t, kRouteRowBytes> bytes{};
  EncodeRouteRow(row, bytes);
  EXPECT_TRUE(std::equal(bytes.begin(), bytes.end(), note.begin() + 4));
}

}  // namespace
}  // namespace korvel

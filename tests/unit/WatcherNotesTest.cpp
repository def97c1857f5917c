/*
 * Checks that WatcherNoteReader ends with the same state, routes and held byte count however its
 * input is cut. RouteTo, Stream and CutShort build the byte streams, and the test feeds each one
 * to a new reader in four piece sizes. What a piece leaves unfinished must be carried inside the
 * reader to the next Feed. A goodbye or an unknown kind ends the listening: routes recorded before
 * it stay, and notes after it have no effect.
 */
#include <gtest/gtest.h>

#include <vector>

#include "handler/WatcherNotes.h"

namespace korvel {
namespace {

// The two routes used below differ in destination alone, so a mix-up between them shows in that
// field.
ForwardRow RouteTo(uint32_t dest) {
  ForwardRow row;
  row.dwForwardDest = dest;
  row.dwForwardMask = 0x000000FF;
  row.dwForwardIfIndex = 11;
  row.dwForwardType = kForwardTypeIndirect;
  row.dwForwardProto = kForwardProtoNetMgmt;
  row.dwForwardMetric1 = 32;
  return row;
}

// Notes are laid end to end without a separator, so the reader has to find each boundary by the
// fixed note size.
std::vector<uint8_t> Stream(std::initializer_list<WatcherNote> notes) {
  std::vector<uint8_t> bytes;
  for (const WatcherNote& note : notes) {
    bytes.insert(bytes.end(), note.begin(), note.end());
  }
  return bytes;
}

// The stream without its last missing bytes: a note the pipe has not delivered whole yet.
std::vector<uint8_t> CutShort(std::vector<uint8_t> bytes, size_t missing) {
  // The missing count must not exceed the stream's size: the subtraction is unsigned and would
  // wrap to a huge length.
  bytes.resize(bytes.size() - missing);
  return bytes;
}

// The watcher reads whatever pieces the pipe delivers; each case is fed whole, byte by byte and
// in pieces that straddle the notes' boundaries, and must end the same way.
TEST(WatcherNotesTest, ReadsNotesInPiecesOfAnySize) {
  const ForwardRow a = RouteTo(0x2C);
  const ForwardRow b = RouteTo(0x2D);
  WatcherNote unknown = EncodeWatcherNote(WatcherNoteKind::kCreated, b);
  // The kind sits in the first byte. The rest of the note stays well formed, so the kind alone is
  // what breaks the stream.
  unknown[0] = 9;
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    WatcherNoteReader::State state;
    std::vector<ForwardRow> routes;
    // Bytes of an unfinished note the reader still keeps: a second note lacking 5 bytes leaves
    // kWatcherNoteBytes - 5. It is 0 after a goodbye or a break, even when more bytes followed.
    size_t held;
  } cases[] = {
      {"nothing", {}, WatcherNoteReader::State::kListening, {}, 0},
      {"two created",
       Stream({EncodeWatcherNote(WatcherNoteKind::kCreated, a),
               EncodeWatcherNote(WatcherNoteKind::kCreated, b)}),
       WatcherNoteReader::State::kListening,
       {a, b},
       0},
      {"the second of two created cut short: it waits for its last bytes",
       CutShort(Stream({EncodeWatcherNote(WatcherNoteKind::kCreated, a),
                        EncodeWatcherNote(WatcherNoteKind::kCreated, b)}),
                5),
       WatcherNoteReader::State::kListening,
       {a},
       kWatcherNoteBytes - 5},
      {"created then forgotten",
       Stream({EncodeWatcherNote(WatcherNoteKind::kCreated, a),
               EncodeWatcherNote(WatcherNoteKind::kCreated, b),
               EncodeWatcherNote(WatcherNoteKind::kForgotten, a)}),
       WatcherNoteReader::State::kListening,
       {b},
       0},
      {"being created counts as made until it is confirmed",
       Stream({EncodeWatcherNote(WatcherNoteKind::kCreating, a),
               EncodeWatcherNote(WatcherNoteKind::kCreating, b),
               EncodeWatcherNote(WatcherNoteKind::kCreated, a)}),
       WatcherNoteReader::State::kListening,
       {a, b},
       0},
      {"being created, then not made",
       Stream({EncodeWatcherNote(WatcherNoteKind::kCreating, a),
               EncodeWatcherNote(WatcherNoteKind::kForgotten, a)}),
       WatcherNoteReader::State::kListening,
       {},
       0},
      {"forgotten what was never created",
       Stream({EncodeWatcherNote(WatcherNoteKind::kForgotten, a)}),
       WatcherNoteReader::State::kListening,
       {},
       0},
      {"goodbye: what follows is ignored",
       Stream({EncodeWatcherNote(WatcherNoteKind::kCreated, a),
               EncodeWatcherNote(WatcherNoteKind::kGoodbye, ForwardRow{}),
               EncodeWatcherNote(WatcherNoteKind::kCreated, b)}),
       WatcherNoteReader::State::kGoodbye,
       {a},
       0},
      {"an unknown kind breaks the stream",
       Stream({EncodeWatcherNote(WatcherNoteKind::kCreated, a), unknown,
               EncodeWatcherNote(WatcherNoteKind::kCreated, b)}),
       WatcherNoteReader::State::kBroken,
       {a},
       0},
  };
  for (const Case& c : cases) {
    // One more than the stream's length delivers it in a single piece, and 1 splits it at every
    // byte. With kWatcherNoteBytes + 3 the first piece ends 3 bytes into the second note and the
    // next one 6 bytes into the third, so the cut moves.
    for (size_t piece : {c.bytes.size() + 1, size_t{1}, size_t{7}, kWatcherNoteBytes + 3}) {
      WatcherNoteReader reader;
      for (size_t at = 0; at < c.bytes.size(); at += piece) {
        // The last piece is clipped to what remains. For the empty stream the loop never runs, and
        // the checks see the reader's initial state.
        const size_t length = std::min(piece, c.bytes.size() - at);
        reader.Feed(std::span<const uint8_t>(c.bytes.data() + at, length));
      }
      EXPECT_EQ(reader.state(), c.state) << c.what << ", pieces of " << piece;
      EXPECT_EQ(reader.record().routes(), c.routes) << c.what << ", pieces of " << piece;
      EXPECT_EQ(reader.held(), c.held) << c.what << ", pieces of " << piece;
    }
  }
}

}  // namespace
}  // namespace korvel

// The watcher's reader of the notes that arrive over its pipe: any bytes, cut into pieces of any
// size as a pipe may deliver them. The first byte chooses the piece size; the rest is the stream.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>

#include "FuzzCheck.h"
#include "handler/WatcherNotes.h"

using namespace korvel;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) {
    return 0;
  }
  const size_t piece = 1 + data[0] % 97;
  const std::span<const uint8_t> stream(data + 1, size - 1);

  WatcherNoteReader whole;
  whole.Feed(stream);

  WatcherNoteReader pieces;
  for (size_t at = 0; at < stream.size(); at += piece) {
    pieces.Feed(stream.subspan(at, std::min(piece, stream.size() - at)));
  }

  // However the bytes arrive, the reader ends in the same place with the same record.
  KORVEL_FUZZ_CHECK(whole.state() == pieces.state());
  KORVEL_FUZZ_CHECK(whole.held() == pieces.held());
  KORVEL_FUZZ_CHECK(whole.record().routes() == pieces.record().routes());
  KORVEL_FUZZ_CHECK(whole.held() < kWatcherNoteBytes);
  // Never more routes than whole notes arrived.
  KORVEL_FUZZ_CHECK(whole.record().routes().size() <= stream.size() / kWatcherNoteBytes);
  return 0;
}

/*
 * Packs watcher notes into fixed-size records and reads them back from a stream that may split
 * them anywhere. Feed gathers bytes in partial_ until a note is whole, then Apply updates the
 * record or ends the listening.
 */
#include "handler/WatcherNotes.h"

#include <algorithm>
#include <cstring>

namespace korvel {

WatcherNote EncodeWatcherNote(WatcherNoteKind kind, const ForwardRow& route) {
  WatcherNote note{};
  const std::span<uint8_t, kWatcherNoteBytes> bytes(note);
  PutLittleEndian(static_cast<uint32_t>(kind), bytes.first<4>());
  EncodeRouteRow(route, bytes.subspan<4>());
  return note;
}

WatcherNoteReader::State WatcherNoteReader::Feed(std::span<const uint8_t> bytes) {
  // The state is checked before each note, so bytes behind a goodbye in the same piece are not
  // applied.
  while (state_ == State::kListening && !bytes.empty()) {
    // With 3 bytes lacking and 10 offered, 3 complete this note and the loop goes on with the
    // other 7.
    const size_t taken = std::min(bytes.size(), partial_.size() - held_);
    std::memcpy(partial_.data() + held_, bytes.data(), taken);
    held_ += taken;
    bytes = bytes.subspan(taken);
    if (held_ == partial_.size()) {
      Apply();
      held_ = 0;
    }
  }
  return state_;
}

void WatcherNoteReader::Apply() {
  const std::span<const uint8_t, kWatcherNoteBytes> bytes(partial_);
  const uint32_t kind = GetLittleEndian(bytes.first<4>());
  // Notes of every kind have the same length, so a route is decoded even for a goodbye, which does
  // not use it.
  const ForwardRow route = DecodeRouteRow(bytes.subspan<4>());
  switch (static_cast<WatcherNoteKind>(kind)) {
    case WatcherNoteKind::kCreating:
      record_.Creating(route);
      break;
    case WatcherNoteKind::kCreated:
      record_.Created(route);
      break;
    case WatcherNoteKind::kForgotten:
      record_.Forgotten(route);
      break;
    case WatcherNoteKind::kGoodbye:
      state_ = State::kGoodbye;
      break;
    default:
      state_ = State::kBroken;
      break;
  }
}

}  // namespace korvel

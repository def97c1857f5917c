#include "handler/WatcherNotes.h"

#include <algorithm>
#include <cstring>
#include <type_traits>

namespace korvel {

static_assert(std::is_trivially_copyable_v<ForwardRow>);

WatcherNote EncodeWatcherNote(WatcherNoteKind kind, const ForwardRow& route) {
  WatcherNote note{};
  const auto value = static_cast<uint32_t>(kind);
  std::memcpy(note.data(), &value, sizeof value);
  std::memcpy(note.data() + sizeof value, &route, sizeof route);
  return note;
}

WatcherNoteReader::State WatcherNoteReader::Feed(std::span<const uint8_t> bytes) {
  while (state_ == State::kListening && !bytes.empty()) {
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
  uint32_t kind = 0;
  std::memcpy(&kind, partial_.data(), sizeof kind);
  ForwardRow route;
  std::memcpy(static_cast<void*>(&route), partial_.data() + sizeof kind, sizeof route);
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

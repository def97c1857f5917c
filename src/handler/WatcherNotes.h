#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "handler/RouteRowCodec.h"
#include "handler/TemporaryRoutes.h"

namespace korvel {

// What the program tells a watcher process over a byte stream (a pipe): a route the handler is
// about to create (it counts as made until it is confirmed or let go, since an end may fall
// between the platform's making it and the handler's hearing of it), a route it created, one it
// let go, and the goodbye of an orderly end. A note is its kind as four little-endian bytes, then
// the route as RouteRowCodec lays it out (the route helper's records carry routes the same way).
enum class WatcherNoteKind : uint32_t { kCreated = 1, kForgotten = 2, kGoodbye = 3, kCreating = 4 };

constexpr size_t kWatcherNoteBytes = sizeof(uint32_t) + kRouteRowBytes;
using WatcherNote = std::array<uint8_t, kWatcherNoteBytes>;

WatcherNote EncodeWatcherNote(WatcherNoteKind kind, const ForwardRow& route);

// Reads notes from the stream in pieces of any size, and keeps the record of the routes still
// to answer for. A kind it does not know ends the reading as broken: whatever follows cannot be
// trusted to be a note. After the goodbye or a break, further bytes are ignored.
class WatcherNoteReader {
 public:
  enum class State { kListening, kGoodbye, kBroken };

  State Feed(std::span<const uint8_t> bytes);

  State state() const { return state_; }
  // Bytes of a note not yet whole.
  size_t held() const { return held_; }
  const TemporaryRouteRecord& record() const { return record_; }

 private:
  void Apply();

  WatcherNote partial_{};
  size_t held_ = 0;
  State state_ = State::kListening;
  TemporaryRouteRecord record_;
};

}  // namespace korvel

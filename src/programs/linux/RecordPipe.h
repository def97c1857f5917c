#pragma once

#include <cstdint>
#include <span>

namespace korvel::route_helper {

// The dialog and the route helper exchange fixed-size records over pipes, where a read or a write
// may move only part of one. True when all of the bytes moved; false at the end of the input or
// on an error (an interrupted call is tried again).
bool ReadWhole(int fd, std::span<uint8_t> bytes);
bool WriteWhole(int fd, std::span<const uint8_t> bytes);

}  // namespace korvel::route_helper

#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/linux/NetlinkReply.h"

namespace korvel::linux_platform::fuzz {

// Hands a fuzzer's bytes to the reply walk as one received datagram: copied into 4-byte-aligned
// storage as the socket's buffer is, with the expected sequence number and port taken from the
// first message, so that captured replies pass those checks and reach the parsers behind them.
ReplyStep WalkDatagram(const uint8_t* data, size_t size, const MessageVisitor& visit);

}  // namespace korvel::linux_platform::fuzz

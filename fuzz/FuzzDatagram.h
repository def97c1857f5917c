#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/linux/netlink/NetlinkReply.h"

namespace korvel::linux_platform::fuzz {

// Hands a fuzzer's bytes to the reply walk as one received datagram, for the targets that check
// each route message on its own (ReadKernelDatagram reads a datagram whole): copied into
// aligned storage of exactly size bytes, so that AddressSanitizer sees a read even one byte past
// the end, with the sequence number and port taken from the first message, so that captured
// replies pass those checks and reach the parsers behind them.
void WalkDatagram(const uint8_t* data, size_t size, const MessageVisitor& visit);

}  // namespace korvel::linux_platform::fuzz

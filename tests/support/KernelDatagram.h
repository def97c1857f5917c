#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/ForwardRow.h"
#include "platform/linux/LinuxError.h"
#include "platform/linux/link/LinkMessage.h"

namespace korvel::linux_platform {

// What one datagram of kernel replies held, as the Linux layer's readers see it.
struct KernelDatagramContents {
  std::vector<ForwardRow> rows;  // the forwarding rows of every listed IPv4 route
  std::vector<LinkFacts> links;
  std::vector<AddressFacts> addresses;
  size_t rebuiltRoutes = 0;  // multipath rebuilds that succeeded (whole, and less each hop)
};

// Feeds one datagram, as bytes from anywhere (no socket; any alignment), through the reply walk
// and every reader of kernel messages: route, link and address messages, the forwarding-row
// mapping and the multipath rebuild. The sequence number and port are taken from the first
// message, so a datagram is read as the reply it claims to be. Nothing in the bytes is trusted:
// whatever they hold gives an outcome, never a crash. For the fuzz targets and the parser tests.
Error ReadKernelDatagram(const uint8_t* data, size_t size, KernelDatagramContents* contents);

}  // namespace korvel::linux_platform

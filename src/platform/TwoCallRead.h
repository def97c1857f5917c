#pragma once

#include "platform/IpHelper.h"
#include "platform/PlatformBuffer.h"

namespace korvel {

// Reads the forwarding table by the two-call protocol. An empty buffer means the read failed: a
// first call that answered anything but 122, a refused allocation, or a failed second call.
PlatformBuffer ReadForwardTable(IpHelper& platform);

// The same protocol for the adapter query (111 asks for more).
PlatformBuffer ReadAdaptersInfo(IpHelper& platform);

}  // namespace korvel

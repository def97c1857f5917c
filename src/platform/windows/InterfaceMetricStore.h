#pragma once

#include <cstdint>

#include "platform/IpHelper.h"

namespace korvel {

// The interface's LUID from iphlpapi.dll and its metric from the network store (nsi.dll). Both
// entry points are looked up by name at each use, and their libraries are loaded and freed
// within the call: the store's entry point is not published, and iphlpapi's conversion is
// missing from older systems.
Status LuidOfInterfaceIndex(uint32_t interfaceIndex, uint64_t* luid);
Status ReadInterfaceMetric(uint64_t luid, uint32_t* metric);

// The interface's IPv4 metric by the documented GetIpInterfaceEntry (iphlpapi.dll, Vista and
// later, looked up by name like the conversion).
Status ReadIpInterfaceEntryMetric(uint64_t luid, uint32_t* metric);

}  // namespace korvel

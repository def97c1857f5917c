#pragma once

// winsock2.h comes first: iphlpapi.h would otherwise pull in the old winsock.h.
#include <winsock2.h>

#include <iphlpapi.h>

#include <vector>

#include "platform/BufferProtocol.h"
#include "platform/ForwardRow.h"

namespace korvel {

// The platform's forwarding row and the seam's row carry the same fourteen fields; the platform
// row alone identifies a route, so a row read, carried through the domain and handed back
// converts to the very row the platform listed.
ForwardRow ForwardRowFromMib(const MIB_IPFORWARDROW& mib);
MIB_IPFORWARDROW MibFromForwardRow(const ForwardRow& row);

// The adapters of an IP_ADAPTER_INFO chain (nullptr: none), bounded to each fixed-size field of
// the platform record. Address texts arrive in the ANSI code page and become UTF-8; names and
// descriptions are taken as UTF-8 already.
std::vector<AdapterRecord> AdapterRecordsFromChain(const IP_ADAPTER_INFO* first);

}  // namespace korvel

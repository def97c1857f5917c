#pragma once

// winsock2.h comes first: iphlpapi.h would otherwise pull in the old winsock.h.
#include <winsock2.h>

#include <iphlpapi.h>

#include <cstdint>

namespace korvel {

// The calls the Windows layer makes at the platform's edge, one entry each: IP Helper's table and
// adapter reads and route writes, the interface metric from the network store and from the
// documented GetIpInterfaceEntry, and the system's tick count in milliseconds. The layer
// reaches the system only through such a table, so that tests can put in its place a stand-in
// that keeps Windows' own rules where Wine's calls are stubs.
struct WindowsApi {
  DWORD (*getIpForwardTable)(MIB_IPFORWARDTABLE* table, ULONG* size, BOOL order);
  DWORD (*createIpForwardEntry)(MIB_IPFORWARDROW* row);
  DWORD (*deleteIpForwardEntry)(MIB_IPFORWARDROW* row);
  DWORD (*getAdaptersInfo)(IP_ADAPTER_INFO* adapters, ULONG* size);
  DWORD (*convertInterfaceIndexToLuid)(ULONG interfaceIndex, uint64_t* luid);
  DWORD (*getInterfaceMetric)(uint64_t luid, DWORD* metric);
  DWORD (*getIpInterfaceEntryMetric)(uint64_t luid, DWORD* metric);
  ULONGLONG (*tickCount64)();
};

// The system's own calls: iphlpapi.dll, and the network store (nsi.dll) looked up at each use.
const WindowsApi& SystemWindowsApi();

}  // namespace korvel

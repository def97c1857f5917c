/*
 * Fills the table of platform calls with the system's own. Small wrappers give each call the plain
 * signature the table expects, whatever calling convention the system function has.
 */
#include "platform/windows/WindowsApi.h"

#include "platform/windows/InterfaceMetricStore.h"

namespace korvel {

namespace {

DWORD SystemGetIpForwardTable(MIB_IPFORWARDTABLE* table, ULONG* size, BOOL order) {
  return ::GetIpForwardTable(table, size, order);
}

DWORD SystemCreateIpForwardEntry(MIB_IPFORWARDROW* row) {
  return ::CreateIpForwardEntry(row);
}

DWORD SystemDeleteIpForwardEntry(MIB_IPFORWARDROW* row) {
  return ::DeleteIpForwardEntry(row);
}

DWORD SystemGetAdaptersInfo(IP_ADAPTER_INFO* adapters, ULONG* size) {
  return ::GetAdaptersInfo(adapters, size);
}

DWORD SystemLuidOfInterfaceIndex(ULONG interfaceIndex, uint64_t* luid) {
  return LuidOfInterfaceIndex(interfaceIndex, luid);
}

DWORD SystemInterfaceMetric(uint64_t luid, DWORD* metric) {
  // DWORD is unsigned long, a different type from uint32_t, so the value passes through a local.
  // The caller's metric is overwritten even on failure, so the status decides whether it means
  // anything.
  uint32_t read = 0;
  const DWORD status = ReadInterfaceMetric(luid, &read);
  *metric = read;
  return status;
}

DWORD SystemIpInterfaceEntryMetric(uint64_t luid, DWORD* metric) {
  uint32_t read = 0;
  const DWORD status = ReadIpInterfaceEntryMetric(luid, &read);
  *metric = read;
  return status;
}

ULONGLONG SystemTickCount64() {
  return ::GetTickCount64();
}

}  // namespace

const WindowsApi& SystemWindowsApi() {
  // Entries are matched by position: the create and delete calls share a type, as do the two
  // metric reads, so swapping them would still compile.
  static const WindowsApi api{SystemGetIpForwardTable,      SystemCreateIpForwardEntry,
                              SystemDeleteIpForwardEntry,   SystemGetAdaptersInfo,
                              SystemLuidOfInterfaceIndex,   SystemInterfaceMetric,
                              SystemIpInterfaceEntryMetric, SystemTickCount64};
  return api;
}

}  // namespace korvel

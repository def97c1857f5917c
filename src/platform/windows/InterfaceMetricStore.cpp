#include "platform/windows/InterfaceMetricStore.h"

// winsock2.h comes first: iphlpapi.h would otherwise pull in the old winsock.h.
#include <winsock2.h>

// ws2ipdef.h before iphlpapi.h: MinGW's netioapi.h declares MIB_IPINTERFACE_ROW only after it.
#include <ws2ipdef.h>

#include <iphlpapi.h>
#include <windows.h>

#include <array>

namespace korvel {

namespace {

// The IPv4 network layer's module identifier in the network store.
constexpr std::array<uint8_t, 24> kIpv4ModuleId = {0x18, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00,
                                                   0x00, 0x4A, 0x00, 0xEB, 0x1A, 0x9B, 0xD4, 0x11,
                                                   0x91, 0x23, 0x00, 0x50, 0x04, 0x77, 0x59, 0xBC};
constexpr DWORD kStoreActive = 1;
constexpr DWORD kObjectInterfaces = 7;
constexpr DWORD kParameterReadWrite = 0;
constexpr DWORD kMetricOffset = 28;

using InitializeIpInterfaceEntryCall = VOID(WINAPI*)(MIB_IPINTERFACE_ROW* row);
using GetIpInterfaceEntryCall = DWORD(WINAPI*)(MIB_IPINTERFACE_ROW* row);
using ConvertIndexToLuidCall = DWORD(WINAPI*)(ULONG interfaceIndex, uint64_t* luid);
using NsiGetParameterCall = DWORD(WINAPI*)(DWORD store, const void* moduleId, DWORD object,
                                           const void* key, DWORD keySize, DWORD parameterType,
                                           void* data, DWORD dataSize, DWORD offset);

// A library loaded for one call and freed when the call ends.
class LoadedLibrary {
 public:
  explicit LoadedLibrary(const wchar_t* name) : module_(LoadLibraryW(name)) {}
  ~LoadedLibrary() {
    if (module_ != nullptr) {
      FreeLibrary(module_);
    }
  }
  LoadedLibrary(const LoadedLibrary&) = delete;
  LoadedLibrary& operator=(const LoadedLibrary&) = delete;

  bool loaded() const { return module_ != nullptr; }

  // nullptr when the library has no such entry point.
  template <class Function>
  Function Find(const char* name) const {
    return reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(module_, name)));
  }

 private:
  HMODULE module_;
};

}  // namespace

Status LuidOfInterfaceIndex(uint32_t interfaceIndex, uint64_t* luid) {
  LoadedLibrary iphlpapi(L"Iphlpapi.dll");
  if (!iphlpapi.loaded()) {
    return GetLastError();
  }
  auto convert = iphlpapi.Find<ConvertIndexToLuidCall>("ConvertInterfaceIndexToLuid");
  if (convert == nullptr) {
    return GetLastError();
  }
  return convert(interfaceIndex, luid);
}

Status ReadInterfaceMetric(uint64_t luid, uint32_t* metric) {
  LoadedLibrary nsi(L"Nsi.dll");
  if (!nsi.loaded()) {
    return GetLastError();
  }
  auto getParameter = nsi.Find<NsiGetParameterCall>("NsiGetParameter");
  if (getParameter == nullptr) {
    return GetLastError();
  }
  return getParameter(kStoreActive, kIpv4ModuleId.data(), kObjectInterfaces, &luid, sizeof luid,
                      kParameterReadWrite, metric, sizeof *metric, kMetricOffset);
}

// "InitializeIpInterfaceEntry must be used to initialize the fields of a MIB_IPINTERFACE_ROW
// structure entry with default values"; then Family and InterfaceLuid name the interface, and
// Metric holds its metric on success.
// https://learn.microsoft.com/en-us/windows/win32/api/netioapi/nf-netioapi-getipinterfaceentry
Status ReadIpInterfaceEntryMetric(uint64_t luid, uint32_t* metric) {
  LoadedLibrary iphlpapi(L"Iphlpapi.dll");
  if (!iphlpapi.loaded()) {
    return GetLastError();
  }
  auto initialize = iphlpapi.Find<InitializeIpInterfaceEntryCall>("InitializeIpInterfaceEntry");
  auto get = iphlpapi.Find<GetIpInterfaceEntryCall>("GetIpInterfaceEntry");
  if (initialize == nullptr || get == nullptr) {
    return GetLastError();
  }
  MIB_IPINTERFACE_ROW row;
  initialize(&row);
  row.Family = AF_INET;
  row.InterfaceLuid.Value = luid;
  const DWORD status = get(&row);
  if (status == NO_ERROR) {
    *metric = row.Metric;
  }
  return status;
}

}  // namespace korvel

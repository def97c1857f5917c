#pragma once

// winsock2.h comes first: iphlpapi.h would otherwise pull in the old winsock.h.
#include <winsock2.h>

#include <iphlpapi.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/windows/WindowsApi.h"

namespace korvel::test {

// One network interface of the stand-in's machine: its adapter, its one address and its metric.
struct StandInInterface {
  DWORD index = 0;
  std::string address;  // dotted
  std::string mask;
  std::string gateway;  // "0.0.0.0": none
  DWORD metric = 0;
  std::string name;
};

// IP Helper as Windows answers it, for the Windows layer's tests where Wine's route writes are
// stubs that answer success and change nothing. It keeps a routing table of its own and follows
// the rules Windows documents for it; each rule cites where it is written, and a rule that is
// what Windows is seen to do rather than what it documents says so. One stand-in is the current
// one at a time: the table of calls (Api) reaches it.
class WindowsRulesStandIn {
 public:
  // Which row names an on-link route to DeleteIpForwardEntry: Windows documents next hop 0.0.0.0
  // for a route whose next hop is the destination's own link, and lists such a route through its
  // interface's address. Which of the two a real Windows accepts is not documented: each is a
  // row of the tests' table, and kEither (both name it) is the default.
  enum class OnLinkDeleteForm { kEither, kDocumented, kListed };

  WindowsRulesStandIn();
  ~WindowsRulesStandIn();
  WindowsRulesStandIn(const WindowsRulesStandIn&) = delete;
  WindowsRulesStandIn& operator=(const WindowsRulesStandIn&) = delete;

  static const WindowsApi& Api();

  void AddInterface(const StandInInterface& added);
  void SetInterfaceMetric(DWORD index, DWORD metric);
  // Whether the calling process has an elevated token.
  void SetElevated(bool elevated) { elevated_ = elevated; }
  void SetOnLinkDeleteForm(OnLinkDeleteForm form) { onLinkDeleteForm_ = form; }
  // Whether a second route of the same place is refused with 5010 (our judgement, above); off,
  // it is made, so that a test shows Korvel's own check.
  void SetRefusesDuplicates(bool refuses) { refusesDuplicates_ = refuses; }
  // Whether the network store answers the interface metric (Wine's answers 87).
  void SetNetworkStoreAnswers(bool answers) { networkStoreAnswers_ = answers; }
  // The next `times` sizing calls (no buffer) of the table and of the adapter query are followed
  // by another maker's route (another adapter) before the filling call; negative: every one. Each
  // such growth moves the clock on by stepMs.
  void GrowBetweenCalls(int times, ULONGLONG stepMs = 0) {
    growths_ = times;
    growthStepMs_ = stepMs;
  }
  // The machine's tick count runs this much ahead of the system's.
  void AdvanceClock(ULONGLONG ms) { clockOffset_ += ms; }

  // A route some other maker created, under the same rules as any creation.
  DWORD Create(const MIB_IPFORWARDROW& row);
  DWORD Delete(const MIB_IPFORWARDROW& row);
  // count routes of another maker, to 1.0.0.0/24 and on, through the first interface's gateway:
  // a long table without the cost of count creations.
  void FillWithRoutes(size_t count);
  // The table as GetIpForwardTable lists it.
  std::vector<MIB_IPFORWARDROW> Listing() const;

  // Keeps the table in a file, read before and written after every call, and appends a line for
  // every delete call to a trace: "delete <dest> <mask> <next hop> <interface> <role> <status>".
  // For the tests of two processes sharing one stand-in machine.
  void KeepIn(std::filesystem::path state, std::filesystem::path trace, std::string role);

  // What the layer asked of it.
  int tableCalls = 0;
  int adapterCalls = 0;
  int createCalls = 0;
  int interfaceEntryCalls = 0;
  std::vector<MIB_IPFORWARDROW> deleteCalls;

 private:
  // A route as the stand-in's store holds it: next hop 0 for an on-link route, and the route's
  // own metric apart from its interface's.
  struct StoredRoute {
    DWORD dest = 0;
    DWORD mask = 0;
    DWORD nextHop = 0;
    DWORD ifIndex = 0;
    DWORD proto = 0;
    DWORD routeMetric = 0;
    ULONGLONG madeAt = 0;  // the tick count when it was made
  };

  static DWORD GetTable(MIB_IPFORWARDTABLE* table, ULONG* size, BOOL order);
  static DWORD CreateEntry(MIB_IPFORWARDROW* row);
  static DWORD DeleteEntry(MIB_IPFORWARDROW* row);
  static DWORD GetAdapters(IP_ADAPTER_INFO* adapters, ULONG* size);
  static DWORD IndexToLuid(ULONG index, uint64_t* luid);
  static DWORD InterfaceMetric(uint64_t luid, DWORD* metric);
  static DWORD InterfaceEntryMetric(uint64_t luid, DWORD* metric);
  static ULONGLONG TickCount64();

  const StandInInterface* Interface(DWORD index) const;
  DWORD InterfaceAddress(DWORD index) const;
  DWORD StoredNextHop(const MIB_IPFORWARDROW& row) const;
  bool NamesRoute(const MIB_IPFORWARDROW& row, const StoredRoute& route) const;
  bool TakeGrowth();
  void Load();
  void Save() const;
  void Trace(const MIB_IPFORWARDROW& row, DWORD status) const;

  static WindowsRulesStandIn* current_;
  std::vector<StandInInterface> interfaces_;
  std::vector<StoredRoute> routes_;
  bool elevated_ = true;
  OnLinkDeleteForm onLinkDeleteForm_ = OnLinkDeleteForm::kEither;
  bool refusesDuplicates_ = true;
  bool networkStoreAnswers_ = true;
  int growths_ = 0;
  ULONGLONG growthStepMs_ = 0;
  DWORD grownRoutes_ = 0;
  ULONGLONG clockOffset_ = 0;
  std::filesystem::path state_;
  std::filesystem::path trace_;
  std::string role_;
};

// Dotted text to the address as MIB rows hold it.
DWORD Address(const char* dotted);

}  // namespace korvel::test

#include "WindowsRulesStandIn.h"

#include <algorithm>
#include <cstring>
#include <fstream>

namespace korvel::test {

namespace {

constexpr DWORD kUnused = 0xFFFFFFFF;

bool IsSubnetMask(DWORD mask) {
  const DWORD host = ntohl(mask);
  return (~host & (~host + 1)) == 0;  // ones, then zeros
}

void CopyText(char* field, size_t room, const std::string& text) {
  std::strncpy(field, text.c_str(), room - 1);
  field[room - 1] = '\0';
}

std::string Dotted(DWORD address) {
  in_addr in{};
  in.S_un.S_addr = address;
  return inet_ntoa(in);
}

}  // namespace

WindowsRulesStandIn* WindowsRulesStandIn::current_ = nullptr;

DWORD Address(const char* dotted) {
  return inet_addr(dotted);
}

WindowsRulesStandIn::WindowsRulesStandIn() {
  current_ = this;
}

WindowsRulesStandIn::~WindowsRulesStandIn() {
  if (current_ == this) {
    current_ = nullptr;
  }
}

const WindowsApi& WindowsRulesStandIn::Api() {
  static const WindowsApi api{GetTable,    CreateEntry,     DeleteEntry,          GetAdapters,
                              IndexToLuid, InterfaceMetric, InterfaceEntryMetric, TickCount64};
  return api;
}

void WindowsRulesStandIn::AddInterface(const StandInInterface& added) {
  interfaces_.push_back(added);
}

void WindowsRulesStandIn::SetInterfaceMetric(DWORD index, DWORD metric) {
  for (StandInInterface& known : interfaces_) {
    if (known.index == index) {
      known.metric = metric;
    }
  }
}

void WindowsRulesStandIn::KeepIn(std::filesystem::path state, std::filesystem::path trace,
                                 std::string role) {
  state_ = std::move(state);
  trace_ = std::move(trace);
  role_ = std::move(role);
  Load();
}

const StandInInterface* WindowsRulesStandIn::Interface(DWORD index) const {
  auto found = std::find_if(interfaces_.begin(), interfaces_.end(),
                            [&](const StandInInterface& known) { return known.index == index; });
  return found == interfaces_.end() ? nullptr : &*found;
}

DWORD WindowsRulesStandIn::InterfaceAddress(DWORD index) const {
  const StandInInterface* known = Interface(index);
  return known == nullptr ? 0 : Address(known->address.c_str());
}

// What Windows is seen to do, not what it documents: a route created with a next hop that is the
// interface's own address, as the listing shows an on-link route, is the on-link route (next
// hop 0). Which row names it to a delete is the table of forms (NamesRoute).
DWORD WindowsRulesStandIn::StoredNextHop(const MIB_IPFORWARDROW& row) const {
  return row.dwForwardNextHop == InterfaceAddress(row.dwForwardIfIndex) ? 0 : row.dwForwardNextHop;
}

DWORD WindowsRulesStandIn::Create(const MIB_IPFORWARDROW& row) {
  Load();
  ++createCalls;
  // "Access is denied ... the user lacks the required administrative privileges on the local
  // computer or the application is not running in an enhanced shell": ERROR_ACCESS_DENIED (5).
  // https://learn.microsoft.com/en-us/windows/win32/api/iphlpapi/nf-iphlpapi-createipforwardentry
  if (!elevated_) {
    return ERROR_ACCESS_DENIED;
  }
  // "The caller must specify MIB_IPPROTO_NETMGMT for the dwForwardProto member", and
  // ERROR_INVALID_PARAMETER (87) when it is not, or when dwForwardMask is not a valid subnet
  // mask (same page). An interface Windows does not know counts as an invalid member there too:
  // that is our judgement of which code it gives.
  const StandInInterface* known = Interface(row.dwForwardIfIndex);
  if (row.dwForwardProto != MIB_IPPROTO_NETMGMT || !IsSubnetMask(row.dwForwardMask) ||
      known == nullptr) {
    return ERROR_INVALID_PARAMETER;
  }
  // Since Windows Vista "the route metric that is passed to the CreateIpForwardEntry function
  // must be larger than or equal to the interface metric ... because the route metric is
  // computed as the sum of the interface metric and the route preference": 0xA0,
  // ERROR_BAD_ARGUMENTS (160). Microsoft Knowledge Base article 947216.
  if (row.dwForwardMetric1 < known->metric) {
    return ERROR_BAD_ARGUMENTS;
  }
  // A second route of the same destination prefix, interface and next hop is refused with
  // ERROR_OBJECT_ALREADY_EXISTS (5010), as CreateIpForwardEntry2 documents ("This error is
  // returned if the DestinationPrefix ... is a duplicate of an existing entry"):
  // https://learn.microsoft.com/en-us/windows/win32/api/netioapi/nf-netioapi-createipforwardentry2
  // That CreateIpForwardEntry, built on the same store, answers the same is our judgement.
  StoredRoute stored{row.dwForwardDest,    row.dwForwardMask,  StoredNextHop(row),
                     row.dwForwardIfIndex, row.dwForwardProto, row.dwForwardMetric1 - known->metric,
                     TickCount64()};
  auto same = [&](const StoredRoute& r) {
    return r.dest == stored.dest && r.mask == stored.mask && r.nextHop == stored.nextHop &&
           r.ifIndex == stored.ifIndex;
  };
  if (refusesDuplicates_ && std::any_of(routes_.begin(), routes_.end(), same)) {
    return ERROR_OBJECT_ALREADY_EXISTS;
  }
  routes_.push_back(stored);
  Save();
  return NO_ERROR;
}

void WindowsRulesStandIn::FillWithRoutes(size_t count) {
  if (interfaces_.empty()) {
    return;
  }
  const StandInInterface& first = interfaces_.front();
  for (size_t i = 0; i < count; ++i) {
    const auto network = static_cast<DWORD>(0x01000000 + (i << 8));
    routes_.push_back({htonl(network), Address("255.255.255.0"), Address(first.gateway.c_str()),
                       first.index, MIB_IPPROTO_NETMGMT, 0, TickCount64()});
  }
}

// An on-link route is named by next hop 0.0.0.0, by its interface's address, or by either, as the
// table of forms says (OnLinkDeleteForm).
bool WindowsRulesStandIn::NamesRoute(const MIB_IPFORWARDROW& row, const StoredRoute& r) const {
  if (r.dest != row.dwForwardDest || r.mask != row.dwForwardMask ||
      r.ifIndex != row.dwForwardIfIndex) {
    return false;
  }
  if (r.nextHop != 0) {
    return r.nextHop == row.dwForwardNextHop;
  }
  const bool documented = row.dwForwardNextHop == 0;
  const bool listed = row.dwForwardNextHop == InterfaceAddress(r.ifIndex);
  switch (onLinkDeleteForm_) {
    case OnLinkDeleteForm::kDocumented:
      return documented;
    case OnLinkDeleteForm::kListed:
      return listed;
    case OnLinkDeleteForm::kEither:
      break;
  }
  return documented || listed;
}

DWORD WindowsRulesStandIn::Delete(const MIB_IPFORWARDROW& row) {
  Load();
  deleteCalls.push_back(row);
  DWORD status = NO_ERROR;
  // Elevation and protocol as for creating: "The dwForwardProto member ... must be set to
  // MIB_IPPROTO_NETMGMT otherwise DeleteIpForwardEntry will fail" (which code it fails with, 87,
  // is our judgement). "The caller must specify values for the dwForwardIfIndex, dwForwardDest,
  // dwForwardMask, dwForwardNextHop, and dwForwardProto members", and a row that names no route
  // gives ERROR_NOT_FOUND (1168): "The pRoute parameter points to a route entry that does not
  // exist."
  // https://learn.microsoft.com/en-us/windows/win32/api/iphlpapi/nf-iphlpapi-deleteipforwardentry
  auto matches = [&](const StoredRoute& r) { return NamesRoute(row, r); };
  auto found = std::find_if(routes_.begin(), routes_.end(), matches);
  if (!elevated_) {
    status = ERROR_ACCESS_DENIED;
  } else if (row.dwForwardProto != MIB_IPPROTO_NETMGMT) {
    status = ERROR_INVALID_PARAMETER;
  } else if (found == routes_.end()) {
    status = ERROR_NOT_FOUND;
  } else {
    routes_.erase(found);
    Save();
  }
  Trace(row, status);
  return status;
}

// "dwForwardType ... MIB_IPROUTE_TYPE_DIRECT (3): A local route where the next hop is the final
// destination (a local interface). MIB_IPROUTE_TYPE_INDIRECT (4): The remote route where the
// next hop is not the final destination."
// https://learn.microsoft.com/en-us/windows/win32/api/ipmib/ns-ipmib-mib_ipforwardrow
// The listed metric is the route's plus its interface's (Knowledge Base article 947216, above).
// That an on-link route's next hop is listed as the interface's own address, not 0.0.0.0 as that
// page suggests, is what Windows (and Wine) are seen to list: our judgement, not documented.
std::vector<MIB_IPFORWARDROW> WindowsRulesStandIn::Listing() const {
  std::vector<MIB_IPFORWARDROW> rows;
  for (const StoredRoute& r : routes_) {
    const StandInInterface* known = Interface(r.ifIndex);
    MIB_IPFORWARDROW row{};
    row.dwForwardDest = r.dest;
    row.dwForwardMask = r.mask;
    row.dwForwardNextHop = r.nextHop == 0 ? InterfaceAddress(r.ifIndex) : r.nextHop;
    row.dwForwardIfIndex = r.ifIndex;
    row.dwForwardType = r.nextHop == 0 ? MIB_IPROUTE_TYPE_DIRECT : MIB_IPROUTE_TYPE_INDIRECT;
    row.dwForwardProto = r.proto;
    row.dwForwardAge = static_cast<DWORD>((TickCount64() - r.madeAt) / 1000);
    row.dwForwardMetric1 = r.routeMetric + (known == nullptr ? 0 : known->metric);
    row.dwForwardMetric2 = row.dwForwardMetric3 = kUnused;
    row.dwForwardMetric4 = row.dwForwardMetric5 = kUnused;
    rows.push_back(row);
  }
  return rows;
}

// The two-call protocol: "If the buffer ... is not large enough, the function returns
// ERROR_INSUFFICIENT_BUFFER (122), and the required size is returned in the pdwSize parameter."
// https://learn.microsoft.com/en-us/windows/win32/api/iphlpapi/nf-iphlpapi-getipforwardtable
DWORD WindowsRulesStandIn::GetTable(MIB_IPFORWARDTABLE* table, ULONG* size, BOOL) {
  WindowsRulesStandIn& self = *current_;
  self.Load();
  ++self.tableCalls;
  if (size == nullptr) {
    return ERROR_INVALID_PARAMETER;
  }
  const std::vector<MIB_IPFORWARDROW> rows = self.Listing();
  const ULONG needed =
      static_cast<ULONG>(offsetof(MIB_IPFORWARDTABLE, table) + rows.size() * sizeof rows[0]);
  if (table == nullptr || *size < needed) {
    *size = needed;
    if (table == nullptr && !self.interfaces_.empty() && self.TakeGrowth()) {
      const DWORD network = htonl(0x0B000000 + (++self.grownRoutes_ << 8));
      const StandInInterface& first = self.interfaces_.front();
      self.routes_.push_back({network, Address("255.255.255.0"), Address(first.gateway.c_str()),
                              first.index, MIB_IPPROTO_NETMGMT, 0, TickCount64()});
      self.Save();
    }
    return ERROR_INSUFFICIENT_BUFFER;
  }
  table->dwNumEntries = static_cast<DWORD>(rows.size());
  std::copy(rows.begin(), rows.end(), table->table);
  return NO_ERROR;
}

DWORD WindowsRulesStandIn::CreateEntry(MIB_IPFORWARDROW* row) {
  return row == nullptr ? ERROR_INVALID_PARAMETER : current_->Create(*row);
}

DWORD WindowsRulesStandIn::DeleteEntry(MIB_IPFORWARDROW* row) {
  return row == nullptr ? ERROR_INVALID_PARAMETER : current_->Delete(*row);
}

// "ERROR_BUFFER_OVERFLOW (111): The buffer to receive the adapter information is too small.
// This value is returned if the buffer size indicated by the pOutBufLen parameter is too small
// to hold the adapter information or the pAdapterInfo parameter was a NULL pointer", and
// ERROR_NO_DATA (232) when there is no adapter.
// https://learn.microsoft.com/en-us/windows/win32/api/iphlpapi/nf-iphlpapi-getadaptersinfo
DWORD WindowsRulesStandIn::GetAdapters(IP_ADAPTER_INFO* adapters, ULONG* size) {
  WindowsRulesStandIn& self = *current_;
  ++self.adapterCalls;
  if (size == nullptr) {
    return ERROR_INVALID_PARAMETER;
  }
  if (self.interfaces_.empty()) {
    return ERROR_NO_DATA;
  }
  const ULONG needed = static_cast<ULONG>(self.interfaces_.size() * sizeof(IP_ADAPTER_INFO));
  if (adapters == nullptr || *size < needed) {
    *size = needed;
    if (adapters == nullptr && self.TakeGrowth()) {
      const DWORD added = 100 + static_cast<DWORD>(self.interfaces_.size());
      self.interfaces_.push_back(
          {added, "10.99.0." + std::to_string(added), "255.255.255.0", "0.0.0.0", 25, "grown"});
    }
    return ERROR_BUFFER_OVERFLOW;
  }
  std::memset(adapters, 0, needed);
  for (size_t i = 0; i < self.interfaces_.size(); ++i) {
    const StandInInterface& known = self.interfaces_[i];
    IP_ADAPTER_INFO& info = adapters[i];
    info.Next = i + 1 < self.interfaces_.size() ? &adapters[i + 1] : nullptr;
    CopyText(info.AdapterName, sizeof info.AdapterName, known.name);
    CopyText(info.Description, sizeof info.Description, known.name);
    info.AddressLength = 6;
    info.Address[5] = static_cast<BYTE>(known.index);
    info.Index = known.index;
    info.Type = MIB_IF_TYPE_ETHERNET;
    CopyText(info.IpAddressList.IpAddress.String, sizeof info.IpAddressList.IpAddress.String,
             known.address);
    CopyText(info.IpAddressList.IpMask.String, sizeof info.IpAddressList.IpMask.String, known.mask);
    CopyText(info.GatewayList.IpAddress.String, sizeof info.GatewayList.IpAddress.String,
             known.gateway);
  }
  return NO_ERROR;
}

// One growth of the table or the adapters, if one is due; the clock moves on with it.
bool WindowsRulesStandIn::TakeGrowth() {
  if (growths_ == 0) {
    return false;
  }
  if (growths_ > 0) {
    --growths_;
  }
  clockOffset_ += growthStepMs_;
  return true;
}

DWORD WindowsRulesStandIn::IndexToLuid(ULONG index, uint64_t* luid) {
  if (current_->Interface(index) == nullptr) {
    return ERROR_FILE_NOT_FOUND;
  }
  *luid = 0x1000 + index;
  return NO_ERROR;
}

DWORD WindowsRulesStandIn::InterfaceMetric(uint64_t luid, DWORD* metric) {
  if (!current_->networkStoreAnswers_) {
    return ERROR_INVALID_PARAMETER;
  }
  const StandInInterface* known = current_->Interface(static_cast<DWORD>(luid - 0x1000));
  if (known == nullptr) {
    return ERROR_NOT_FOUND;
  }
  *metric = known->metric;
  return NO_ERROR;
}

// GetIpInterfaceEntry: ERROR_NOT_FOUND (1168) "if the network interface specified by the
// InterfaceLuid or InterfaceIndex member ... was not found".
// https://learn.microsoft.com/en-us/windows/win32/api/netioapi/nf-netioapi-getipinterfaceentry
DWORD WindowsRulesStandIn::InterfaceEntryMetric(uint64_t luid, DWORD* metric) {
  ++current_->interfaceEntryCalls;
  const StandInInterface* known = current_->Interface(static_cast<DWORD>(luid - 0x1000));
  if (known == nullptr) {
    return ERROR_NOT_FOUND;
  }
  *metric = known->metric;
  return NO_ERROR;
}

ULONGLONG WindowsRulesStandIn::TickCount64() {
  return GetTickCount64() + (current_ == nullptr ? 0 : current_->clockOffset_);
}

void WindowsRulesStandIn::Load() {
  if (state_.empty()) {
    return;
  }
  routes_.clear();
  std::ifstream in(state_, std::ios::binary);
  StoredRoute route;
  while (in.read(reinterpret_cast<char*>(&route), sizeof route)) {
    routes_.push_back(route);
  }
}

void WindowsRulesStandIn::Save() const {
  if (state_.empty()) {
    return;
  }
  std::ofstream out(state_, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(routes_.data()),
            static_cast<std::streamsize>(routes_.size() * sizeof(StoredRoute)));
}

void WindowsRulesStandIn::Trace(const MIB_IPFORWARDROW& row, DWORD status) const {
  if (trace_.empty()) {
    return;
  }
  std::ofstream out(trace_, std::ios::app | std::ios::binary);
  out << "delete " << Dotted(row.dwForwardDest) << ' ' << Dotted(row.dwForwardMask) << ' '
      << Dotted(row.dwForwardNextHop) << ' ' << row.dwForwardIfIndex << ' ' << role_ << ' '
      << status << '\n';
}

}  // namespace korvel::test

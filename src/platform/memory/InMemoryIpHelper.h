#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <vector>

#include "platform/BufferProtocol.h"
#include "platform/IpHelper.h"

namespace korvel {

// A routing table and adapter set held in memory, for tests. Every service can be told to fail
// with a chosen status, the table's memory can be refused, and a hook can change the table
// between the two calls of a table read.
class InMemoryIpHelper : public IpHelper {
 public:
  enum class Call {
    kSocketStartup,
    kGetIpForwardTable,      // the sizing call (no buffer, or one too small)
    kGetIpForwardTableFill,  // the call that fills a large-enough buffer
    kCreateIpForwardEntry,
    kDeleteIpForwardEntry,
    kGetAdaptersInfo,
    kConvertInterfaceIndexToLuid,
    kGetInterfaceMetricParameter,
  };

  // The state a test arranges and inspects.
  std::vector<ForwardRow> rows;
  std::vector<AdapterRecord> adapters;
  std::map<uint32_t, uint32_t> interfaceMetrics;  // interface index -> metric
  std::vector<LinkSpeedInstance> linkSpeeds;
  std::optional<size_t> linkSpeedFailureAfter;  // instances delivered before the source fails

  std::map<Call, Status> failures;  // a call listed here answers its status and does nothing
  bool failAllocation = false;
  std::function<void(InMemoryIpHelper&)> betweenTableCalls;  // runs after each sizing call

  std::map<Call, int> calls;  // how often each service was called
  int linkSpeedProbes = 0;
  std::vector<ForwardRow> deleted;  // rows deleted, in order

  Status SocketStartup() override;
  Status GetIpForwardTable(ForwardTable* table, uint32_t* size, bool order) override;
  Status CreateIpForwardEntry(const ForwardRow& row) override;
  Status DeleteIpForwardEntry(const ForwardRow& row) override;
  bool IsMainTableRow(const ForwardRow& row) const override;
  void IdentifyCreatedRoute(ForwardRow* row) const override;
  Status GetAdaptersInfo(AdapterInfo* adapters, uint32_t* size) override;
  Status ConvertInterfaceIndexToLuid(uint32_t interfaceIndex, uint64_t* luid) override;
  Status GetInterfaceMetricParameter(uint64_t luid, uint32_t* metric) override;
  void EnumerateLinkSpeeds(
      const std::function<void(const LinkSpeedInstance&)>& onInstance) override;
  void* Allocate(size_t bytes) override;

  // The in-memory platform's own identity of a route: the table it is in and the protocol that
  // made it, in its own numbering where 0 is the main table and the protocol of the routes that
  // CreateIpForwardEntry makes. Rows with the all-zero key are such routes of the main table;
  // a test models a look-alike in another table, or made by another protocol, with Key().
  static constexpr uint32_t kMainTable = 0;
  static constexpr uint8_t kCreatedProtocol = 0;
  static RouteKey Key(uint32_t table, uint8_t protocol);
  static uint32_t TableOf(const ForwardRow& row);

  // A unicast route through a gateway, as the table would list one.
  static ForwardRow Route(uint32_t dest, uint32_t mask, uint32_t nextHop, uint32_t ifIndex,
                          uint32_t metric, uint32_t type = kForwardTypeIndirect,
                          uint32_t proto = kForwardProtoNetMgmt);

 private:
  std::optional<Status> Injected(Call call);
};

// a.b.c.d in network byte order, for tests.
uint32_t Ipv4(uint8_t a, uint8_t b, uint8_t c, uint8_t d);

}  // namespace korvel

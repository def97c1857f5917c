#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>

#include "platform/AdapterInfo.h"
#include "platform/ForwardRow.h"

namespace korvel {

// Status values of the platform services: 0 is success, anything else the platform's error code.
// The two buffer-protocol codes are fixed; a Linux errno e is reported as kErrnoStatusBase + e so
// that it can never be mistaken for one of them.
using Status = uint32_t;
constexpr Status kStatusOk = 0;
constexpr Status kErrorBufferOverflow = 111;      // adapter query: buffer too small
constexpr Status kErrorInsufficientBuffer = 122;  // forwarding table: buffer too small
constexpr Status kErrorInvalidParameter = 87;
constexpr Status kErrorNotFound = 1168;
constexpr Status kErrnoStatusBase = 0x20000000;

// One instance of the per-interface bandwidth source. Either value may be absent: a name that is
// not text, a bandwidth that is not a 32-bit signed integer.
struct LinkSpeedInstance {
  std::optional<std::string> name;
  std::optional<int32_t> currentBandwidth;
};

// The machine's routing services. One implementation per operating system, and an in-memory one
// for tests. Buffers follow the two-call protocol: a first call with no buffer (or one that is too
// small) answers the buffer-too-small code and sets size to the bytes needed; the caller takes a
// buffer of that size from Allocate() and calls again. Sizes are in bytes.
class IpHelper {
 public:
  virtual ~IpHelper() = default;

  // Can the routing services be reached at all? Checked once at start-up.
  virtual Status SocketStartup() = 0;

  // Every IPv4 route in the platform's own order. ERROR_INSUFFICIENT_BUFFER (122) asks for more.
  virtual Status GetIpForwardTable(ForwardTable* table, uint32_t* size, bool order) = 0;

  virtual Status CreateIpForwardEntry(const ForwardRow& row) = 0;

  // Deletes exactly the route the row was read from.
  virtual Status DeleteIpForwardEntry(const ForwardRow& row) = 0;

  // Deletes every route created as one of created (rows IdentifyCreatedRoute made) that one read
  // of the table still lists as made; the others are left alone. One read however many routes:
  // a clean-up of hundreds must not read the table once per route.
  virtual void DeleteCreatedRoutes(std::span<const ForwardRow> created);

  // Is the row's route in the table where routes are created and deleted by default (on Linux
  // the main table)? Rows of other tables are listed but never changed.
  virtual bool IsMainTableRow(const ForwardRow& row) const = 0;

  // Turns a row about to be given to CreateIpForwardEntry into the row that a later table read
  // lists for the route it creates: its key, and every field the listing shows differently. So
  // whoever creates a route can find exactly that route again by row equality.
  virtual void IdentifyCreatedRoute(ForwardRow* row) const = 0;

  // Is the listed row the route that was created as created (a row IdentifyCreatedRoute made)?
  // Where the listing shows every field as it was created, that is row equality.
  virtual bool IsSameRoute(const ForwardRow& created, const ForwardRow& listed) const {
    return created == listed;
  }

  // Every adapter with its IPv4 addresses. ERROR_BUFFER_OVERFLOW (111) asks for more.
  virtual Status GetAdaptersInfo(AdapterInfo* adapters, uint32_t* size) = 0;

  // The interface's identity as the metric store knows it; fails for an unknown index.
  virtual Status ConvertInterfaceIndexToLuid(uint32_t interfaceIndex, uint64_t* luid) = 0;

  // The interface's metric from the network store.
  virtual Status GetInterfaceMetricParameter(uint64_t luid, uint32_t* metric) = 0;

  // Calls onInstance for each bandwidth instance in order and ends silently at the first
  // failure; whatever was delivered before it stands.
  virtual void EnumerateLinkSpeeds(
      const std::function<void(const LinkSpeedInstance&)>& onInstance) = 0;

  // The heap that platform buffers come from. May answer nullptr.
  virtual void* Allocate(size_t bytes);
  virtual void Free(void* block);
};

}  // namespace korvel

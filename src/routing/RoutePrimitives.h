#pragma once

#include <cstdint>
#include <functional>
#include <string_view>

#include "platform/IpHelper.h"

namespace korvel {

// Dotted IPv4 text to an address in network byte order; 0xFFFFFFFF for anything else.
uint32_t ParseIPv4(std::string_view text);

// The row AddRoute gives the platform to create.
ForwardRow RouteRowToCreate(uint32_t destination, uint32_t mask, uint32_t gateway,
                            uint32_t interfaceIndex, uint32_t metric);

// Creates a unicast route (type 4, protocol 3) in the main table unless the main table already
// holds one with the same destination, interface and gateway of that type and protocol; rows of
// other tables do not count. True when it was created; then created, when given, receives the row
// exactly as a later read of the table will list it. beforeCreate, when given, hears of that row
// just before the platform is asked to create it.
bool AddRoute(IpHelper& platform, uint32_t destination, uint32_t mask, uint32_t gateway,
              uint32_t interfaceIndex, uint32_t metric, ForwardRow* created = nullptr,
              const std::function<void(const ForwardRow&)>& beforeCreate = nullptr);

// Deletes the first main-table route in table order whose destination is destination, exactly as
// read. Routes of other tables are never deleted; nor is a route the read lists twice (two routes
// that differ only in what the platform never shows).
bool DeleteRoute(IpHelper& platform, uint32_t destination);

// Deletes the route AddRoute created as created, and only while a fresh read of the table still
// lists a row equal to it in every field and in the platform's identity: a look-alike of another
// maker, or a route that replaced ours, stays. True when it was deleted.
bool DeleteCreatedRoute(IpHelper& platform, const ForwardRow& created);

// The interface's metric; metric is 0 whenever a step before the read failed.
Status GetInterfaceMetric(IpHelper& platform, uint32_t interfaceIndex, uint32_t& metric);

}  // namespace korvel

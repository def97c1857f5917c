#pragma once

#include <cstdint>
#include <string>

#include "app/LogLines.h"
#include "platform/IpHelper.h"

namespace korvel {

std::string ForwardTypeName(uint32_t type);
std::string ForwardProtoName(uint32_t proto);

// The lines of one "List" press: a line per row, the separator, and the recap of the last row
// whose destination is 0.0.0.0 (an all-zero row when there is none); or the failure lines.
LogLines ListForwardTable(IpHelper& platform);

}  // namespace korvel

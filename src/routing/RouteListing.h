#pragma once

#include "platform/IpHelper.h"
#include "routing/LogLines.h"

namespace korvel {

// The lines of one "List" press: a line per row, the separator, and the recap of the last row
// whose destination is 0.0.0.0 (an all-zero row when there is none); or the failure lines.
LogLines ListForwardTable(IpHelper& platform);

}  // namespace korvel

#pragma once

#include <cstdint>
#include <string>

#include "platform/IpHelper.h"
#include "routing/LogLines.h"

namespace korvel {

// Appends the seven pieces of a row, each ending in one blank:
// "Dest:a.b.c.d Mask:a.b.c.d Gate:a.b.c.d Adapt:%d Type:%s(%d) Proto:%s(%d) Metric:%d ".
void AppendRowText(std::string& line, const ForwardRow& row);

// The lines of one "List" press: a line per row, the separator, and the recap of the last row
// whose destination is 0.0.0.0 (an all-zero row when there is none); or the failure lines.
LogLines ListForwardTable(IpHelper& platform);

}  // namespace korvel

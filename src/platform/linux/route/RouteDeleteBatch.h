#pragma once

#include <span>

#include "platform/ForwardRow.h"
#include "platform/linux/LinuxError.h"
#include "platform/linux/netlink/NetlinkConnection.h"

namespace korvel::linux_platform {

// DeleteRoute for every row of the main table at once, all found in one dump of it: a clean-up
// of hundreds of routes reads the table once, not once per route. Each route is deleted, or left
// alone, exactly as DeleteRoute would on that dump; one that is not there is skipped. The first
// error of a delete is answered after the others were tried.
Error DeleteRoutesAfterOneDump(NetlinkConnection& connection, std::span<const ForwardRow> rows);

}  // namespace korvel::linux_platform

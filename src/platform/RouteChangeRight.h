#pragma once

namespace korvel {

// Whether this process may change the routing table. Listing needs no right; adding and deleting
// routes does (on Linux: CAP_NET_ADMIN in the effective set). Each platform defines it. The
// answer only explains; every change is still tried and reports as it always does.
bool ProcessMayChangeRoutes();

}  // namespace korvel

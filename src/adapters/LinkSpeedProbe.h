#pragma once

#include <span>

#include "adapters/AdapterList.h"
#include "platform/IpHelper.h"

namespace korvel {

// Stores each bandwidth instance's speed into the first record whose description names it
// (letters A to Z in either case, every other character exact, whole text). A later instance of
// the same name overwrites an earlier one's speed. Silent: a failing source simply ends the probe
// with what was stored so far.
void ProbeLinkSpeeds(IpHelper& platform, std::span<TAdapterData_Tag> records);

}  // namespace korvel

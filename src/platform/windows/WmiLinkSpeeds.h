#pragma once

#include <functional>

#include "platform/IpHelper.h"

namespace korvel {

// Every instance of the instrumentation class for network interfaces, with its "Name" and
// "CurrentBandWidth", through the service's scripting objects. The calling thread joins the
// multithreaded apartment for this call only. Ends silently at the first failure.
void EnumerateWmiLinkSpeeds(const std::function<void(const LinkSpeedInstance&)>& onInstance);

}  // namespace korvel

#pragma once

#include <cstdint>
#include <string>

#include "adapters/AdapterList.h"

namespace korvel {

// Creates the route to destText/maskText through gateText on the selected record's interface
// when its gateway is gateText, else on that of the first adapter with that gateway, with that
// interface's metric, which it leaves in metric.
bool AddClassARoute(AdapterList& adapters, std::string destText, std::string maskText,
                    std::string gateText, int32_t& metric,
                    const TAdapterData_Tag* selected = nullptr);

// Deletes the first route to destText.
bool RemoveClassARoute(IpHelper& platform, std::string destText);

}  // namespace korvel

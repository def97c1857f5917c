/*
 * Turns dotted text into the numeric arguments of AddRoute and DeleteRoute; adding first finds the
 * interface by its gateway and reads that interface's metric.
 */
#include "routing/ClassARoutes.h"

#include "routing/RoutePrimitives.h"

namespace korvel {

bool AddClassARoute(AdapterList& adapters, std::string destText, std::string maskText,
                    std::string gateText, int32_t& metric, const TAdapterData_Tag* selected) {
  if (destText.empty() || maskText.empty() || gateText.empty()) {
    return false;
  }
  uint32_t interfaceIndex = 0;
  if (!adapters.InterfaceIndexForGateway(gateText, selected, interfaceIndex)) {
    return false;
  }

  // The route always takes its interface's metric; a failed read leaves 0, and the attempt goes
  // on with that.
  uint32_t interfaceMetric = 0;
  GetInterfaceMetric(adapters.platform(), interfaceIndex, interfaceMetric);
  // Set before AddRoute runs, so the caller sees the metric even when no route is created.
  metric = static_cast<int32_t>(interfaceMetric);

  const uint32_t destination = ParseIPv4(destText);
  const uint32_t mask = ParseIPv4(maskText);
  const uint32_t gateway = ParseIPv4(gateText);
  return AddRoute(adapters.platform(), destination, mask, gateway, interfaceIndex, interfaceMetric);
}

// The destination alone selects the route: mask and gateway play no part, so among several routes
// to it table order decides.
bool RemoveClassARoute(IpHelper& platform, std::string destText) {
  return DeleteRoute(platform, ParseIPv4(destText));
}

}  // namespace korvel

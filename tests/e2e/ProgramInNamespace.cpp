/*
 * Lays out the two-adapter network the tests start from, and recognises the handler's route in it
 * by polling the namespace's routing table as JSON.
 */
#include "e2e/ProgramInNamespace.h"

#include <chrono>
#include <thread>

#include "e2e/RunningProgram.h"
#include "handler/RouteHandlerTable.h"

namespace korvel::test {

void ProgramInNamespace::SetUp() {
  NetnsTest::SetUp();
  // A fatal assertion in the base only returns from its own SetUp, so this one has to stop by
  // itself.
  if (HasFatalFailure()) {
    return;
  }
  AddAdapter("ke0", "10.1.0.2/24");
  AddAdapter("ke1", "10.2.0.2/24");
  IpBatch(
      "route add default via 10.1.0.1 metric 100\n"
      "route add default via 10.2.0.1 metric 200\n"
      "route add 12.0.0.0/8 via 10.2.0.1\n");
}

bool ProgramInNamespace::HandlerRouteThere() {
  CommandResult shown = ns_.Ip({"-j", "route", "show", "12.0.0.0/8"});
  // With exceptions off, unreadable output gives a discarded value, which is_array then rejects.
  nlohmann::json routes = nlohmann::json::parse(shown.out, nullptr, false);
  if (!shown.Ok() || !routes.is_array()) {
    return false;
  }
  for (const nlohmann::json& route : routes) {
    if (route.value("gateway", "") == "10.1.0.1" && route.value("dev", "") == "ke0" &&
        route.value("metric", 0u) == kHandlerRouteMetric &&
        route.value("protocol", "") == "static") {
      return true;
    }
  }
  return false;
}

bool ProgramInNamespace::WaitForHandlerRoute(bool there) {
  const auto deadline = std::chrono::steady_clock::now() + kPatience;
  while (HandlerRouteThere() != there) {
    if (std::chrono::steady_clock::now() >= deadline) {
      return false;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return true;
}

}  // namespace korvel::test

// Times the route changes that read the whole forwarding table first ("Add Route", "Remove", the
// route handler's Add and Remove) against one bare kernel dump, in the network namespace it runs
// in. bench/run-listing-bench.sh loads the table and a default route through 192.0.2.2 first, so
// that an adapter has that gateway.
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "BareDump.h"
#include "BenchTiming.h"
#include "adapters/AdapterList.h"
#include "handler/RouteHandlerTable.h"
#include "platform/linux/LinuxIpHelper.h"
#include "routing/ClassARoutes.h"

namespace {

using korvel::bench::Median;
using korvel::bench::Ratio;
using korvel::bench::TimeRuns;

constexpr const char* kGateway = "192.0.2.2";
constexpr const char* kDestination = "100.0.0.0";  // after every loaded route in the kernel's order
constexpr int32_t kHandlerCai = 101;

struct Step {
  Step(const char* stepName, std::function<bool()> work) : name(stepName), run(std::move(work)) {}
  const char* name;
  std::function<bool()> run;
  std::vector<double> seconds;
  int failures = 0;
};

}  // namespace

int main(int argc, char** argv) {
  int runs = argc > 1 ? std::atoi(argv[1]) : 5;
  korvel::linux_platform::LinuxIpHelper platform;
  korvel::AdapterList adapters(platform);
  adapters.BuildAdapterList();  // the dialog builds it at start, before any press
  korvel::RouteHandlerTable handler(adapters);

  std::vector<double> bare;
  std::vector<Step> steps;
  steps.emplace_back("Add Route", [&] {
    int32_t metric = 0;
    return korvel::AddClassARoute(adapters, kDestination, "255.0.0.0", kGateway, metric);
  });
  steps.emplace_back("Remove", [&] { return korvel::RemoveClassARoute(platform, kDestination); });
  steps.emplace_back("handler Add", [&] { return handler.Add(kHandlerCai, kGateway); });
  steps.emplace_back("handler Remove", [&] { return handler.Remove(kHandlerCai); });

  for (int i = 0; i < runs; ++i) {
    bare.push_back(TimeRuns(1, [] { korvel::bench::BareRouteDump(); })[0]);
    for (Step& step : steps) {
      bool done = false;
      step.seconds.push_back(TimeRuns(1, [&] { done = step.run(); })[0]);
      step.failures += done ? 0 : 1;
    }
  }

  double bareMedian = Median(bare);
  std::printf("bare dump median   %.3f s (%d runs)\n", bareMedian, runs);
  for (const Step& step : steps) {
    double median = Median(step.seconds);
    std::printf("%-18s %.3f s (%.2f x bare dump%s)\n", step.name, median, Ratio(median, bareMedian),
                step.failures ? ", SOME FAILED" : "");
  }
  return 0;
}

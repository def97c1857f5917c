// Times the "List" core path (read the forwarding table and format every line into the log's
// storage) against `ip -4 route show table all`, in the network namespace it runs in, and
// measures the log's storage per line. bench/run-listing-bench.sh loads the table first.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "BenchTiming.h"
#include "platform/linux/LinuxIpHelper.h"
#include "routing/LogLines.h"
#include "routing/RouteListing.h"

namespace {

using korvel::bench::Median;
using korvel::bench::TimeRuns;

struct CorePathResult {
  size_t lines = 0;
  size_t textBytes = 0;
  size_t storageBytes = 0;
  size_t residentGrowth = 0;
};

// One press as the dialog makes it: the listing's batch appended to the log's storage.
CorePathResult PressList(korvel::IpHelper& platform) {
  CorePathResult result;
  size_t residentBefore = korvel::bench::ResidentBytes();
  korvel::LogLines log;
  log = korvel::ListForwardTable(platform);
  result.lines = log.size();
  result.textBytes = log.TextBytes();
  result.storageBytes = log.StorageBytes();
  size_t residentAfter = korvel::bench::ResidentBytes();
  result.residentGrowth = residentAfter > residentBefore ? residentAfter - residentBefore : 0;
  return result;
}

}  // namespace

int main(int argc, char** argv) {
  int runs = argc > 1 ? std::atoi(argv[1]) : 5;
  korvel::linux_platform::LinuxIpHelper platform;

  CorePathResult last;
  auto core = TimeRuns(runs, [&] { last = PressList(platform); });
  auto ip = TimeRuns(runs, [&] {
    if (!korvel::bench::RunQuietly({"ip", "-4", "route", "show", "table", "all"})) {
      std::fprintf(stderr, "ip failed\n");
    }
  });

  double coreMedian = Median(core);
  double ipMedian = Median(ip);
  std::printf("lines            %zu\n", last.lines);
  std::printf("core path median %.3f s (%d runs)\n", coreMedian, runs);
  std::printf("ip median        %.3f s\n", ipMedian);
  std::printf("core / ip        %.2f\n", ipMedian > 0 ? coreMedian / ipMedian : 0.0);
  std::printf("log text bytes   %zu (%.1f per line)\n", last.textBytes,
              last.lines ? double(last.textBytes) / last.lines : 0.0);
  std::printf("log storage      %zu (%.3f x text)\n", last.storageBytes,
              last.textBytes ? double(last.storageBytes) / last.textBytes : 0.0);
  return 0;
}

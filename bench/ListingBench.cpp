// Times the "List" core path (read the forwarding table and format every line into the log's
// storage) against the bare kernel dump and `ip -4 route show table all`, in the network namespace
// it runs in, and measures the log's storage and the press's peak memory.
// bench/run-listing-bench.sh loads the table first.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "BareDump.h"
#include "BenchTiming.h"
#include "platform/linux/LinuxIpHelper.h"
#include "routing/LogLines.h"
#include "routing/RouteListing.h"

namespace {

using korvel::bench::Median;
using korvel::bench::Ratio;
using korvel::bench::TimeRuns;

struct CorePathResult {
  size_t lines = 0;
  size_t textBytes = 0;
  size_t storageBytes = 0;
  size_t peakGrowth = 0;  // the resident set's highest point during the press, over its start
};

// One press as the dialog makes it: the listing's batch appended to the log's storage.
CorePathResult PressList(korvel::IpHelper& platform) {
  CorePathResult result;
  size_t residentBefore = korvel::bench::ResidentBytes();
  korvel::bench::ResetPeakResident();
  korvel::LogLines log;
  log = korvel::ListForwardTable(platform);
  size_t peak = korvel::bench::PeakResidentBytes();
  result.peakGrowth = peak > residentBefore ? peak - residentBefore : 0;
  result.lines = log.size();
  result.textBytes = log.TextBytes();
  result.storageBytes = log.StorageBytes();
  return result;
}

}  // namespace

int main(int argc, char** argv) {
  int runs = argc > 1 ? std::atoi(argv[1]) : 5;
  korvel::linux_platform::LinuxIpHelper platform;

  long routeMessages = 0;
  CorePathResult last;
  std::vector<double> bare;
  std::vector<double> core;
  // Interleaved, so that a burst of load from elsewhere on the machine hits both alike.
  for (int i = 0; i < runs; ++i) {
    bare.push_back(TimeRuns(1, [&] { routeMessages = korvel::bench::BareRouteDump(); })[0]);
    core.push_back(TimeRuns(1, [&] { last = PressList(platform); })[0]);
  }
  auto ip = TimeRuns(runs, [&] {
    if (!korvel::bench::RunQuietly({"ip", "-4", "route", "show", "table", "all"})) {
      std::fprintf(stderr, "ip failed\n");
    }
  });

  double bareMedian = Median(bare);
  double coreMedian = Median(core);
  double ipMedian = Median(ip);
  std::printf("lines            %zu\n", last.lines);
  std::printf("bare dump median %.3f s (%d runs, %ld route messages)\n", bareMedian, runs,
              routeMessages);
  std::printf("core path median %.3f s (%d runs)\n", coreMedian, runs);
  std::printf("core / bare dump %.2f\n", Ratio(coreMedian, bareMedian));
  std::printf("ip median        %.3f s\n", ipMedian);
  std::printf("core / ip        %.2f\n", Ratio(coreMedian, ipMedian));
  std::printf("log text bytes   %zu (%.1f per line)\n", last.textBytes,
              Ratio(double(last.textBytes), double(last.lines)));
  std::printf("log storage      %zu (%.3f x text)\n", last.storageBytes,
              Ratio(double(last.storageBytes), double(last.textBytes)));
  std::printf("core peak memory %zu (%.2f x log storage)\n", last.peakGrowth,
              Ratio(double(last.peakGrowth), double(last.storageBytes)));
  return 0;
}

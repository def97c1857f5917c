#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <vector>

namespace korvel::bench {

// Runs work `runs` times and answers each run's wall time in seconds.
std::vector<double> TimeRuns(int runs, const std::function<void()>& work);

double Median(std::vector<double> values);

// Runs a command with its standard output sent to /dev/null; false when it did not exit 0.
bool RunQuietly(const std::vector<std::string>& command);

// The process's resident set size in bytes, from /proc/self/statm.
size_t ResidentBytes();

// Starts a fresh peak of the resident set (writes 5 to /proc/self/clear_refs); PeakResidentBytes()
// then answers the highest resident set size since, from VmHWM in /proc/self/status.
void ResetPeakResident();
size_t PeakResidentBytes();

// a / b, or 0 when b is 0: the benchmarks print ratios of figures that may be missing.
double Ratio(double a, double b);

}  // namespace korvel::bench

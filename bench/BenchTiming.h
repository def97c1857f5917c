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

}  // namespace korvel::bench

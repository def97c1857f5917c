/*
 * Gives the benchmarks their wall times, medians and ratios, a way to run a command for
 * comparison, and memory figures read from /proc. Nothing is kept here between calls; the peak
 * that ResetPeakResident restarts is held by the kernel.
 */
#include "BenchTiming.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <limits>

namespace korvel::bench {

std::vector<double> TimeRuns(int runs, const std::function<void()>& work) {
  std::vector<double> seconds;
  for (int i = 0; i < runs; ++i) {
    auto start = std::chrono::steady_clock::now();
    work();
    std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
    seconds.push_back(elapsed.count());
  }
  return seconds;
}

double Median(std::vector<double> values) {
  if (values.empty()) {
    return 0;
  }
  std::sort(values.begin(), values.end());
  size_t middle = values.size() / 2;
  // With an even count the two middle values are averaged: 1, 2, 3, 10 gives (2 + 3) / 2 = 2.5.
  return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

bool RunQuietly(const std::vector<std::string>& command) {
  std::vector<char*> argv;
  for (const std::string& word : command) {
    argv.push_back(const_cast<char*>(word.c_str()));
  }
  argv.push_back(nullptr);
  pid_t child = fork();
  if (child == 0) {
    int devNull = open("/dev/null", O_WRONLY);
    dup2(devNull, STDOUT_FILENO);
    execvp(argv[0], argv.data());
    // Reached only when execvp fails; _exit skips the stdio buffers copied from the parent, which
    // would otherwise be flushed twice.
    _exit(127);
  }
  int status = 0;
  return child > 0 && waitpid(child, &status, 0) == child && WIFEXITED(status) &&
         WEXITSTATUS(status) == 0;
}

size_t ResidentBytes() {
  std::ifstream statm("/proc/self/statm");
  size_t pages = 0;
  size_t resident = 0;
  // The second field of statm is the resident size, counted in pages.
  statm >> pages >> resident;
  return resident * static_cast<size_t>(sysconf(_SC_PAGESIZE));
}

void ResetPeakResident() {
  std::ofstream("/proc/self/clear_refs") << "5";
}

size_t PeakResidentBytes() {
  std::ifstream status("/proc/self/status");
  std::string key;
  while (status >> key) {
    if (key == "VmHWM:") {
      size_t kibibytes = 0;
      status >> kibibytes;
      return kibibytes * 1024;
    }
    // Skips the rest of the line, so that the next word read is again a key.
    status.ignore(std::numeric_limits<std::streamsize>::max(), '\n');
  }
  return 0;
}

double Ratio(double a, double b) {
  return b > 0 ? a / b : 0.0;
}

}  // namespace korvel::bench

#pragma once

#include <string>
#include <vector>

namespace korvel::test {

struct CommandResult {
  int exitCode = -1;  // -1: could not be run, or ended by a signal
  std::string out;
  std::string err;

  bool Ok() const { return exitCode == 0; }
  // "argv: exit N: stderr", for failure messages.
  std::string Describe(const std::vector<std::string>& argv) const;
};

// Runs a program with exactly these arguments (no shell), feeds it input on its standard input
// and collects what it writes.
CommandResult RunCommand(const std::vector<std::string>& argv, const std::string& input = "");

}  // namespace korvel::test

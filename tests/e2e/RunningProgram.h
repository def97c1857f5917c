#pragma once

#include <sys/types.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace korvel::test {

constexpr std::chrono::seconds kPatience{10};

// How the program is started: the press the preloaded library makes (see ClickOnStart.cpp) and
// the X display to show on; without one it runs on Qt's offscreen platform.
struct ProgramStart {
  std::string ns;
  std::string press = "handler-add";
  std::string display;
};

// The program started in a namespace with the pressing library preloaded, its output in a file
// for the failure messages. A program still running when this goes is killed.
class RunningProgram {
 public:
  explicit RunningProgram(const ProgramStart& start);
  ~RunningProgram();
  RunningProgram(const RunningProgram&) = delete;
  RunningProgram& operator=(const RunningProgram&) = delete;

  pid_t pid() const { return pid_; }

  // The line the preloaded library said within the patience, newline included; empty when the
  // program ended or stayed silent.
  std::string WaitForPress();

  // The wait status once the program has ended within the patience.
  std::optional<int> WaitForExit();

  std::string Output() const;

 private:
  bool running() const { return pid_ > 0 && !status_; }

  pid_t pid_ = -1;
  int pressed_ = -1;
  std::string outputPath_;
  std::optional<int> status_;
};

// "exit status N" or "killed by signal N (name)", for failure messages.
std::string HowItEnded(int status);

// The children of a process whose name, as the kernel keeps it (cut to 15 characters), is name's.
std::vector<pid_t> ChildrenNamed(pid_t parent, const std::string& name);

// The program's route helper: its one child named korvel-route-helper; 0 when it has none or more.
pid_t HelperOf(pid_t program);

// A virtual X server on a display number it picks itself, listening on its local socket only.
// Kill() ends it as a crash or a logout would end a desktop's server.
class VirtualDisplay {
 public:
  VirtualDisplay();
  ~VirtualDisplay();
  VirtualDisplay(const VirtualDisplay&) = delete;
  VirtualDisplay& operator=(const VirtualDisplay&) = delete;

  // ":N", or empty when the server did not start.
  const std::string& name() const { return name_; }
  void Kill();

 private:
  pid_t pid_ = -1;
  std::string name_;
};

}  // namespace korvel::test

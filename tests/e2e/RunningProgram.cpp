/*
 * Runs the real program inside a test's network namespace and follows it from outside. The
 * constructor starts it with a pipe, on which the press is reported, and a temporary file that
 * collects its output; WaitForPress reads the pipe, WaitForExit polls for the exit status, and the
 * destructor kills what still runs. VirtualDisplay uses the same Spawn and ReadLine for an X
 * server that a test can take away. ChildrenNamed and HelperOf find the program's helper through
 * /proc.
 */
#include "e2e/RunningProgram.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>
#include <vector>

namespace korvel::test {

namespace {

using Clock = std::chrono::steady_clock;

constexpr auto kPollInterval = std::chrono::milliseconds(50);

// Sanitized builds: the preloaded library comes before the sanitizer's runtime, and the Qt
// libraries hold memory to the end on purpose; neither is what these tests look at. On a real X
// display libxkbcommon-x11 hands strndup a counted buffer without a terminating NUL, which is
// sound but which strict string checks report as a read past its end.
std::string SanitizerOptions(bool realDisplay) {
  const char* inherited = std::getenv("ASAN_OPTIONS");
  std::string options = inherited != nullptr ? inherited : "";
  // Keeps the caller's options in front: "halt_on_error=1" becomes
  // "halt_on_error=1:verify_asan_link_order=0:detect_leaks=0".
  return options + (options.empty() ? "" : ":") + "verify_asan_link_order=0:detect_leaks=0" +
         (realDisplay ? ":strict_string_checks=0" : "");
}

std::vector<std::string> ProgramArguments(const ProgramStart& start, int pressedFd) {
  // ip and env each replace themselves with the next command, so the pid from Spawn ends up as the
  // program's own, which signals and HelperOf depend on. Variables set after env, LD_PRELOAD among
  // them, do not reach ip.
  std::vector<std::string> argv = {"ip", "netns", "exec", start.ns, "env"};
  if (start.display.empty()) {
    argv.push_back("QT_QPA_PLATFORM=offscreen");
  } else {
    argv.push_back("QT_QPA_PLATFORM=xcb");
    argv.push_back("DISPLAY=" + start.display);
  }
  argv.push_back(std::string("LD_PRELOAD=") + KORVEL_CLICK_ON_START);
  argv.push_back("KORVEL_E2E_CLICKED_FD=" + std::to_string(pressedFd));
  argv.push_back("KORVEL_E2E_PRESS=" + start.press);
  argv.push_back("ASAN_OPTIONS=" + SanitizerOptions(!start.display.empty()));
  argv.push_back(KORVEL_PROGRAM);
  return argv;
}

// In a child: nothing but system calls between fork and exec. keep stays open across exec.
[[noreturn]] void Exec(char** argv, int output, int keep) {
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
  // A process group of its own, as a shell's job has, so that a test can signal the group.
  setpgid(0, 0);
  const int nothing = open("/dev/null", O_RDONLY);
  dup2(nothing, STDIN_FILENO);
  dup2(output, STDOUT_FILENO);
  dup2(output, STDERR_FILENO);
  fcntl(keep, F_SETFD, 0);
  execvp(argv[0], argv);
  _exit(127);
}

pid_t Spawn(const std::vector<std::string>& argv, int output, int keep) {
  std::vector<char*> args;
  for (const std::string& arg : argv) {
    args.push_back(const_cast<char*>(arg.c_str()));
  }
  args.push_back(nullptr);
  const pid_t pid = fork();
  if (pid == 0) {
    Exec(args.data(), output, keep);
  }
  if (pid > 0) {
    // Parent and child both set the group, so it exists whichever runs first. Once the child has
    // called exec this call fails harmlessly, as the child has done it already.
    setpgid(pid, pid);
  }
  return pid;
}

// Reads fd until a newline, its end or the patience's end.
std::string ReadLine(int fd) {
  std::string said;
  const auto deadline = Clock::now() + kPatience;
  while (said.find('\n') == std::string::npos && Clock::now() < deadline) {
    pollfd ready = {fd, POLLIN, 0};
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    // A timeout or an interrupted poll goes back to the loop's condition, which decides whether
    // any time is left.
    if (poll(&ready, 1, static_cast<int>(left.count())) <= 0) {
      continue;
    }
    char chunk[64];
    const ssize_t got = read(fd, chunk, sizeof chunk);
    if (got <= 0) {
      break;
    }
    said.append(chunk, static_cast<size_t>(got));
  }
  return said;
}

void KillAndReap(pid_t pid) {
  kill(pid, SIGKILL);
  int status = 0;
  waitpid(pid, &status, 0);
}

}  // namespace

RunningProgram::RunningProgram(const ProgramStart& start) {
  char path[] = "/tmp/korvel-e2e-XXXXXX";
  const int output = mkstemp(path);
  outputPath_ = path;
  int ends[2];
  if (output < 0 || pipe2(ends, O_CLOEXEC) != 0) {
    if (output >= 0) {
      close(output);
    }
    return;
  }
  pressed_ = ends[0];
  pid_ = Spawn(ProgramArguments(start, ends[1]), output, ends[1]);
  // The program must hold the only write end. With this one open, ReadLine would see no end of
  // file when the program dies early, and would wait out its patience.
  close(ends[1]);
  close(output);
}

RunningProgram::~RunningProgram() {
  if (running()) {
    KillAndReap(pid_);
  }
  if (pressed_ >= 0) {
    close(pressed_);
  }
  unlink(outputPath_.c_str());
}

std::string RunningProgram::WaitForPress() {
  return ReadLine(pressed_);
}

// A child can be reaped only once, so the status is kept and later calls return it at once. An
// empty result means the program was still running at the deadline.
std::optional<int> RunningProgram::WaitForExit() {
  const auto deadline = Clock::now() + kPatience;
  while (!status_ && Clock::now() < deadline) {
    int status = 0;
    if (waitpid(pid_, &status, WNOHANG) == pid_) {
      status_ = status;
    } else {
      std::this_thread::sleep_for(kPollInterval);
    }
  }
  return status_;
}

// Opens the file afresh by its path, so it can be called while the program is still writing and
// leaves the program's file position alone.
std::string RunningProgram::Output() const {
  std::ifstream file(outputPath_);
  std::ostringstream text;
  text << file.rdbuf();
  return "program output:\n" + text.str();
}

std::string HowItEnded(int status) {
  if (WIFEXITED(status)) {
    return "exit status " + std::to_string(WEXITSTATUS(status));
  }
  if (WIFSIGNALED(status)) {
    return "killed by signal " + std::to_string(WTERMSIG(status)) + " (" +
           strsignal(WTERMSIG(status)) + ")";
  }
  return "status " + std::to_string(status);
}

// With -displayfd, Xvfb picks a free display number and writes it once it is ready: "7" and a
// newline become ":7". Without a complete line no name is set, which tests take as a failed start.
VirtualDisplay::VirtualDisplay() {
  int ends[2];
  if (pipe2(ends, O_CLOEXEC) != 0) {
    return;
  }
  const int quiet = open("/dev/null", O_WRONLY | O_CLOEXEC);
  pid_ = Spawn({"Xvfb", "-displayfd", std::to_string(ends[1]), "-nolisten", "tcp", "-screen", "0",
                "1024x768x24"},
               quiet, ends[1]);
  close(ends[1]);
  close(quiet);
  const std::string number = ReadLine(ends[0]);
  close(ends[0]);
  if (!number.empty() && number.back() == '\n') {
    name_ = ":" + number.substr(0, number.size() - 1);
  }
}

VirtualDisplay::~VirtualDisplay() {
  Kill();
}

void VirtualDisplay::Kill() {
  if (pid_ > 0) {
    KillAndReap(pid_);
    // The destructor calls Kill again; by then the reaped pid could belong to another process.
    pid_ = -1;
  }
}

std::vector<pid_t> ChildrenNamed(pid_t parent, const std::string& name) {
  std::vector<pid_t> found;
  for (const std::filesystem::directory_entry& entry :
       std::filesystem::directory_iterator("/proc")) {
    std::ifstream stat(entry.path() / "stat");
    std::string line;
    // Entries that are no process have no such file, and a process may end between the listing and
    // this read.
    if (!std::getline(stat, line)) {
      continue;
    }
    const size_t open = line.find('(');
    // The name in parentheses may itself contain spaces or parentheses, so the last closing one
    // ends it.
    const size_t close = line.rfind(')');
    if (open == std::string::npos || close == std::string::npos) {
      continue;
    }
    std::istringstream rest(line.substr(close + 2));
    char state = 0;
    pid_t ppid = 0;
    rest >> state >> ppid;
    // The kernel cuts the name to 15 characters, so "korvel-route-helper" appears as
    // "korvel-route-he".
    if (ppid == parent && line.substr(open + 1, close - open - 1) == name.substr(0, 15)) {
      found.push_back(std::stoi(line.substr(0, open)));
    }
  }
  return found;
}

// Returns 0 for several helpers as well as for none, so a positive result means exactly one.
pid_t HelperOf(pid_t program) {
  const std::vector<pid_t> helpers = ChildrenNamed(program, "korvel-route-helper");
  return helpers.size() == 1 ? helpers.front() : 0;
}

}  // namespace korvel::test

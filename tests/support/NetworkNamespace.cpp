/*
 * Creates a named network namespace through the ip tool, moves the calling thread into it with
 * setns, and undoes both on destruction. Create sets name_, created_, home_ and entered_ in that
 * order, and Destroy takes back whichever of them were reached, so a Create that stopped half way
 * is still cleaned up. The ip commands address the namespace by name, so they work whichever
 * namespace the thread is in.
 */
#include "support/NetworkNamespace.h"

#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <filesystem>

namespace korvel::test {

namespace {

constexpr const char* kPrefix = "korvel-test-";

// The process id keeps test processes apart and the counter keeps the names within one process
// apart, as in korvel-test-4711-0 and korvel-test-4711-1. RemoveStale reads the process id back
// out of this form.
std::string UniqueName() {
  static std::atomic<int> counter{0};
  return kPrefix + std::to_string(getpid()) + "-" + std::to_string(counter++);
}

std::string Errno(const std::string& what) {
  return what + ": " + std::strerror(errno);
}

}  // namespace

NetworkNamespace::~NetworkNamespace() {
  Destroy();
}

std::string NetworkNamespace::Create() {
  if (created_) {
    return "namespace " + name_ + " already made";
  }
  RemoveStale();
  name_ = UniqueName();
  CommandResult added = RunCommand({"ip", "netns", "add", name_});
  if (!added.Ok()) {
    return "cannot make a network namespace (root and CAP_SYS_ADMIN are needed): " +
           added.Describe({"ip", "netns", "add", name_});
  }
  // Set before the later steps, so that Destroy deletes the namespace even when one of them
  // returns an error.
  created_ = true;
  if (CommandResult up = Ip({"link", "set", "lo", "up"}); !up.Ok()) {
    return up.Describe({"ip", "-n", name_, "link", "set", "lo", "up"});
  }
  // Must be opened before setns, since afterwards the path would lead to the new namespace. It
  // names the thread rather than the process because setns moves only the calling thread.
  home_ = open("/proc/thread-self/ns/net", O_RDONLY | O_CLOEXEC);
  if (home_ < 0) {
    return Errno("cannot open this thread's network namespace");
  }
  std::string path = "/run/netns/" + name_;
  int target = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (target < 0) {
    return Errno("cannot open " + path);
  }
  int entered = setns(target, CLONE_NEWNET);
  close(target);
  if (entered != 0) {
    return Errno("cannot enter " + path);
  }
  entered_ = true;
  return "";
}

void NetworkNamespace::Destroy() {
  if (entered_) {
    // If this failed, the thread would stay in a namespace about to vanish; nothing better to do
    // than carry on, as the namespace holds nothing of the host's.
    (void)setns(home_, CLONE_NEWNET);
    entered_ = false;
  }
  if (home_ >= 0) {
    close(home_);
    home_ = -1;
  }
  if (created_) {
    RunCommand({"ip", "netns", "del", name_});
    created_ = false;
  }
}

CommandResult NetworkNamespace::Ip(const std::vector<std::string>& args,
                                   const std::string& input) const {
  std::vector<std::string> argv = {"ip", "-n", name_};
  argv.insert(argv.end(), args.begin(), args.end());
  return RunCommand(argv, input);
}

CommandResult NetworkNamespace::IpBatch(const std::string& commands) const {
  return Ip({"-batch", "-"}, commands);
}

CommandResult NetworkNamespace::Exec(const std::vector<std::string>& argv) const {
  std::vector<std::string> full = {"ip", "netns", "exec", name_};
  full.insert(full.end(), argv.begin(), argv.end());
  return RunCommand(full);
}

void NetworkNamespace::RemoveStale() {
  std::error_code error;
  std::filesystem::directory_iterator entry("/run/netns", error);
  for (; !error && entry != std::filesystem::directory_iterator(); entry.increment(error)) {
    std::string name = entry->path().filename().string();
    if (name.rfind(kPrefix, 0) != 0) {
      continue;
    }
    // atoi stops at the dash after the process id, so korvel-test-4711-0 gives 4711; a name with
    // no number there gives 0 and is left alone.
    pid_t owner = static_cast<pid_t>(std::atoi(name.c_str() + std::strlen(kPrefix)));
    // Signal 0 delivers nothing and only asks whether the process exists. Only ESRCH proves it
    // gone; EPERM would mean that it runs under another user, so its namespace stays.
    if (owner > 0 && kill(owner, 0) != 0 && errno == ESRCH) {
      RunCommand({"ip", "netns", "del", name});
    }
  }
}

}  // namespace korvel::test

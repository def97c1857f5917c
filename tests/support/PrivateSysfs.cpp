/*
 * Runs a callback in a forked child that has its own mount of /sys, and carries the callback's
 * text back through a pipe. The child reports the step that failed through its exit code, and the
 * parent trusts the collected text only when that code is 0.
 */
#include "support/PrivateSysfs.h"

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace korvel::test {

namespace {

// Exit codes of the child that say which step failed.
enum ChildFailure { kUnshare = 10, kPrivate, kMount, kWrite };

int SetUpSysfs() {
  if (unshare(CLONE_NEWNS) != 0) {
    return kUnshare;
  }
  // A new mount namespace keeps the propagation of the old one, so with a shared / the unmount and
  // mount below would spread back to the host. MS_REC covers every mount below / as well.
  if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
    return kPrivate;
  }
  (void)umount2("/sys", MNT_DETACH);
  if (mount("sysfs", "/sys", "sysfs", 0, nullptr) != 0) {
    return kMount;
  }
  return 0;
}

// A write to a pipe may take only part of the text or be interrupted by a signal, so this
// continues from the last byte taken.
bool WriteAll(int fd, const std::string& text) {
  size_t done = 0;
  while (done < text.size()) {
    ssize_t put = write(fd, text.data() + done, text.size() - done);
    if (put < 0 && errno == EINTR) {
      continue;
    }
    if (put <= 0) {
      return false;
    }
    done += static_cast<size_t>(put);
  }
  return true;
}

}  // namespace

std::optional<std::string> RunWithNamespaceSysfs(const std::function<std::string()>& body,
                                                 std::string* error) {
  int ends[2];
  if (pipe2(ends, O_CLOEXEC) != 0) {
    *error = std::string("pipe: ") + std::strerror(errno);
    return std::nullopt;
  }
  pid_t child = fork();
  if (child == 0) {
    close(ends[0]);
    int failure = SetUpSysfs();
    if (failure == 0 && !WriteAll(ends[1], body())) {
      failure = kWrite;
    }
    // _exit skips the exit handlers and stdio buffers inherited from the parent, which would
    // otherwise run or be flushed a second time.
    _exit(failure);
  }
  // While the parent holds a write end, read never reports end of file. The pipe is drained before
  // waitpid because a child with more text than the pipe holds blocks until someone reads.
  close(ends[1]);
  std::string text;
  char chunk[4096];
  ssize_t got;
  while ((got = read(ends[0], chunk, sizeof chunk)) != 0) {
    if (got < 0 && errno == EINTR) {
      continue;
    }
    if (got < 0) {
      break;
    }
    text.append(chunk, static_cast<size_t>(got));
  }
  close(ends[0]);
  if (child < 0) {
    *error = std::string("fork: ") + std::strerror(errno);
    return std::nullopt;
  }
  int status = 0;
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  // A child killed by a signal has no exit code and is reported as step -1.
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    *error = "the child setting up a private sysfs failed at step " +
             std::to_string(WIFEXITED(status) ? WEXITSTATUS(status) : -1) +
             " (10 unshare, 11 make / private, 12 mount sysfs, 13 write)";
    return std::nullopt;
  }
  return text;
}

}  // namespace korvel::test

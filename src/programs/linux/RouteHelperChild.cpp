#include "programs/linux/RouteHelperChild.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <span>

#include "programs/linux/RecordPipe.h"

namespace korvel::route_helper {

namespace {

// pkexec's own exit statuses: the user dismissed the authentication; not authorised, or pkexec
// could not ask.
constexpr int kPkexecDismissed = 126;
constexpr int kPkexecNotAuthorised = 127;

// Writing to a helper that has gone raises SIGPIPE, which would end the dialog: it is held back
// on this thread for the write, and taken back if the write raised it.
bool WriteHoldingBackSigpipe(int fd, std::span<const uint8_t> bytes) {
  sigset_t pipeSignal;
  sigemptyset(&pipeSignal);
  sigaddset(&pipeSignal, SIGPIPE);
  sigset_t previous;
  pthread_sigmask(SIG_BLOCK, &pipeSignal, &previous);
  sigset_t pending;
  sigpending(&pending);
  const bool wasPending = sigismember(&pending, SIGPIPE) == 1;

  const bool whole = WriteWhole(fd, bytes);
  if (!whole && !wasPending) {
    const timespec now = {0, 0};
    while (sigtimedwait(&pipeSignal, nullptr, &now) < 0 && errno == EINTR) {
    }
  }
  pthread_sigmask(SIG_SETMASK, &previous, nullptr);
  return whole;
}

void CloseIfOpen(int& fd) {
  if (fd >= 0) {
    close(fd);
    fd = -1;
  }
}

}  // namespace

Status StatusWithoutHelper(HelperState state) {
  switch (state) {
    case HelperState::kCancelled:
    case HelperState::kRefused:
      return kErrnoStatusBase + EACCES;
    case HelperState::kUnavailable:
      return kErrnoStatusBase + ENOENT;
    default:
      return kErrnoStatusBase + EPIPE;
  }
}

RouteHelperChild::RouteHelperChild(std::vector<std::string> command)
    : command_(std::move(command)) {}

RouteHelperChild::~RouteHelperChild() {
  if (running()) {
    WriteHoldingBackSigpipe(toHelper_,
                            EncodeRequest(Request{RequestKind::kGoodbye, false, ForwardRow{}}));
    CloseIfOpen(toHelper_);
    CloseIfOpen(fromHelper_);
    int status = 0;
    while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
  }
}

Status RouteHelperChild::Ask(const Request& request) {
  if (!running() && !Start()) {
    return StatusWithoutHelper(state_);
  }
  return AskIfRunning(request);
}

Status RouteHelperChild::AskIfRunning(const Request& request) {
  if (!running()) {
    return StatusWithoutHelper(state_);
  }
  AnswerRecord record;
  if (WriteHoldingBackSigpipe(toHelper_, EncodeRequest(request)) &&
      ReadWhole(fromHelper_, record)) {
    const std::optional<Answer> answer = ReadAnswer(record);
    if (answer && answer->kind == AnswerKind::kDone) {
      return answer->status;
    }
  }
  Stop(HelperState::kEnded);
  return StatusWithoutHelper(state_);
}

// The child gets the two pipe ends as its standard input and output, default signal handling,
// an empty signal mask and no environment; every other descriptor of the dialog is close-on-exec.
bool RouteHelperChild::Start() {
  int requests[2];
  int answers[2];
  if (command_.empty() || pipe2(requests, O_CLOEXEC) != 0) {
    SetState(HelperState::kUnavailable);
    return false;
  }
  if (pipe2(answers, O_CLOEXEC) != 0) {
    close(requests[0]);
    close(requests[1]);
    SetState(HelperState::kUnavailable);
    return false;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, requests[0], STDIN_FILENO);
  posix_spawn_file_actions_adddup2(&actions, answers[1], STDOUT_FILENO);
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t none;
  sigemptyset(&none);
  sigset_t all;
  sigfillset(&all);
  posix_spawnattr_setsigmask(&attributes, &none);
  posix_spawnattr_setsigdefault(&attributes, &all);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

  std::vector<char*> argv;
  for (std::string& word : command_) {
    argv.push_back(word.data());
  }
  argv.push_back(nullptr);
  char* noEnvironment[] = {nullptr};
  pid_t pid = -1;
  const int spawned = posix_spawn(&pid, argv[0], &actions, &attributes, argv.data(), noEnvironment);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  close(requests[0]);
  close(answers[1]);
  toHelper_ = requests[1];
  fromHelper_ = answers[0];
  if (spawned != 0) {
    CloseIfOpen(toHelper_);
    CloseIfOpen(fromHelper_);
    SetState(HelperState::kUnavailable);
    return false;
  }
  pid_ = pid;

  // The first answer comes once pkexec has the authorisation and the helper its kernel socket;
  // until then the dialog waits, as it waits for any route change.
  AnswerRecord record;
  if (ReadWhole(fromHelper_, record)) {
    const std::optional<Answer> ready = ReadAnswer(record);
    if (ready && ready->kind == AnswerKind::kReady && ready->status == kStatusOk) {
      SetState(HelperState::kRunning);
      return true;
    }
  }
  Stop(HelperState::kEnded);
  return false;
}

// Closing the pipes tells a helper still running that the dialog has gone; the exit status of
// one that ended on its own says why.
void RouteHelperChild::Stop(HelperState state) {
  CloseIfOpen(toHelper_);
  CloseIfOpen(fromHelper_);
  int status = 0;
  pid_t reaped;
  while ((reaped = waitpid(pid_, &status, 0)) < 0 && errno == EINTR) {
  }
  pid_ = -1;
  if (reaped > 0 && WIFEXITED(status) && state_ != HelperState::kRunning) {
    if (WEXITSTATUS(status) == kPkexecDismissed) {
      state = HelperState::kCancelled;
    } else if (WEXITSTATUS(status) == kPkexecNotAuthorised) {
      state = HelperState::kRefused;
    }
  }
  SetState(state);
}

void RouteHelperChild::SetState(HelperState state) {
  const bool changed = state != state_;
  state_ = state;
  if (changed && listener_) {
    listener_(state);
  }
}

}  // namespace korvel::route_helper

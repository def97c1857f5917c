#include "programs/linux/RouteHelperChild.h"

#include <fcntl.h>
#include <poll.h>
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

// pkexec's own exit statuses: the user dismissed the authentication; anything else that kept it
// from running the helper (not authorised, no agent to ask, no such program).
constexpr int kPkexecDismissed = 126;
constexpr int kPkexecFailed = 127;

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

bool HasSomethingToRead(int fd) {
  pollfd ready = {fd, POLLIN, 0};
  return fd >= 0 && poll(&ready, 1, 0) > 0;
}

int WaitFor(pid_t pid) {
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  return status;
}

// What is left in the pipe once the writer has ended; a bounded amount, pkexec says little.
std::string ReadWhatIsLeft(int fd) {
  std::string text;
  char chunk[512];
  ssize_t got;
  while (text.size() < 4096 && (got = read(fd, chunk, sizeof chunk)) != 0) {
    if (got < 0) {
      if (errno == EINTR) {
        continue;
      }
      break;
    }
    text.append(chunk, static_cast<size_t>(got));
  }
  return text;
}

bool Says(const std::string& text, const char* words) {
  return text.find(words) != std::string::npos;
}

struct Pipe {
  int read = -1;
  int write = -1;
  bool Open() {
    int ends[2];
    if (pipe2(ends, O_CLOEXEC) != 0) {
      return false;
    }
    read = ends[0];
    write = ends[1];
    return true;
  }
  void Close() {
    CloseIfOpen(read);
    CloseIfOpen(write);
  }
};

}  // namespace

Status StatusWithoutHelper(HelperState state) {
  switch (state) {
    case HelperState::kDismissed:
    case HelperState::kRefused:
    case HelperState::kNoAgent:
      return kErrnoStatusBase + EACCES;
    case HelperState::kMissing:
      return kErrnoStatusBase + ENOENT;
    default:
      return kErrnoStatusBase + EPIPE;
  }
}

HelperState WhyItDidNotStart(int waitStatus, const std::string& errorText) {
  if (Says(errorText, "Request dismissed")) {
    return HelperState::kDismissed;
  }
  if (Says(errorText, "No authentication agent found")) {
    return HelperState::kNoAgent;
  }
  if (Says(errorText, "Not authorized")) {
    return HelperState::kRefused;
  }
  if (Says(errorText, "Cannot run program")) {
    return HelperState::kMissing;
  }
  if (WIFEXITED(waitStatus) && WEXITSTATUS(waitStatus) == kPkexecDismissed) {
    return HelperState::kDismissed;
  }
  if (WIFEXITED(waitStatus) && WEXITSTATUS(waitStatus) == kPkexecFailed) {
    return HelperState::kRefused;
  }
  return HelperState::kEnded;
}

RouteHelperChild::RouteHelperChild(std::vector<std::string> command)
    : command_(std::move(command)) {}

RouteHelperChild::~RouteHelperChild() {
  if (running()) {
    WriteHoldingBackSigpipe(toHelper_,
                            EncodeRequest(Request{RequestKind::kGoodbye, false, ForwardRow{}}));
    CloseAll();
    WaitFor(pid_);
  } else if (starting()) {
    Cancel();
  }
}

Status RouteHelperChild::Ask(const Request& request) {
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

// The child gets the pipe ends as its standard input, output and error, a session of its own (no
// controlling terminal, so pkexec cannot fall back to asking on one, and a terminal's signals do
// not reach it), default signal handling, an empty signal mask and no environment; every other
// descriptor is closed.
bool RouteHelperChild::Begin() {
  if (running() || starting()) {
    return true;
  }
  Pipe requests;
  Pipe answers;
  Pipe errors;
  if (command_.empty() || !requests.Open() || !answers.Open() || !errors.Open()) {
    requests.Close();
    answers.Close();
    errors.Close();
    SetState(HelperState::kMissing);
    return false;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, requests.read, STDIN_FILENO);
  posix_spawn_file_actions_adddup2(&actions, answers.write, STDOUT_FILENO);
  posix_spawn_file_actions_adddup2(&actions, errors.write, STDERR_FILENO);
  // Also what the dialog was given open by whoever started it: pkexec closes such descriptors
  // itself, the helper started directly must not hold them either.
  posix_spawn_file_actions_addclosefrom_np(&actions, STDERR_FILENO + 1);
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t none;
  sigemptyset(&none);
  sigset_t all;
  sigfillset(&all);
  posix_spawnattr_setsigmask(&attributes, &none);
  posix_spawnattr_setsigdefault(&attributes, &all);
  posix_spawnattr_setflags(&attributes,
                           POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSID);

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
  CloseIfOpen(requests.read);
  CloseIfOpen(answers.write);
  CloseIfOpen(errors.write);
  toHelper_ = requests.write;
  fromHelper_ = answers.read;
  errors_ = errors.read;
  if (spawned != 0) {
    CloseAll();
    SetState(HelperState::kMissing);
    return false;
  }
  pid_ = pid;
  SetState(HelperState::kStarting);
  return true;
}

void RouteHelperChild::Settle() {
  if (!HasSomethingToRead(fromHelper_)) {
    return;
  }
  if (starting()) {
    FinishStart();
  } else if (running()) {
    // Between requests a helper sends nothing: readable means it has gone, or is broken.
    Stop(HelperState::kEnded);
  }
}

// The first answer comes once pkexec has the authorisation and the helper its kernel socket. Its
// standard error is pkexec's until then, and of no more use after.
void RouteHelperChild::FinishStart() {
  AnswerRecord record;
  if (ReadWhole(fromHelper_, record)) {
    const std::optional<Answer> ready = ReadAnswer(record);
    if (ready && ready->kind == AnswerKind::kReady && ready->status == kStatusOk) {
      CloseIfOpen(errors_);
      SetState(HelperState::kRunning);
      return;
    }
  }
  CloseIfOpen(toHelper_);
  CloseIfOpen(fromHelper_);
  const int status = WaitFor(pid_);
  pid_ = -1;
  const std::string errorText = ReadWhatIsLeft(errors_);
  CloseIfOpen(errors_);
  SetState(WhyItDidNotStart(status, errorText));
}

// Closing the pipes tells a helper still running that the dialog has gone.
void RouteHelperChild::Stop(HelperState state) {
  CloseAll();
  WaitFor(pid_);
  pid_ = -1;
  SetState(state);
}

// pkexec still asking runs with the dialog's real user id, which may end it; its session is its
// own, so the whole of it is ended. Should it have started the helper just now, the closed pipes
// end that one, which has made nothing yet.
void RouteHelperChild::Cancel() {
  kill(-pid_, SIGTERM);
  kill(pid_, SIGTERM);
  CloseAll();
  WaitFor(pid_);
  pid_ = -1;
  SetState(HelperState::kNotStarted);
}

void RouteHelperChild::CloseAll() {
  CloseIfOpen(toHelper_);
  CloseIfOpen(fromHelper_);
  CloseIfOpen(errors_);
}

void RouteHelperChild::SetState(HelperState state) {
  const bool changed = state != state_;
  state_ = state;
  if (changed && listener_) {
    listener_(state);
  }
}

}  // namespace korvel::route_helper

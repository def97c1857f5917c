#include "programs/windows/RouteWatcher.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "programs/windows/ProcessStart.h"
#include "programs/windows/WatcherCommandLine.h"

namespace korvel {

namespace {

// How long the short-lived step between the program and its watcher may take.
constexpr DWORD kLaunchTimeoutMs = 10000;

// An inheritable handle to this process that lets its holder wait for the end and ask the id.
// "The handle must have the SYNCHRONIZE access right" to be waited on (WaitForSingleObject,
// https://learn.microsoft.com/en-us/windows/win32/api/synchapi/nf-synchapi-waitforsingleobject);
// GetProcessId wants PROCESS_QUERY_LIMITED_INFORMATION.
HANDLE InheritableSelf() {
  HANDLE self = nullptr;
  if (!DuplicateHandle(GetCurrentProcess(), GetCurrentProcess(), GetCurrentProcess(), &self,
                       SYNCHRONIZE | PROCESS_QUERY_LIMITED_INFORMATION, TRUE, 0)) {
    return nullptr;
  }
  return self;
}

// Starts the watcher through its launching step, which answers the watcher's process id as its
// exit code; answers the watcher's process, nullptr when it did not start. Handles reach a child
// only when they are inheritable and CreateProcess is told to let it inherit ("Object
// Inheritance", https://learn.microsoft.com/en-us/windows/win32/sync/object-inheritance); the
// handle values travel on the command line and stay the same in the launcher's child.
HANDLE LaunchWatcher(const std::wstring& program, HANDLE pipeReadEnd, HANDLE self) {
  const WatcherHandles handles{reinterpret_cast<uintptr_t>(pipeReadEnd),
                               reinterpret_cast<uintptr_t>(self)};
  HANDLE launcher = StartWithHandles(program, WatcherCommandLine(program, handles, kLaunchFlag),
                                     {pipeReadEnd, self});
  if (launcher == nullptr) {
    return nullptr;
  }
  DWORD watcherId = 0;
  const bool ended = WaitForSingleObject(launcher, kLaunchTimeoutMs) == WAIT_OBJECT_0 &&
                     GetExitCodeProcess(launcher, &watcherId);
  CloseHandle(launcher);
  if (!ended || watcherId == 0 || watcherId == STILL_ACTIVE) {
    return nullptr;
  }
  // The id is the watcher's while the watcher runs: it holds the pipe's reading end, so an id
  // reused after its end would be noticed at the first note.
  return OpenProcess(SYNCHRONIZE, FALSE, watcherId);
}

}  // namespace

RouteWatcher::RouteWatcher(std::wstring watcherProgram, std::function<void()> onUnwatched)
    : watcherProgram_(std::move(watcherProgram)), onUnwatched_(std::move(onUnwatched)) {
  AcquireSRWLockExclusive(&lock_);
  const bool started = Start();
  ReleaseSRWLockExclusive(&lock_);
  if (!started && onUnwatched_) {
    onUnwatched_();
  }
}

// The wait is ended before the goodbye, so that the watcher's orderly end is not taken for it
// being gone; UnregisterWaitEx with INVALID_HANDLE_VALUE returns once a running callback is done.
RouteWatcher::~RouteWatcher() {
  AcquireSRWLockExclusive(&lock_);
  closing_ = true;
  HANDLE wait = std::exchange(wait_, nullptr);
  ReleaseSRWLockExclusive(&lock_);
  if (wait != nullptr) {
    UnregisterWaitEx(wait, INVALID_HANDLE_VALUE);
  }
  AcquireSRWLockExclusive(&lock_);
  if (pipe_ != nullptr) {
    Write(WatcherNoteKind::kGoodbye, ForwardRow{});
  }
  Stop();
  ReleaseSRWLockExclusive(&lock_);
}

bool RouteWatcher::Started() const {
  AcquireSRWLockShared(&lock_);
  const bool started = pipe_ != nullptr;
  ReleaseSRWLockShared(&lock_);
  return started;
}

void RouteWatcher::Creating(const ForwardRow& route) {
  Tell(WatcherNoteKind::kCreating, route);
}

void RouteWatcher::Created(const ForwardRow& route) {
  Tell(WatcherNoteKind::kCreated, route);
}

void RouteWatcher::Forgotten(const ForwardRow& route) {
  Tell(WatcherNoteKind::kForgotten, route);
}

// The writing end stays ours alone (not inheritable): when this process ends, however it ends,
// the pipe breaks under the watcher's read.
bool RouteWatcher::Start() {
  HANDLE readEnd = nullptr;
  HANDLE writeEnd = nullptr;
  if (watcherProgram_.empty() || !CreatePipe(&readEnd, &writeEnd, nullptr, 0)) {
    return false;
  }
  HANDLE self = InheritableSelf();
  HANDLE watcher = nullptr;
  if (self != nullptr && SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, HANDLE_FLAG_INHERIT)) {
    watcher = LaunchWatcher(watcherProgram_, readEnd, self);
  }
  CloseHandle(readEnd);
  if (self != nullptr) {
    CloseHandle(self);
  }
  if (watcher == nullptr) {
    CloseHandle(writeEnd);
    return false;
  }
  pipe_ = writeEnd;
  watcher_ = watcher;
  if (!RegisterWaitForSingleObject(&wait_, watcher_, WatcherEnded, this, INFINITE,
                                   WT_EXECUTEONLYONCE)) {
    wait_ = nullptr;
  }
  return true;
}

// UnregisterWait does not wait for a callback under way: that one finds the lock held and, once
// in, a watcher that runs (or the program closing), and does nothing.
void RouteWatcher::Stop() {
  if (wait_ != nullptr) {
    UnregisterWait(wait_);
    wait_ = nullptr;
  }
  if (pipe_ != nullptr) {
    CloseHandle(pipe_);
    pipe_ = nullptr;
  }
  if (watcher_ != nullptr) {
    CloseHandle(watcher_);
    watcher_ = nullptr;
  }
}

// A new watcher hears of every route the handler answers for: those being made as being made,
// the others as made.
void RouteWatcher::Replace() {
  Stop();
  if (!Start()) {
    if (onUnwatched_) {
      onUnwatched_();
    }
    return;
  }
  std::vector<ForwardRow> made = told_.routes();
  for (const ForwardRow& pending : told_.pending()) {
    if (auto found = std::find(made.begin(), made.end(), pending); found != made.end()) {
      made.erase(found);
    }
    if (!Write(WatcherNoteKind::kCreating, pending)) {
      return;
    }
  }
  for (const ForwardRow& route : made) {
    if (!Write(WatcherNoteKind::kCreated, route)) {
      return;
    }
  }
}

bool RouteWatcher::Write(WatcherNoteKind kind, const ForwardRow& route) {
  const WatcherNote note = EncodeWatcherNote(kind, route);
  DWORD written = 0;
  return WriteFile(pipe_, note.data(), static_cast<DWORD>(note.size()), &written, nullptr) &&
         written == note.size();
}

// The record is brought up to date first: a watcher started because this note could not be
// written, or because none runs, hears of it with all the others.
void RouteWatcher::Tell(WatcherNoteKind kind, const ForwardRow& route) {
  AcquireSRWLockExclusive(&lock_);
  switch (kind) {
    case WatcherNoteKind::kCreating:
      told_.Creating(route);
      break;
    case WatcherNoteKind::kCreated:
      told_.Created(route);
      break;
    default:
      told_.Forgotten(route);
      break;
  }
  if (!closing_ && (pipe_ == nullptr || !Write(kind, route))) {
    Replace();
  }
  ReleaseSRWLockExclusive(&lock_);
}

void CALLBACK RouteWatcher::WatcherEnded(void* context, BOOLEAN) {
  auto* self = static_cast<RouteWatcher*>(context);
  AcquireSRWLockExclusive(&self->lock_);
  const bool gone =
      self->watcher_ != nullptr && WaitForSingleObject(self->watcher_, 0) == WAIT_OBJECT_0;
  if (!self->closing_ && gone) {
    self->Replace();
  }
  ReleaseSRWLockExclusive(&self->lock_);
}

}  // namespace korvel

#include "programs/windows/RouteWatcher.h"

#include <string>

#include "programs/windows/WatcherCommandLine.h"

namespace korvel {

namespace {

std::wstring OwnPath() {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (length == 0) {
      return {};
    }
    if (length < path.size()) {
      path.resize(length);
      return path;
    }
    path.resize(path.size() * 2);
  }
}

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

// Starts the watcher with the two handles. Handles reach a child only when they are inheritable
// and CreateProcess is told to let it inherit ("Object Inheritance",
// https://learn.microsoft.com/en-us/windows/win32/sync/object-inheritance); the handle values
// travel on its command line. Nothing else of ours is inheritable at this point: the program has
// opened no file, socket or window yet.
bool StartWatcher(HANDLE pipeReadEnd, HANDLE self) {
  const std::wstring program = OwnPath();
  if (program.empty()) {
    return false;
  }
  std::wstring commandLine = WatcherCommandLine(
      program, {reinterpret_cast<uintptr_t>(pipeReadEnd), reinterpret_cast<uintptr_t>(self)});
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  // A process without a window would otherwise show the "starting" cursor for a while.
  startup.dwFlags = STARTF_FORCEOFFFEEDBACK;
  PROCESS_INFORMATION started{};
  // CreateProcessW may write into the command line: it gets a buffer of its own.
  if (!CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, TRUE, CREATE_NO_WINDOW,
                      nullptr, nullptr, &startup, &started)) {
    return false;
  }
  CloseHandle(started.hThread);
  CloseHandle(started.hProcess);
  return true;
}

}  // namespace

// The writing end stays ours alone (not inheritable): when this process ends, however it ends,
// the pipe breaks under the watcher's read.
RouteWatcher::RouteWatcher() {
  HANDLE readEnd = nullptr;
  HANDLE writeEnd = nullptr;
  if (!CreatePipe(&readEnd, &writeEnd, nullptr, 0)) {
    return;
  }
  HANDLE self = InheritableSelf();
  const bool started = self != nullptr &&
                       SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, HANDLE_FLAG_INHERIT) &&
                       StartWatcher(readEnd, self);
  CloseHandle(readEnd);
  if (self != nullptr) {
    CloseHandle(self);
  }
  if (!started) {
    CloseHandle(writeEnd);
    return;
  }
  pipe_ = writeEnd;
}

RouteWatcher::~RouteWatcher() {
  if (pipe_ != nullptr) {
    Tell(WatcherNoteKind::kGoodbye, ForwardRow{});
    CloseHandle(pipe_);
  }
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

// A watcher that is gone takes no more notes; the routes then last as long as the dialog.
void RouteWatcher::Tell(WatcherNoteKind kind, const ForwardRow& route) {
  if (pipe_ == nullptr) {
    return;
  }
  const WatcherNote note = EncodeWatcherNote(kind, route);
  DWORD written = 0;
  if (!WriteFile(pipe_, note.data(), static_cast<DWORD>(note.size()), &written, nullptr) ||
      written != note.size()) {
    CloseHandle(pipe_);
    pipe_ = nullptr;
  }
}

}  // namespace korvel

#include "programs/windows/WatcherProcess.h"

// winsock2.h comes first: the system headers below would otherwise pull in the old winsock.h.
#include <winsock2.h>

#include <windows.h>

#include <shellapi.h>

#include <array>
#include <span>
#include <string>
#include <vector>

#include "handler/TemporaryRoutes.h"
#include "handler/WatcherNotes.h"

namespace korvel {

namespace {

std::vector<std::wstring> Arguments() {
  std::vector<std::wstring> arguments;
  int count = 0;
  LPWSTR* split = CommandLineToArgvW(GetCommandLineW(), &count);
  if (split == nullptr) {
    return arguments;
  }
  for (int i = 0; i < count; ++i) {
    arguments.emplace_back(split[i]);
  }
  LocalFree(split);
  return arguments;
}

// Whatever the pipe delivers, in pieces of any size, until it breaks (the program's end of it
// closed: its goodbye, or its end) or the notes stop making sense.
void ReadNotes(HANDLE pipe, WatcherNoteReader& reader) {
  std::array<uint8_t, 4096> buffer;
  while (reader.state() == WatcherNoteReader::State::kListening) {
    DWORD got = 0;
    if (!ReadFile(pipe, buffer.data(), static_cast<DWORD>(buffer.size()), &got, nullptr) ||
        got == 0) {
      return;
    }
    reader.Feed(std::span<const uint8_t>(buffer.data(), got));
  }
}

}  // namespace

std::optional<WatcherHandles> WatcherHandlesOfThisProcess() {
  return ParseWatcherArguments(Arguments());
}

void RunRouteWatcher(IpHelper& platform, const WatcherHandles& handles) {
  auto pipe = reinterpret_cast<HANDLE>(handles.pipe);
  auto program = reinterpret_cast<HANDLE>(handles.process);
  if (GetFileType(pipe) != FILE_TYPE_PIPE) {
    return;
  }
  const DWORD programId = GetProcessId(program);
  if (programId == 0 || programId == GetCurrentProcessId()) {
    return;
  }
  WatcherNoteReader reader;
  ReadNotes(pipe, reader);
  CloseHandle(pipe);
  if (reader.state() == WatcherNoteReader::State::kGoodbye || reader.record().routes().empty()) {
    return;
  }
  // The process object is signalled when the process ends, however it ends ("The state of the
  // process object becomes signaled", TerminateProcess,
  // https://learn.microsoft.com/en-us/windows/win32/api/processthreadsapi/nf-processthreadsapi-terminateprocess).
  if (WaitForSingleObject(program, INFINITE) != WAIT_OBJECT_0) {
    return;
  }
  DeleteRecordedRoutes(platform, reader.record());
}

}  // namespace korvel

#include "programs/windows/WatcherProcess.h"

// winsock2.h comes first: the system headers below would otherwise pull in the old winsock.h.
#include <winsock2.h>

#include <windows.h>

#include <shellapi.h>

#include <array>
#include <span>
#include <string>
#include <vector>

#include "handler/RouteHandlerTable.h"
#include "handler/TemporaryRoutes.h"
#include "handler/WatcherNotes.h"
#include "programs/windows/ProcessStart.h"
#include "routing/RoutePrimitives.h"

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

// N.0.0.0 and 255.0.0.0 in network byte order: the first address byte is the lowest-addressed.
bool IsClassANetwork(uint32_t destination, uint32_t mask) {
  const auto* destinationBytes = reinterpret_cast<const uint8_t*>(&destination);
  const auto* maskBytes = reinterpret_cast<const uint8_t*>(&mask);
  return maskBytes[0] == 255 && maskBytes[1] == 0 && maskBytes[2] == 0 && maskBytes[3] == 0 &&
         destinationBytes[1] == 0 && destinationBytes[2] == 0 && destinationBytes[3] == 0;
}

// The launching step: the watcher it starts inherits the same two handles, which keep their
// values in the child; the step then ends, and the watcher has no living parent.
int LaunchWatcher(const WatcherHandles& handles) {
  const std::wstring program = OwnPath();
  auto pipe = reinterpret_cast<HANDLE>(handles.pipe);
  auto watched = reinterpret_cast<HANDLE>(handles.process);
  if (program.empty() || GetFileType(pipe) != FILE_TYPE_PIPE) {
    return 0;
  }
  HANDLE watcher = StartWithHandles(program, WatcherCommandLine(program, handles), {pipe, watched});
  if (watcher == nullptr) {
    return 0;
  }
  const DWORD id = GetProcessId(watcher);
  CloseHandle(watcher);
  return static_cast<int>(id);
}

}  // namespace

std::optional<WatcherHandles> WatcherHandlesOfThisProcess() {
  return ParseWatcherArguments(Arguments());
}

int RunWatcherProgram(IpHelper& platform) {
  const std::vector<std::wstring> arguments = Arguments();
  if (const std::optional<WatcherHandles> launch = ParseWatcherArguments(arguments, kLaunchFlag)) {
    return LaunchWatcher(*launch);
  }
  if (const std::optional<WatcherHandles> handles = ParseWatcherArguments(arguments)) {
    RunRouteWatcher(platform, *handles);
  }
  return 0;
}

bool IsHandlersKindOfRoute(const ForwardRow& route) {
  const bool throughGateway =
      route.dwForwardType == kForwardTypeIndirect && route.dwForwardNextHop != 0;
  const bool onLink = route.dwForwardType == kForwardTypeDirect && route.dwForwardNextHop == 0;
  return IsClassANetwork(route.dwForwardDest, route.dwForwardMask) &&
         route.dwForwardProto == kForwardProtoNetMgmt &&
         route.dwForwardMetric1 == kHandlerRouteMetric && (throughGateway || onLink);
}

void DeleteHandlersRecordedRoutes(IpHelper& platform, const TemporaryRouteRecord& record) {
  for (const ForwardRow& route : record.routes()) {
    if (IsHandlersKindOfRoute(route)) {
      DeleteCreatedRoute(platform, route);
    }
  }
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
  DeleteHandlersRecordedRoutes(platform, reader.record());
}

}  // namespace korvel

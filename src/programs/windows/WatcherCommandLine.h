#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace korvel {

// The command line that starts this program as the route watcher: the program's own path, the
// flag, the inherited pipe's reading end and the watched process's handle, as numbers.
inline constexpr wchar_t kWatcherFlag[] = L"--route-watcher";

struct WatcherHandles {
  uintptr_t pipe = 0;
  uintptr_t process = 0;
};

std::wstring WatcherCommandLine(const std::wstring& program, const WatcherHandles& handles);

// The handles named by the arguments (the program's path first) when they are exactly a watcher's
// command line: the flag and two decimal numbers, nothing else. Any other line is the dialog's.
std::optional<WatcherHandles> ParseWatcherArguments(const std::vector<std::wstring>& arguments);

}  // namespace korvel

#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace korvel {

// The command line that starts the watcher program (korvel-watcher.exe): its path, the flag, the
// inherited pipe's reading end and the watched process's handle, as numbers. With kLaunchFlag it
// is the short-lived step between Korvel and the watcher: it starts the watcher with the same
// handles and ends, so the watcher is no child of Korvel's (taskkill /t ends a process's children
// with it).
inline constexpr wchar_t kWatcherFlag[] = L"--route-watcher";
inline constexpr wchar_t kLaunchFlag[] = L"--launch-route-watcher";

struct WatcherHandles {
  uintptr_t pipe = 0;
  uintptr_t process = 0;
};

std::wstring WatcherCommandLine(const std::wstring& program, const WatcherHandles& handles,
                                const wchar_t* flag = kWatcherFlag);

// The handles named by the arguments (the program's path first) when they are exactly such a
// command line with the flag given: the flag and two decimal numbers, nothing else.
std::optional<WatcherHandles> ParseWatcherArguments(const std::vector<std::wstring>& arguments,
                                                    const wchar_t* flag = kWatcherFlag);

}  // namespace korvel

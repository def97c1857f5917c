/*
 * Writes and reads back the command line that carries two handle values as decimal text, the pipe
 * before the process in both directions.
 */
#include "programs/windows/WatcherCommandLine.h"

namespace korvel {

namespace {

std::optional<uintptr_t> DecimalNumber(const std::wstring& text) {
  // Nineteen digits at most keep the sum below within 64 bits: 9999999999999999999 is less than
  // 2^64, while twenty digits could wrap round.
  if (text.empty() || text.size() > 19) {
    return std::nullopt;
  }
  uintptr_t value = 0;
  for (wchar_t c : text) {
    if (c < L'0' || c > L'9') {
      return std::nullopt;
    }
    value = value * 10 + static_cast<uintptr_t>(c - L'0');
  }
  return value;
}

}  // namespace

std::wstring WatcherCommandLine(const std::wstring& program, const WatcherHandles& handles,
                                const wchar_t* flag) {
  // The quotes keep a path with spaces one argument, which the count of four relies on.
  return L"\"" + program + L"\" " + flag + L" " + std::to_wstring(handles.pipe) + L" " +
         std::to_wstring(handles.process);
}

std::optional<WatcherHandles> ParseWatcherArguments(const std::vector<std::wstring>& arguments,
                                                    const wchar_t* flag) {
  if (arguments.size() != 4 || arguments[1] != flag) {
    return std::nullopt;
  }
  const std::optional<uintptr_t> pipe = DecimalNumber(arguments[2]);
  const std::optional<uintptr_t> process = DecimalNumber(arguments[3]);
  if (!pipe || !process) {
    return std::nullopt;
  }
  return WatcherHandles{*pipe, *process};
}

}  // namespace korvel

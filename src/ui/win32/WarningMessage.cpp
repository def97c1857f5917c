/*
 * Shows UTF-8 text in a warning box titled with the running executable's file name.
 */
#include "ui/win32/WarningMessage.h"

#include "platform/windows/WideText.h"

namespace korvel {

std::wstring ApplicationName() {
  wchar_t path[MAX_PATH];
  const DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
  // A result of MAX_PATH means the path was cut short and 0 means failure; both give an empty
  // name, not part of a path.
  std::wstring name(path, length < MAX_PATH ? length : 0);
  const size_t slash = name.find_last_of(L"\\/");
  if (slash != std::wstring::npos) {
    name.erase(0, slash + 1);
  }
  const size_t dot = name.rfind(L'.');
  if (dot != std::wstring::npos) {
    name.erase(dot);
  }
  return name;
}

void ShowWarningMessage(HWND owner, std::string_view text) {
  MessageBoxW(owner, WidenUtf8(text).c_str(), ApplicationName().c_str(),
              MB_OK | MB_ICONEXCLAMATION);
}

}  // namespace korvel

// Reads and drives a running korvel.exe from inside the same Wine instance, for the smoke test.
//   caption            prints the main dialog's caption
//   press <id>         clicks a control of the main dialog (posted: does not wait)
//   settext <id> <t>   sets the text of an edit of the main dialog
//   log                selects every log line, copies them (WM_COPY) and prints the clipboard
//   menu               prints the last item of the dialog's window menu
//   message            prints the text of the message box the dialog shows, and closes it
// Exit status 1 when the window or the text is not there (after waiting up to 20 seconds).
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <string>

#include "app/ControlIds.h"
#include "platform/windows/WideText.h"

namespace {

using korvel::NarrowToUtf8;
using korvel::WidenUtf8;

std::wstring TextOf(HWND window) {
  wchar_t text[1024] = {};
  GetWindowTextW(window, text, 1024);
  return text;
}

HWND FindMainDialog() {
  for (int attempt = 0; attempt < 200; ++attempt) {
    HWND found = nullptr;
    EnumWindows(
        [](HWND window, LPARAM result) -> BOOL {
          wchar_t caption[64] = {};
          GetWindowTextW(window, caption, 64);
          if (std::wcsncmp(caption, L"Korvel - Vn:", 12) == 0) {
            *reinterpret_cast<HWND*>(result) = window;
            return FALSE;
          }
          return TRUE;
        },
        reinterpret_cast<LPARAM>(&found));
    if (found != nullptr) {
      return found;
    }
    Sleep(100);
  }
  return nullptr;
}

// A message box is a dialog-class window owned by the main dialog, with a static text.
HWND FindMessageBox(HWND owner) {
  for (int attempt = 0; attempt < 200; ++attempt) {
    HWND window = nullptr;
    while ((window = FindWindowExW(nullptr, window, L"#32770", nullptr)) != nullptr) {
      if (window != owner && GetWindow(window, GW_OWNER) == owner && IsWindowVisible(window)) {
        return window;
      }
    }
    Sleep(100);
  }
  return nullptr;
}

std::wstring ReadClipboard() {
  std::wstring text;
  if (!OpenClipboard(nullptr)) {
    return text;
  }
  HANDLE data = GetClipboardData(CF_UNICODETEXT);
  if (data != nullptr) {
    const auto* locked = static_cast<const wchar_t*>(GlobalLock(data));
    if (locked != nullptr) {
      text = locked;
      GlobalUnlock(data);
    }
  }
  CloseClipboard();
  return text;
}

void Print(const std::wstring& text) {
  std::fputs(NarrowToUtf8(text).c_str(), stdout);
  std::fputs("\n", stdout);
}

int Run(HWND dialog, const std::string& command, int argc, char** argv) {
  if (command == "caption") {
    Print(TextOf(dialog));
  } else if (command == "press" && argc > 2) {
    const int id = std::atoi(argv[2]);
    PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED),
                 reinterpret_cast<LPARAM>(GetDlgItem(dialog, id)));
  } else if (command == "settext" && argc > 3) {
    SetWindowTextW(GetDlgItem(dialog, std::atoi(argv[2])), WidenUtf8(argv[3]).c_str());
  } else if (command == "log") {
    HWND log = GetDlgItem(dialog, korvel::kIdLogView);
    SendMessageW(log, LB_SETSEL, TRUE, -1);
    SendMessageW(log, WM_COPY, 0, 0);
    Print(ReadClipboard());
  } else if (command == "menu") {
    HMENU menu = GetSystemMenu(dialog, FALSE);
    const int count = GetMenuItemCount(menu);
    wchar_t text[256] = {};
    GetMenuStringW(menu, static_cast<UINT>(count - 1), text, 256, MF_BYPOSITION);
    const UINT separatorState = GetMenuState(menu, static_cast<UINT>(count - 2), MF_BYPOSITION);
    std::printf("%s%s id=%u\n", (separatorState & MF_SEPARATOR) ? "separator, " : "",
                NarrowToUtf8(text).c_str(), GetMenuItemID(menu, count - 1));
  } else if (command == "message") {
    HWND box = FindMessageBox(dialog);
    if (box == nullptr) {
      return 1;
    }
    std::wstring text;
    for (HWND child = GetWindow(box, GW_CHILD); child != nullptr;
         child = GetWindow(child, GW_HWNDNEXT)) {
      wchar_t className[32] = {};
      GetClassNameW(child, className, 32);
      if (std::wstring(className) == L"Static" && !TextOf(child).empty()) {
        text = TextOf(child);
      }
    }
    std::printf("title=%s text=%s\n", NarrowToUtf8(TextOf(box)).c_str(),
                NarrowToUtf8(text).c_str());
    PostMessageW(box, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
  } else {
    return 2;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    return 2;
  }
  HWND dialog = FindMainDialog();
  if (dialog == nullptr) {
    std::fputs("no Korvel dialog\n", stderr);
    return 1;
  }
  return Run(dialog, argv[1], argc, argv);
}

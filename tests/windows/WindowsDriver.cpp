// Reads and drives a running korvel.exe from inside the same Wine instance, for the smoke test.
//   caption            prints the main dialog's caption
//   where <id>         prints the screen position of a control's centre: x y
//   geometry           prints the dialog's frame as WxH+X+Y
//   settext <id> <t>   sets the text of an edit of the main dialog
//   text <id>          prints the text of a control of the main dialog
//   log                selects every log line, copies them (WM_COPY) and prints the clipboard
//   clipboard          prints the clipboard's text
//   click <id>         clicks a button of the main dialog (its BN_CLICKED command)
//   select <item>      selects an item of the Src Ip box, as a choice by the user does
//   pid                prints the Windows process id of the dialog's process
//   box <id>           prints a control's screen rectangle: left top width height
//   topline            prints the index of the log's top line
//   lines              prints how many lines the log holds
//   about              chooses the window menu's About command; prints the About box's title
//                      and last line, and closes it
//   message            prints the title and text of the message box the dialog shows, and
//                      closes it
//   row <n>            prints the screen position of the log's line n's centre: x y
//   tooltip            prints the text of the log's tooltip while it shows, else "-"
//   size <w> <h>       gives the dialog's frame that size, as a drag of the frame ends
//   minsize            prints the smallest frame the dialog allows (WM_GETMINMAXINFO): WxH
//   script             reads commands from standard input, one a line, and runs them in order
//                      in this one process (one Wine start for a whole scenario); besides the
//                      commands above, and stopping at the first that fails:
//     send <id>          clicks a button and returns once the dialog has handled the click
//     wait-text <id> <t> waits until a control's text is t
//     wait-log <n> <p>   waits until n lines of the log start with the text p (rest of the line)
//     sleep <ms>
// Exit status 1 when the window or the text is not there (after waiting up to 20 seconds).
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <functional>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "app/ControlIds.h"
#include "platform/windows/WideText.h"

namespace {

using korvel::NarrowToUtf8;
using korvel::WidenUtf8;

// A control's text as it holds it: Wine's GetWindowText of another process's window answers the
// text the server keeps, which an edit does not update.
std::wstring ControlText(HWND control) {
  wchar_t text[1024] = {};
  SendMessageW(control, WM_GETTEXT, 1024, reinterpret_cast<LPARAM>(text));
  return text;
}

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

// Message boxes and the About box are dialog-class windows owned by the main dialog.
HWND FindOwnedBox(HWND owner, const wchar_t* title) {
  for (int attempt = 0; attempt < 200; ++attempt) {
    HWND window = nullptr;
    while ((window = FindWindowExW(nullptr, window, L"#32770", nullptr)) != nullptr) {
      if (window != owner && GetWindow(window, GW_OWNER) == owner && IsWindowVisible(window) &&
          (title == nullptr || TextOf(window) == title)) {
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

// Prints the title and the last non-empty static text of the box the dialog shows (with the
// given title, or any), then closes it.
int ReportBox(HWND dialog, const wchar_t* title) {
  HWND box = FindOwnedBox(dialog, title);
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
  std::printf("title=%s text=%s\n", NarrowToUtf8(TextOf(box)).c_str(), NarrowToUtf8(text).c_str());
  // Out before the box goes: what the box said must not depend on how this process ends.
  std::fflush(stdout);
  PostMessageW(box, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
  return 0;
}

void PrintLogRow(HWND dialog, int row) {
  HWND log = GetDlgItem(dialog, korvel::kIdLogView);
  RECT bounds{};
  SendMessageW(log, LB_GETITEMRECT, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&bounds));
  MapWindowPoints(log, HWND_DESKTOP, reinterpret_cast<POINT*>(&bounds), 2);
  std::printf("%ld %ld\n", (bounds.left + bounds.right) / 2, (bounds.top + bounds.bottom) / 2);
}

// The log's tooltip is a tooltip window owned by the dialog; WM_GETTEXT answers its current tip.
void PrintToolTip(HWND dialog) {
  HWND tip = nullptr;
  while ((tip = FindWindowExW(nullptr, tip, L"tooltips_class32", nullptr)) != nullptr) {
    if (GetWindow(tip, GW_OWNER) == dialog && IsWindowVisible(tip)) {
      wchar_t text[1024] = {};
      SendMessageW(tip, WM_GETTEXT, 1024, reinterpret_cast<LPARAM>(text));
      Print(text);
      return;
    }
  }
  Print(L"-");
}

void PrintMinimumSize(HWND dialog) {
  MINMAXINFO limits{};
  SendMessageW(dialog, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&limits));
  std::printf("%ldx%ld\n", limits.ptMinTrackSize.x, limits.ptMinTrackSize.y);
}

int Run(HWND dialog, const std::string& command, int argc, char** argv) {
  if (command == "caption") {
    Print(TextOf(dialog));
  } else if (command == "where" && argc > 2) {
    RECT bounds{};
    GetWindowRect(GetDlgItem(dialog, std::atoi(argv[2])), &bounds);
    std::printf("%ld %ld\n", (bounds.left + bounds.right) / 2, (bounds.top + bounds.bottom) / 2);
  } else if (command == "geometry") {
    RECT bounds{};
    GetWindowRect(dialog, &bounds);
    std::printf("%ldx%ld+%ld+%ld\n", bounds.right - bounds.left, bounds.bottom - bounds.top,
                bounds.left, bounds.top);
  } else if (command == "settext" && argc > 3) {
    SetWindowTextW(GetDlgItem(dialog, std::atoi(argv[2])), WidenUtf8(argv[3]).c_str());
  } else if (command == "text" && argc > 2) {
    Print(ControlText(GetDlgItem(dialog, std::atoi(argv[2]))));
  } else if (command == "log") {
    HWND log = GetDlgItem(dialog, korvel::kIdLogView);
    SendMessageW(log, LB_SETSEL, TRUE, -1);
    SendMessageW(log, WM_COPY, 0, 0);
    Print(ReadClipboard());
  } else if (command == "click" && argc > 2) {
    const int id = std::atoi(argv[2]);
    PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED),
                 reinterpret_cast<LPARAM>(GetDlgItem(dialog, id)));
  } else if (command == "box" && argc > 2) {
    RECT bounds{};
    GetWindowRect(GetDlgItem(dialog, std::atoi(argv[2])), &bounds);
    std::printf("%ld %ld %ld %ld\n", bounds.left, bounds.top, bounds.right - bounds.left,
                bounds.bottom - bounds.top);
  } else if (command == "select" && argc > 2) {
    HWND box = GetDlgItem(dialog, korvel::kIdSrcIp);
    SendMessageW(box, CB_SETCURSEL, static_cast<WPARAM>(std::atoi(argv[2])), 0);
    PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(korvel::kIdSrcIp, CBN_SELCHANGE),
                 reinterpret_cast<LPARAM>(box));
  } else if (command == "pid") {
    DWORD id = 0;
    GetWindowThreadProcessId(dialog, &id);
    std::printf("%lu\n", id);
  } else if (command == "lines") {
    std::printf("%ld\n", static_cast<long>(SendMessageW(GetDlgItem(dialog, korvel::kIdLogView),
                                                        LB_GETCOUNT, 0, 0)));
  } else if (command == "topline") {
    std::printf("%ld\n", static_cast<long>(SendMessageW(GetDlgItem(dialog, korvel::kIdLogView),
                                                        LB_GETTOPINDEX, 0, 0)));
  } else if (command == "clipboard") {
    Print(ReadClipboard());
  } else if (command == "about") {
    PostMessageW(dialog, WM_SYSCOMMAND, korvel::kIdmAboutBox, 0);
    return ReportBox(dialog, L"About Korvel");
  } else if (command == "message") {
    return ReportBox(dialog, nullptr);
  } else if (command == "row" && argc > 2) {
    PrintLogRow(dialog, std::atoi(argv[2]));
  } else if (command == "tooltip") {
    PrintToolTip(dialog);
  } else if (command == "size" && argc > 3) {
    SetWindowPos(dialog, nullptr, 0, 0, std::atoi(argv[2]), std::atoi(argv[3]),
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  } else if (command == "minsize") {
    PrintMinimumSize(dialog);
  } else {
    return 2;
  }
  return 0;
}

std::string LogText(HWND dialog) {
  HWND log = GetDlgItem(dialog, korvel::kIdLogView);
  SendMessageW(log, LB_SETSEL, TRUE, -1);
  SendMessageW(log, WM_COPY, 0, 0);
  return NarrowToUtf8(ReadClipboard());
}

int CountLinesStartingWith(const std::string& text, const std::string& prefix) {
  std::istringstream lines(text);
  int count = 0;
  for (std::string line; std::getline(lines, line);) {
    count += line.rfind(prefix, 0) == 0 ? 1 : 0;
  }
  return count;
}

// True once done() holds, checked every 100 ms for up to 120 seconds (a fresh prefix starts
// Wine's management service at the dialog's first link-speed probe, slowly on a loaded machine).
bool WaitFor(const std::function<bool()>& done) {
  for (int i = 0; i < 1200; ++i) {
    if (done()) {
      return true;
    }
    Sleep(100);
  }
  return false;
}

// One line of a script: a command of the driver's, or one of the script's own.
int RunScriptLine(HWND dialog, const std::string& line) {
  std::istringstream words(line);
  std::string command;
  words >> command;
  std::string rest;
  std::getline(words >> std::ws, rest);
  if (command.empty()) {
    return 0;
  }
  if (command == "send") {
    const int id = std::atoi(rest.c_str());
    SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED),
                 reinterpret_cast<LPARAM>(GetDlgItem(dialog, id)));
    return 0;
  }
  if (command == "sleep") {
    Sleep(static_cast<DWORD>(std::atoi(rest.c_str())));
    return 0;
  }
  std::istringstream split(rest);
  std::string first;
  split >> first;
  std::string second;
  std::getline(split >> std::ws, second);
  if (command == "wait-text") {
    HWND control = GetDlgItem(dialog, std::atoi(first.c_str()));
    return WaitFor([&] { return NarrowToUtf8(ControlText(control)) == second; }) ? 0 : 1;
  }
  if (command == "wait-log") {
    const int wanted = std::atoi(first.c_str());
    return WaitFor([&] { return CountLinesStartingWith(LogText(dialog), second) >= wanted; }) ? 0
                                                                                              : 1;
  }
  std::vector<std::string> arguments = {"driver", command};
  if (!first.empty()) {
    arguments.push_back(first);
  }
  if (!second.empty()) {
    arguments.push_back(second);
  }
  std::vector<char*> argv;
  for (std::string& argument : arguments) {
    argv.push_back(argument.data());
  }
  return Run(dialog, command, static_cast<int>(argv.size()), argv.data());
}

int RunScript(HWND dialog) {
  for (std::string line; std::getline(std::cin, line);) {
    if (!line.empty() && line.back() == '\r') {
      line.pop_back();
    }
    if (const int status = RunScriptLine(dialog, line); status != 0) {
      std::fprintf(stderr, "script stopped at: %s\n", line.c_str());
      return status;
    }
    std::fflush(stdout);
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
  if (std::string(argv[1]) == "script") {
    return RunScript(dialog);
  }
  return Run(dialog, argv[1], argc, argv);
}

/*
 * Carries the news that routes are unwatched from any thread to the main dialog, where two buttons
 * get a tooltip. The shared state is two atomics: a flag that, once set, stays set, and the
 * dialog's window while it is published. Marking writes the flag and then reads the window,
 * publishing writes the window and then reads the flag, so at least one side sees the other.
 */
#include "ui/win32/RouteWatchHint.h"

#include <commctrl.h>

#include <atomic>
#include <initializer_list>

#include "ui/win32/resource.h"

namespace korvel {

namespace {

std::atomic<HWND> publishedDialog{nullptr};
std::atomic<bool> routesUnwatched{false};

}  // namespace

const wchar_t kRoutesUnwatchedToolTip[] =
    L"Korvel's route watcher is not running: if Korvel is ended by force, the routes this group "
    L"adds stay until they are removed.";

void MarkRoutesUnwatched() {
  if (routesUnwatched.exchange(true)) {
    return;
  }
  if (HWND dialog = publishedDialog.load(); dialog != nullptr) {
    // Posted rather than sent: the caller does not wait, and the tooltip is made on the dialog's
    // own thread.
    PostMessageW(dialog, kRoutesUnwatchedMessage, 0, 0);
  }
}

// A mark that comes between the load and the store below posts to no window; the second look
// after publishing catches it, and a tooltip is given once.
void PublishMainDialog(HWND mainDialog, HINSTANCE instance) {
  publishedDialog.store(mainDialog);
  if (mainDialog != nullptr && routesUnwatched.load()) {
    ExplainUnwatchedRoutes(mainDialog, instance);
  }
}

void ExplainUnwatchedRoutes(HWND mainDialog, HINSTANCE instance) {
  static std::atomic<HWND> explained{nullptr};
  if (explained.exchange(mainDialog) == mainDialog) {
    return;
  }
  HWND tip = CreateWindowExW(0, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_ALWAYSTIP, CW_USEDEFAULT,
                             CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, mainDialog, nullptr,
                             instance, nullptr);
  if (tip == nullptr) {
    return;
  }
  // Setting a maximum width is what makes a tooltip wrap; without it this text would run on as one
  // long line.
  SendMessageW(tip, TTM_SETMAXTIPWIDTH, 0, 400);
  for (const int id : {IDC_HANDLER_ADD, IDC_HANDLER_REMOVE}) {
    TTTOOLINFOW tool{};
    tool.cbSize = sizeof tool;
    tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
    tool.hwnd = mainDialog;
    tool.uId = reinterpret_cast<UINT_PTR>(GetDlgItem(mainDialog, id));
    tool.lpszText = const_cast<wchar_t*>(kRoutesUnwatchedToolTip);
    SendMessageW(tip, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
  }
}

}  // namespace korvel

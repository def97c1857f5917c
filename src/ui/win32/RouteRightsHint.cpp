/*
 * Makes one tooltip window for the main dialog and registers four of its buttons with it, all
 * showing the same text.
 */
#include "ui/win32/RouteRightsHint.h"

#include <commctrl.h>

#include <initializer_list>

#include "ui/win32/resource.h"

namespace korvel {

const wchar_t kRouteRightsToolTip[] =
    L"Changing routes needs administrator rights. Start Korvel with \"Run as administrator\".";

void ExplainMissingRouteRights(HWND mainDialog, HINSTANCE instance) {
  HWND tip = CreateWindowExW(0, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_ALWAYSTIP, CW_USEDEFAULT,
                             CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, mainDialog, nullptr,
                             instance, nullptr);
  if (tip == nullptr) {
    return;
  }
  for (const int id : {IDC_ROUTE_ADD, IDC_ROUTE_REMOVE, IDC_HANDLER_ADD, IDC_HANDLER_REMOVE}) {
    TTTOOLINFOW tool{};
    tool.cbSize = sizeof tool;
    // TTF_IDISHWND makes uId a control's window handle instead of a number. TTF_SUBCLASS lets the
    // tooltip pick up that control's mouse messages itself, so the dialog relays nothing.
    tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
    tool.hwnd = mainDialog;
    tool.uId = reinterpret_cast<UINT_PTR>(GetDlgItem(mainDialog, id));
    tool.lpszText = const_cast<wchar_t*>(kRouteRightsToolTip);
    SendMessageW(tip, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
  }
}

}  // namespace korvel

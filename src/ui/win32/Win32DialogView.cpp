/*
 * Turns the main dialog's window messages into calls on the dialog logic, and the logic's requests
 * into messages to the controls, converting between UTF-8 and UTF-16 on the way. DialogProc finds
 * the view through a pointer kept in the window, and OnMessage dispatches from there.
 * WM_INITDIALOG readies the log and layout before the session starts; WM_DESTROY takes things down
 * in the reverse order. The view must outlive its window, which holds only a raw pointer to it.
 */
#include "ui/win32/Win32DialogView.h"

#include "app/KorvelDlg.h"
#include "platform/windows/WideText.h"
#include "ui/win32/AboutBox.h"
#include "ui/win32/RouteRightsHint.h"
#include "ui/win32/RouteWatchHint.h"
#include "ui/win32/WarningMessage.h"
#include "ui/win32/resource.h"

namespace korvel {

namespace {

std::wstring WindowText(HWND window) {
  const int length = GetWindowTextLengthW(window);
  // The extra character is room for the terminator: text of 5 characters needs a buffer of 6, and
  // the later resize to the copied count drops it. Empty text or a failed call gives an empty
  // string.
  std::wstring text(static_cast<size_t>(length > 0 ? length : 0) + 1, L'\0');
  const int copied = GetWindowTextW(window, text.data(), static_cast<int>(text.size()));
  text.resize(static_cast<size_t>(copied > 0 ? copied : 0));
  return text;
}

}  // namespace

Win32DialogView::Win32DialogView(CKorvelDlg& dialog, HINSTANCE instance, bool mayChangeRoutes)
    : dialog_(dialog),
      instance_(instance),
      mayChangeRoutes_(mayChangeRoutes),
      icon_(LoadIconW(instance, MAKEINTRESOURCEW(IDR_MAINFRAME))) {}

bool Win32DialogView::RunModal() {
  return DialogBoxParamW(instance_, MAKEINTRESOURCEW(IDD_KORVEL_DIALOG), nullptr, DialogProc,
                         reinterpret_cast<LPARAM>(this)) != -1;
}

INT_PTR CALLBACK Win32DialogView::DialogProc(HWND window, UINT message, WPARAM wParam,
                                             LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    auto* view = reinterpret_cast<Win32DialogView*>(lParam);
    SetWindowLongPtrW(window, DWLP_USER, lParam);
    view->window_ = window;
  }
  // Some messages, such as WM_SETFONT, arrive before WM_INITDIALOG has stored the pointer. The
  // slot is still zero then, and FALSE leaves them to the default handling.
  auto* view = reinterpret_cast<Win32DialogView*>(GetWindowLongPtrW(window, DWLP_USER));
  return view != nullptr ? view->OnMessage(message, wParam, lParam) : FALSE;
}

INT_PTR Win32DialogView::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG:
      OnInitDialog();
      return TRUE;
    case WM_COMMAND:
      return OnCommand(LOWORD(wParam), HIWORD(wParam)) ? TRUE : FALSE;
    case kRoutesUnwatchedMessage:
      ExplainUnwatchedRoutes(window_, instance_);
      return TRUE;
    case WM_SYSCOMMAND:
      // The system uses the low four bits of wParam itself, so they are masked off before
      // comparing: 0xF012 becomes 0xF010. FALSE for other commands leaves moving, sizing and
      // closing to the system.
      if ((wParam & 0xFFF0) != static_cast<WPARAM>(kIdmAboutBox)) {
        return FALSE;
      }
      dialog_.OnSysCommand(static_cast<int>(wParam));
      return TRUE;
    case WM_PAINT:
      return OnPaint() ? TRUE : FALSE;
    case WM_GETMINMAXINFO:
      layout_.LimitTracking(*reinterpret_cast<MINMAXINFO*>(lParam));
      return TRUE;
    case WM_SIZE:
      // A minimised window reports a client area of 0 by 0, which is no size to lay controls out
      // for.
      if (wParam != SIZE_MINIMIZED) {
        layout_.Apply(LOWORD(lParam), HIWORD(lParam));
      }
      return TRUE;
    case WM_QUERYDRAGICON:
      // One of the few messages whose result a dialog procedure returns directly instead of
      // through DWLP_MSGRESULT.
      return reinterpret_cast<INT_PTR>(icon_);
    case WM_DRAWITEM:
      if (wParam == IDC_LOGVIEW) {
        log_.DrawItem(*reinterpret_cast<const DRAWITEMSTRUCT*>(lParam));
        return TRUE;
      }
      return FALSE;
    // Logoff and shutdown: never refused ("Applications should respect the user's intentions and
    // return TRUE"); the routes go on WM_ENDSESSION, since "the session can end any time after
    // all applications have returned from processing this message" and this process with it,
    // before any teardown of its own.
    // https://learn.microsoft.com/en-us/windows/win32/shutdown/wm-queryendsession
    // https://learn.microsoft.com/en-us/windows/win32/shutdown/wm-endsession
    case WM_QUERYENDSESSION:
      // For this message the procedure's own TRUE says only that it was handled; the answer
      // Windows reads is the one stored here.
      SetWindowLongPtrW(window_, DWLP_MSGRESULT, TRUE);
      return TRUE;
    case WM_ENDSESSION:
      // wParam is FALSE when the session goes on after all, for instance because another
      // application refused; the routes must then stay.
      if (wParam != FALSE) {
        dialog_.OnEndSession();
      }
      SetWindowLongPtrW(window_, DWLP_MSGRESULT, 0);
      return TRUE;
    case WM_DESTROY:
      // Withdrawn first, so that later marks find no window to post to. The session ends next,
      // while the child controls still exist, because a parent gets WM_DESTROY before its children
      // do.
      PublishMainDialog(nullptr, instance_);
      session_.reset();
      log_.Detach();
      return FALSE;
    default:
      return FALSE;
  }
}

void Win32DialogView::OnInitDialog() {
  log_.Attach(Control(IDC_LOGVIEW));
  layout_.Capture(window_, Control(IDC_LOGVIEW));
  // The logic can reach this view from here on, so the log and layout are set up above. Publishing
  // comes last because it may add a tooltip at once.
  session_.emplace(dialog_, *this);
  if (!mayChangeRoutes_) {
    ExplainMissingRouteRights(window_, instance_);
  }
  PublishMainDialog(window_, instance_);
}

// A close that arrives while a handler waits on a message box (the box's own loop dispatches it)
// ends the dialog once the handler returns; the handler asks Ended() before it changes a route.
void Win32DialogView::End(int result) {
  // EndDialog does not destroy the window itself; that happens once the modal loop regains
  // control. Code still running until then learns of the end from this flag.
  ended_ = true;
  EndDialog(window_, result);
}

bool Win32DialogView::OnCommand(int id, int notification) {
  // Notification codes are numbered per control class, so the combo box is dealt with before the
  // code is compared with a button's.
  if (id == IDC_SRCIP) {
    if (notification == CBN_SELCHANGE) {
      dialog_.OnSrcIpSelChange();
    }
    return true;
  }
  // Esc and the close box pass this test too: they arrive as IDCANCEL with code 0, which is the
  // value of BN_CLICKED.
  if (notification != BN_CLICKED) {
    return false;
  }
  switch (id) {
    case IDOK:
      if (dialog_.OnOK()) {
        End(IDOK);
      }
      return true;
    case IDCANCEL:
      End(IDCANCEL);
      return true;
    case IDC_ROUTE_ADD:
      dialog_.OnRouteAdd();
      return true;
    case IDC_ROUTE_REMOVE:
      dialog_.OnRouteRemove();
      return true;
    case IDC_ROUTE_LIST:
      dialog_.OnRouteList();
      return true;
    case IDC_LOG_CLEAR:
      dialog_.OnLogClear();
      return true;
    case IDC_HANDLER_ADD:
      dialog_.OnHandlerAdd();
      return true;
    case IDC_HANDLER_REMOVE:
      dialog_.OnHandlerRemove();
      return true;
    case IDC_HANDLER_LIST:
      dialog_.OnHandlerList();
      return true;
    default:
      return false;
  }
}

// Minimised, the dialog shows its icon centred in the client area.
bool Win32DialogView::OnPaint() {
  if (!IsIconic(window_)) {
    return false;
  }
  PAINTSTRUCT paint;
  HDC dc = BeginPaint(window_, &paint);
  SendMessageW(window_, WM_ICONERASEBKGND, reinterpret_cast<WPARAM>(dc), 0);
  const int iconWidth = GetSystemMetrics(SM_CXICON);
  const int iconHeight = GetSystemMetrics(SM_CYICON);
  RECT client;
  GetClientRect(window_, &client);
  // Half of the space left over, rounded up by the added 1: a client width of 101 and an icon
  // width of 32 give (101 - 32 + 1) / 2 = 35.
  const int x = (client.right - client.left - iconWidth + 1) / 2;
  const int y = (client.bottom - client.top - iconHeight + 1) / 2;
  DrawIcon(dc, x, y, icon_);
  EndPaint(window_, &paint);
  return true;
}

std::string Win32DialogView::GetEditText(ControlId edit) {
  return NarrowToUtf8(WindowText(Control(edit)));
}

void Win32DialogView::SetEditText(ControlId edit, std::string_view text) {
  SetWindowTextW(Control(edit), WidenUtf8(text).c_str());
}

void Win32DialogView::FocusAndSelectAll(ControlId edit) {
  HWND control = Control(edit);
  // WM_NEXTDLGCTL moves the default-button border along with the focus, which SetFocus alone would
  // not. TRUE says that wParam is a control's handle; the range 0 to -1 below selects the whole
  // text.
  SendMessageW(window_, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(control), TRUE);
  SendMessageW(control, EM_SETSEL, 0, -1);
}

void Win32DialogView::ResetSrcIp() {
  SendMessageW(Control(IDC_SRCIP), CB_RESETCONTENT, 0, 0);
}

int Win32DialogView::AddSrcIpItem(std::string_view text) {
  const std::wstring wide = WidenUtf8(text);
  // The result is the new item's index, the one SetSrcIpItemData expects, or a negative value when
  // the item could not be added.
  return static_cast<int>(
      SendMessageW(Control(IDC_SRCIP), CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(wide.c_str())));
}

void Win32DialogView::SetSrcIpItemData(int item, intptr_t data) {
  SendMessageW(Control(IDC_SRCIP), CB_SETITEMDATA, static_cast<WPARAM>(item), data);
}

int Win32DialogView::GetSrcIpCurSel() {
  // With nothing selected this is CB_ERR, which is -1; passing -1 to SetSrcIpCurSel clears the
  // selection.
  return static_cast<int>(SendMessageW(Control(IDC_SRCIP), CB_GETCURSEL, 0, 0));
}

void Win32DialogView::SetSrcIpCurSel(int item) {
  SendMessageW(Control(IDC_SRCIP), CB_SETCURSEL, static_cast<WPARAM>(item), 0);
}

intptr_t Win32DialogView::GetSrcIpItemData(int item) {
  // An invalid index also answers CB_ERR, so a stored value of -1 cannot be told from a failure.
  return static_cast<intptr_t>(
      SendMessageW(Control(IDC_SRCIP), CB_GETITEMDATA, static_cast<WPARAM>(item), 0));
}

void Win32DialogView::AppendLog(LogLines&& lines) {
  log_.Append(std::move(lines));
}

void Win32DialogView::ClearLog() {
  log_.Clear();
}

void Win32DialogView::ShowMessage(std::string_view text) {
  ShowWarningMessage(window_, text);
}

std::string Win32DialogView::GetCaption() {
  return NarrowToUtf8(WindowText(window_));
}

void Win32DialogView::SetCaption(std::string_view caption) {
  SetWindowTextW(window_, WidenUtf8(caption).c_str());
}

void Win32DialogView::AppendWindowMenuEntry(std::string_view text, int command) {
  // FALSE asks for this window's own copy of the system menu, which may be changed. A chosen entry
  // returns as WM_SYSCOMMAND and is matched without its low four bits, so command must have those
  // bits clear.
  HMENU menu = GetSystemMenu(window_, FALSE);
  if (menu == nullptr) {
    return;
  }
  AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
  AppendMenuW(menu, MF_STRING, static_cast<UINT_PTR>(command), WidenUtf8(text).c_str());
}

// An icon from LoadIconW is shared and must not be destroyed, so one handle can serve both sizes
// with no clean-up.
void Win32DialogView::SetIcons() {
  SendMessageW(window_, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(icon_));
  SendMessageW(window_, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(icon_));
}

void Win32DialogView::SetLogFont(std::string_view face, int pixelHeight) {
  log_.SetFont(WidenUtf8(face), pixelHeight);
}

void Win32DialogView::RunAboutBox() {
  RunAboutDialog(instance_, window_);
}

}  // namespace korvel

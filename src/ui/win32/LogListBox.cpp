/*
 * Backs a list box with the log lines held in lines_. The control is told only how many lines
 * there are; drawing, copying and tooltips fetch the text by index and convert it from UTF-8 when
 * it is needed. Attach subclasses the control, so SubclassProc sees its messages first and passes
 * keys, menu requests and tooltip questions to the object, until Detach undoes this. Append and
 * Clear change lines_ before the control's count, and drawing, copying and tooltips check an index
 * against lines_ before they use it.
 */
#include "ui/win32/LogListBox.h"

#include <commctrl.h>
#include <windowsx.h>

#include <cstring>
#include <vector>

#include "platform/windows/WideText.h"

namespace korvel {

namespace {

constexpr UINT_PTR kSubclassId = 1;
constexpr UINT_PTR kToolId = 1;
// The context menu's commands.
constexpr UINT kCopyCommand = 1;
constexpr UINT kSelectAllCommand = 2;
// Where DrawItem starts a line's text.
constexpr int kTextIndent = 2;

bool PutOnClipboard(HWND owner, const std::wstring& text) {
  if (!OpenClipboard(owner)) {
    return false;
  }
  EmptyClipboard();
  // The clipboard's Unicode text ends with a zero, which c_str() supplies: "ab" takes (2 + 1) * 2
  // = 6 bytes.
  const size_t bytes = (text.size() + 1) * sizeof(wchar_t);
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, bytes);
  bool placed = false;
  if (block != nullptr) {
    void* target = GlobalLock(block);
    if (target != nullptr) {
      std::memcpy(target, text.c_str(), bytes);
      GlobalUnlock(block);
      placed = SetClipboardData(CF_UNICODETEXT, block) != nullptr;
    }
    // Once SetClipboardData succeeds the system owns the block, so it is freed here only when
    // placing it failed.
    if (!placed) {
      GlobalFree(block);
    }
  }
  CloseClipboard();
  return placed;
}

// A drag of the scroll box shows the line its position names. WM_VSCROLL carries that position
// in 16 bits only, so past line 65,535 the list box would jump back; GetScrollInfo with
// SIF_TRACKPOS gives it in 32 bits ("The messages that indicate scroll bar position, WM_HSCROLL
// and WM_VSCROLL, provide only 16 bits of position data. However, the SCROLLINFO structure used
// by ... GetScrollInfo ... provides 32 bits of scroll bar position data."
// https://learn.microsoft.com/en-us/windows/win32/controls/sbm-getscrollinfo).
// A list box's vertical scroll position is its top line.
bool ScrollToThumb(HWND listBox, WORD request) {
  // Other requests, such as line and page steps, are left to the list box's own handling.
  if (request != SB_THUMBTRACK && request != SB_THUMBPOSITION) {
    return false;
  }
  SCROLLINFO info{};
  info.cbSize = sizeof info;
  info.fMask = SIF_TRACKPOS;
  if (!GetScrollInfo(listBox, SB_VERT, &info)) {
    return false;
  }
  SendMessageW(listBox, LB_SETTOPINDEX, static_cast<WPARAM>(info.nTrackPos), 0);
  return true;
}

}  // namespace

LogListBox::~LogListBox() {
  Detach();
  if (font_ != nullptr) {
    DeleteObject(font_);
  }
}

void LogListBox::Attach(HWND listBox) {
  listBox_ = listBox;
  // The object's address comes back as SubclassProc's self argument, so the object must not move
  // or go away while it is attached.
  SetWindowSubclass(listBox_, SubclassProc, kSubclassId, reinterpret_cast<DWORD_PTR>(this));
  MakeToolTip();
}

void LogListBox::Detach() {
  if (toolTip_ != nullptr) {
    DestroyWindow(toolTip_);
    toolTip_ = nullptr;
  }
  if (listBox_ != nullptr) {
    RemoveWindowSubclass(listBox_, SubclassProc, kSubclassId);
    listBox_ = nullptr;
  }
}

// New lines go to the end; the list box keeps its scroll position and selection.
void LogListBox::Append(LogLines&& batch) {
  lines_.Append(batch);
  if (listBox_ != nullptr) {
    SendMessageW(listBox_, LB_SETCOUNT, lines_.size(), 0);
  }
}

void LogListBox::Clear() {
  lines_.Clear();
  if (listBox_ != nullptr) {
    SendMessageW(listBox_, LB_RESETCONTENT, 0, 0);
  }
}

void LogListBox::SetFont(const std::wstring& face, int height) {
  LOGFONTW logFont{};
  // A positive height is matched against the font's cell height, a negative one against its
  // character height.
  logFont.lfHeight = height;
  logFont.lfWeight = FW_NORMAL;
  logFont.lfOutPrecision = OUT_TT_ONLY_PRECIS;
  // Copies at most 31 characters; the zeroed structure supplies the terminator for a longer name.
  face.copy(logFont.lfFaceName, LF_FACESIZE - 1);
  HFONT font = CreateFontIndirectW(&logFont);
  // Without a list box the new font has no user and is freed at once; font_ stays as it was.
  if (listBox_ == nullptr) {
    DeleteObject(font);
    return;
  }
  // The control gets the new font before the old one is deleted, so it is not left with a deleted
  // handle.
  SendMessageW(listBox_, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
  if (font_ != nullptr) {
    DeleteObject(font_);
  }
  font_ = font;
  HDC dc = GetDC(listBox_);
  HGDIOBJ previous = SelectObject(dc, font_);
  TEXTMETRICW metrics{};
  GetTextMetricsW(dc, &metrics);
  SelectObject(dc, previous);
  ReleaseDC(listBox_, dc);
  // The line height must follow the font, as owner-drawn lines do not adapt by themselves. Index 0
  // stands for all lines unless their heights vary.
  SendMessageW(listBox_, LB_SETITEMHEIGHT, 0, metrics.tmHeight);
}

void LogListBox::DrawItem(const DRAWITEMSTRUCT& item) const {
  const bool selected = (item.itemState & ODS_SELECTED) != 0;
  const int background = selected ? COLOR_HIGHLIGHT : COLOR_WINDOW;
  FillRect(item.hDC, &item.rcItem, GetSysColorBrush(background));
  // An empty list box that has the focus asks for item -1, which is the largest UINT here; the
  // comparison turns that away too, leaving just the background and focus frame.
  if (item.itemID < lines_.size()) {
    const std::wstring text = WidenUtf8(lines_[item.itemID]);
    HGDIOBJ previous = SelectObject(item.hDC, font_ != nullptr ? static_cast<HGDIOBJ>(font_)
                                                               : GetStockObject(DEFAULT_GUI_FONT));
    SetBkMode(item.hDC, TRANSPARENT);
    SetTextColor(item.hDC, GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
    RECT bounds = item.rcItem;
    bounds.left += kTextIndent;
    DrawTextW(item.hDC, text.c_str(), static_cast<int>(text.size()), &bounds,
              DT_SINGLELINE | DT_NOPREFIX | DT_VCENTER);
    SelectObject(item.hDC, previous);
  }
  if ((item.itemState & ODS_FOCUS) != 0) {
    DrawFocusRect(item.hDC, &item.rcItem);
  }
}

void LogListBox::SelectAll() {
  if (listBox_ != nullptr && !lines_.empty()) {
    // Index -1 addresses every line at once.
    SendMessageW(listBox_, LB_SETSEL, TRUE, static_cast<LPARAM>(-1));
  }
}

std::wstring LogListBox::SelectedText() const {
  if (listBox_ == nullptr) {
    return {};
  }
  const LRESULT count = SendMessageW(listBox_, LB_GETSELCOUNT, 0, 0);
  // Covers LB_ERR as well, which is negative and is the answer of a single-selection list box.
  if (count <= 0) {
    return {};
  }
  std::vector<int> selected(static_cast<size_t>(count));
  const LRESULT got = SendMessageW(listBox_, LB_GETSELITEMS, selected.size(),
                                   reinterpret_cast<LPARAM>(selected.data()));
  std::string text;
  bool first = true;
  // A failed LB_GETSELITEMS gives a negative count, so the loop does not run and the result is
  // empty.
  for (LRESULT i = 0; i < got; ++i) {
    const auto index = static_cast<size_t>(selected[static_cast<size_t>(i)]);
    if (index >= lines_.size()) {
      continue;
    }
    // Breaks go between lines only: selected lines "a" and "b" give "a\r\nb", with none at the
    // end.
    if (!first) {
      text.append("\r\n");
    }
    first = false;
    text.append(lines_[index]);
  }
  return WidenUtf8(text);
}

void LogListBox::CopySelection() {
  PutOnClipboard(listBox_, SelectedText());
}

bool LogListBox::HandleKey(WPARAM key) {
  // The high bit tells that the key is down; the low bit is merely its toggle state.
  if ((GetKeyState(VK_CONTROL) & 0x8000) == 0) {
    return false;
  }
  // Letter keys have their capital's code as virtual key, whatever the state of Shift or Caps
  // Lock.
  if (key == 'A') {
    SelectAll();
    return true;
  }
  if (key == 'C') {
    CopySelection();
    return true;
  }
  return false;
}

void LogListBox::ShowContextMenu(LPARAM where) {
  // These macros keep the sign, as screen coordinates are negative on a monitor left of or above
  // the primary one.
  POINT at{GET_X_LPARAM(where), GET_Y_LPARAM(where)};
  // From the keyboard: at the list's top left corner.
  if (where == -1) {
    at = {0, 0};
    ClientToScreen(listBox_, &at);
  }
  HMENU menu = CreatePopupMenu();
  const bool anySelected = SendMessageW(listBox_, LB_GETSELCOUNT, 0, 0) > 0;
  AppendMenuW(menu, MF_STRING | (anySelected ? 0 : MF_GRAYED), kCopyCommand, L"&Copy\tCtrl+C");
  AppendMenuW(menu, MF_STRING | (lines_.empty() ? MF_GRAYED : 0), kSelectAllCommand,
              L"Select &All\tCtrl+A");
  // TPM_RETURNCMD makes the call return the chosen command instead of posting it. A dismissed menu
  // gives 0, which matches neither command.
  const UINT chosen = static_cast<UINT>(TrackPopupMenu(
      menu, TPM_RETURNCMD | TPM_RIGHTBUTTON | TPM_NONOTIFY, at.x, at.y, 0, listBox_, nullptr));
  DestroyMenu(menu);
  if (chosen == kCopyCommand) {
    CopySelection();
  } else if (chosen == kSelectAllCommand) {
    SelectAll();
  }
}

// One tool over the whole list; its text is asked for each time it shows (TTN_GETDISPINFO), so
// only the line under the pointer is ever measured.
void LogListBox::MakeToolTip() {
  INITCOMMONCONTROLSEX classes{sizeof classes, ICC_BAR_CLASSES};
  InitCommonControlsEx(&classes);
  toolTip_ = CreateWindowExW(
      WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_NOPREFIX | TTS_ALWAYSTIP,
      CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, GetParent(listBox_), nullptr,
      reinterpret_cast<HINSTANCE>(GetWindowLongPtrW(listBox_, GWLP_HINSTANCE)), nullptr);
  if (toolTip_ == nullptr) {
    return;
  }
  TTTOOLINFOW tool{};
  tool.cbSize = sizeof tool;
  // The tooltip watches the list box's mouse messages itself. Without TTF_IDISHWND the tool is a
  // rectangle, not a whole window, so FitToolToList has to renew it after a resize.
  tool.uFlags = TTF_SUBCLASS;
  tool.hwnd = listBox_;
  tool.uId = kToolId;
  // Makes the tooltip send TTN_GETDISPINFO to tool.hwnd, the list box, which is why SubclassProc
  // answers it.
  tool.lpszText = LPSTR_TEXTCALLBACKW;
  GetClientRect(listBox_, &tool.rect);
  SendMessageW(toolTip_, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
}

void LogListBox::FitToolToList() {
  if (toolTip_ == nullptr) {
    return;
  }
  TTTOOLINFOW tool{};
  tool.cbSize = sizeof tool;
  // Window and id together name the tool, so both must be those given in MakeToolTip.
  tool.hwnd = listBox_;
  tool.uId = kToolId;
  GetClientRect(listBox_, &tool.rect);
  SendMessageW(toolTip_, TTM_NEWTOOLRECTW, 0, reinterpret_cast<LPARAM>(&tool));
}

// A tooltip keeps its text while the pointer stays on its tool: moving to another line takes
// the old one down, so that the next one asks again.
void LogListBox::FollowPointer(LPARAM where) {
  const LRESULT hit = SendMessageW(listBox_, LB_ITEMFROMPOINT, 0, where);
  // The high word is nonzero when the point lies outside the client area, and the low word is then
  // just the nearest line: 0x00000003 gives 3, 0x00010003 gives -1.
  const int line = HIWORD(hit) != 0 ? -1 : static_cast<int>(LOWORD(hit));
  if (line != hoveredLine_) {
    hoveredLine_ = line;
    if (toolTip_ != nullptr && IsWindowVisible(toolTip_)) {
      SendMessageW(toolTip_, TTM_POP, 0, 0);
    }
  }
}

bool LogListBox::IsCutOff(const std::wstring& text) const {
  RECT client{};
  GetClientRect(listBox_, &client);
  HDC dc = GetDC(listBox_);
  HGDIOBJ previous = SelectObject(
      dc, font_ != nullptr ? static_cast<HGDIOBJ>(font_) : GetStockObject(DEFAULT_GUI_FONT));
  SIZE extent{};
  GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &extent);
  SelectObject(dc, previous);
  ReleaseDC(listBox_, dc);
  // In a client area 200 pixels wide, a text of 198 still fits (2 + 198 = 200), while one of 199
  // is cut off.
  return kTextIndent + extent.cx > client.right;
}

// Gives the full text of the line under the pointer when it is cut off, else an empty string, for
// which no tooltip appears. The pointer refers to toolTipText_ and holds until the next call, so
// the text has to live in a member.
const wchar_t* LogListBox::ToolTipText() {
  toolTipText_.clear();
  POINT pointer{};
  GetCursorPos(&pointer);
  ScreenToClient(listBox_, &pointer);
  const LRESULT hit = SendMessageW(listBox_, LB_ITEMFROMPOINT, 0, MAKELPARAM(pointer.x, pointer.y));
  const auto line = static_cast<size_t>(LOWORD(hit));
  if (HIWORD(hit) == 0 && line < lines_.size()) {
    std::wstring text = WidenUtf8(lines_[line]);
    if (IsCutOff(text)) {
      toolTipText_ = std::move(text);
    }
  }
  return toolTipText_.c_str();
}

LRESULT CALLBACK LogListBox::SubclassProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                                          UINT_PTR, DWORD_PTR self) {
  auto* logList = reinterpret_cast<LogListBox*>(self);
  if (message == WM_KEYDOWN && logList->HandleKey(wParam)) {
    return 0;
  }
  if (message == WM_COPY) {
    logList->CopySelection();
    return 0;
  }
  if (message == WM_VSCROLL && ScrollToThumb(window, LOWORD(wParam))) {
    return 0;
  }
  // Cases that return replace the list box's own handling; those that break only look on, and the
  // message still reaches DefSubclassProc.
  switch (message) {
    case WM_CONTEXTMENU:
      logList->ShowContextMenu(lParam);
      return 0;
    case WM_MOUSEMOVE:
      logList->FollowPointer(lParam);
      break;
    case WM_SIZE:
      logList->FitToolToList();
      break;
    case WM_NOTIFY: {
      auto* info = reinterpret_cast<NMTTDISPINFOW*>(lParam);
      // Other notifications arriving at the list box are passed on; only then is lParam not read
      // as tooltip data beyond its header.
      if (info->hdr.hwndFrom == logList->toolTip_ && info->hdr.code == TTN_GETDISPINFOW) {
        info->lpszText = const_cast<wchar_t*>(logList->ToolTipText());
        return 0;
      }
      break;
    }
    default:
      break;
  }
  return DefSubclassProc(window, message, wParam, lParam);
}

}  // namespace korvel

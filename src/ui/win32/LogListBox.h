#pragma once

#include <windows.h>

#include <string>

#include "routing/LogLines.h"

namespace korvel {

// The LogView: an owner-drawn list box without item data (LBS_NODATA) over the program's own
// line storage. The list box knows only the number of lines and which are selected; each
// visible line is drawn from the storage, so appending a million lines costs one count change.
class LogListBox {
 public:
  LogListBox() = default;
  LogListBox(const LogListBox&) = delete;
  LogListBox& operator=(const LogListBox&) = delete;
  ~LogListBox();

  // Takes over the list box: Ctrl+A, Ctrl+C and WM_COPY go to this object from now on.
  void Attach(HWND listBox);
  void Detach();

  void Append(LogLines&& batch);
  void Clear();
  // Creates the font, gives it to the list box and sizes the rows to it.
  void SetFont(const std::wstring& face, int height);

  // The dialog's WM_DRAWITEM for this control.
  void DrawItem(const DRAWITEMSTRUCT& item) const;

  void SelectAll();
  // The selected lines, in order, joined by CR LF.
  std::wstring SelectedText() const;
  void CopySelection();

  const LogLines& lines() const { return lines_; }

 private:
  static LRESULT CALLBACK SubclassProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                                       UINT_PTR id, DWORD_PTR self);
  bool HandleKey(WPARAM key);

  HWND listBox_ = nullptr;
  HFONT font_ = nullptr;
  LogLines lines_;
};

}  // namespace korvel

#pragma once

#include <windows.h>

#include <string>

#include "routing/LogLines.h"

namespace korvel {

// The LogView: an owner-drawn list box without item data (LBS_NODATA) over the program's own
// line storage. The list box knows only the number of lines and which are selected; each
// visible line is drawn from the storage, so appending a million lines costs one count change.
// A line cut off at the right edge shows whole in a tooltip while the pointer rests on it; the
// context menu copies the selected lines and selects all.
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
  void ShowContextMenu(LPARAM where);
  void MakeToolTip();
  void FollowPointer(LPARAM where);
  void FitToolToList();
  // The line under the pointer when it is cut off, else nothing (no tooltip then).
  const wchar_t* ToolTipText();
  bool IsCutOff(const std::wstring& text) const;

  HWND listBox_ = nullptr;
  HWND toolTip_ = nullptr;
  int hoveredLine_ = -1;
  std::wstring toolTipText_;
  HFONT font_ = nullptr;
  LogLines lines_;
};

}  // namespace korvel

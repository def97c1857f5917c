#pragma once

#include <windows.h>

#include <optional>

#include "app/DialogSession.h"
#include "app/DialogView.h"
#include "ui/win32/GrowingLayout.h"
#include "ui/win32/LogListBox.h"

namespace korvel {

class CKorvelDlg;

// The main dialog's window, from dialog template 102: forwards every command to the dialog
// logic and carries out what the logic asks of the window.
class Win32DialogView : public DialogView {
 public:
  Win32DialogView(CKorvelDlg& dialog, HINSTANCE instance, bool mayChangeRoutes);

  // Runs the dialog modally; returns when its window is gone.
  // False when the dialog window could not be made (DialogBoxParamW answered -1).
  bool RunModal();

  std::string GetEditText(ControlId edit) override;
  void SetEditText(ControlId edit, std::string_view text) override;
  void FocusAndSelectAll(ControlId edit) override;
  void ResetSrcIp() override;
  int AddSrcIpItem(std::string_view text) override;
  void SetSrcIpItemData(int item, intptr_t data) override;
  int GetSrcIpCurSel() override;
  void SetSrcIpCurSel(int item) override;
  intptr_t GetSrcIpItemData(int item) override;
  void AppendLog(LogLines&& lines) override;
  void ClearLog() override;
  void ShowMessage(std::string_view text) override;
  bool Ended() override { return ended_; }
  std::string GetCaption() override;
  void SetCaption(std::string_view caption) override;
  void AppendWindowMenuEntry(std::string_view text, int command) override;
  void SetIcons() override;
  void SetLogFont(std::string_view face, int pixelHeight) override;
  void RunAboutBox() override;

 private:
  static INT_PTR CALLBACK DialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  INT_PTR OnMessage(UINT message, WPARAM wParam, LPARAM lParam);
  void OnInitDialog();
  bool OnCommand(int id, int notification);
  bool OnPaint();
  void End(int result);
  HWND Control(int id) const { return GetDlgItem(window_, id); }

  CKorvelDlg& dialog_;
  HINSTANCE instance_;
  bool mayChangeRoutes_;
  HWND window_ = nullptr;
  HICON icon_ = nullptr;
  bool ended_ = false;
  LogListBox log_;
  GrowingLayout layout_;
  // The logic sees the window from WM_INITDIALOG until WM_DESTROY.
  std::optional<DialogSession> session_;
};

}  // namespace korvel

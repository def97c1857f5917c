#pragma once

#include "app/DialogView.h"

namespace korvel {

// What the dialog logic talks to while no window is attached: nothing it does is shown, and it
// reads empty edits, an empty "Src Ip" box without a selection and an empty caption. Only the
// dialog's own teardown runs in that state; every handler runs inside a DialogSession.
class NoWindowView final : public DialogView {
 public:
  std::string GetEditText(ControlId) override { return {}; }
  void SetEditText(ControlId, std::string_view) override {}
  void FocusAndSelectAll(ControlId) override {}

  void ResetSrcIp() override {}
  int AddSrcIpItem(std::string_view) override { return -1; }
  void SetSrcIpItemData(int, intptr_t) override {}
  int GetSrcIpCurSel() override { return -1; }
  void SetSrcIpCurSel(int) override {}
  intptr_t GetSrcIpItemData(int) override { return -1; }

  void AppendLog(LogLines&&) override {}
  void ClearLog() override {}

  void ShowMessage(std::string_view) override {}
  bool Ended() override { return false; }

  std::string GetCaption() override { return {}; }
  void SetCaption(std::string_view) override {}
  void AppendWindowMenuEntry(std::string_view, int) override {}
  void SetIcons() override {}
  void SetLogFont(std::string_view, int) override {}

  void RunAboutBox() override {}
};

}  // namespace korvel

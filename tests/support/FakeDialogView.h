#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/DialogView.h"

namespace korvel {

// A window that only remembers: what the dialog logic wrote to it, and what a test arranged for
// the logic to read. Combo box calls answer as a list-box control does (-1 for a bad item).
struct FakeDialogView : DialogView {
  struct SrcIpItem {
    std::string text;
    intptr_t data = 0;
  };

  std::map<ControlId, std::string> edits;
  std::vector<SrcIpItem> srcIpItems;
  int srcIpSelection = -1;
  std::vector<std::string> log;
  std::vector<std::string> messages;
  std::vector<ControlId> focusedAndSelected;
  std::string caption;
  std::vector<std::pair<std::string, int>> windowMenu;
  int iconSets = 0;
  std::string logFontFace;
  int logFontHeight = 0;
  int aboutBoxRuns = 0;
  bool endsOnMessage = false;
  bool ended = false;

  std::string GetEditText(ControlId edit) override { return edits[edit]; }
  void SetEditText(ControlId edit, std::string_view text) override { edits[edit] = text; }
  void FocusAndSelectAll(ControlId edit) override { focusedAndSelected.push_back(edit); }

  void ResetSrcIp() override {
    srcIpItems.clear();
    srcIpSelection = -1;
  }
  int AddSrcIpItem(std::string_view text) override {
    srcIpItems.push_back({std::string(text), 0});
    return static_cast<int>(srcIpItems.size()) - 1;
  }
  void SetSrcIpItemData(int item, intptr_t data) override {
    if (IsItem(item)) {
      srcIpItems[static_cast<size_t>(item)].data = data;
    }
  }
  int GetSrcIpCurSel() override { return srcIpSelection; }
  void SetSrcIpCurSel(int item) override { srcIpSelection = IsItem(item) ? item : -1; }
  intptr_t GetSrcIpItemData(int item) override {
    return IsItem(item) ? srcIpItems[static_cast<size_t>(item)].data : -1;
  }

  void AppendLog(LogLines&& lines) override {
    for (size_t i = 0; i < lines.size(); ++i) {
      log.emplace_back(lines[i]);
    }
  }
  void ClearLog() override { log.clear(); }

  // endsOnMessage: the window ends while the box is open, as on a termination signal.
  void ShowMessage(std::string_view text) override {
    messages.emplace_back(text);
    ended = ended || endsOnMessage;
  }
  bool Ended() override { return ended; }

  std::string GetCaption() override { return caption; }
  void SetCaption(std::string_view text) override { caption = text; }
  void AppendWindowMenuEntry(std::string_view text, int command) override {
    windowMenu.emplace_back(std::string(text), command);
  }
  void SetIcons() override { ++iconSets; }
  void SetLogFont(std::string_view face, int pixelHeight) override {
    logFontFace = face;
    logFontHeight = pixelHeight;
  }
  void RunAboutBox() override { ++aboutBoxRuns; }

  // The user picks an item, as a click in the drop-down does.
  void SelectSrcIp(int item) { srcIpSelection = item; }

 private:
  bool IsItem(int item) const { return item >= 0 && static_cast<size_t>(item) < srcIpItems.size(); }
};

}  // namespace korvel

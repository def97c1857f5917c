#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "app/ControlIds.h"
#include "routing/LogLines.h"

namespace korvel {

// What the dialog logic asks of a window: the toolkit's side of the main dialog. The Qt view
// implements it; tests implement it with a plain record.
class DialogView {
 public:
  virtual ~DialogView() = default;

  // The three edits: Gate, CAI and Metric.
  virtual std::string GetEditText(ControlId edit) = 0;
  virtual void SetEditText(ControlId edit, std::string_view text) = 0;
  virtual void FocusAndSelectAll(ControlId edit) = 0;

  // The "Src Ip" box. Item data is an index into the adapter list.
  virtual void ResetSrcIp() = 0;
  virtual int AddSrcIpItem(std::string_view text) = 0;  // the item's position
  virtual void SetSrcIpItemData(int item, intptr_t data) = 0;
  virtual int GetSrcIpCurSel() = 0;  // negative: no selection
  virtual void SetSrcIpCurSel(int item) = 0;
  virtual intptr_t GetSrcIpItemData(int item) = 0;

  // The LogView. Lines arrive in order, one batch per handler, and go to the end.
  virtual void AppendLog(LogLines&& lines) = 0;
  virtual void ClearLog() = 0;

  // A modal box with one OK button, a warning icon and the application's name as title.
  virtual void ShowMessage(std::string_view text) = 0;

  // True once the window has been ended while a handler still runs: a termination signal closes
  // the box the handler waits on and ends the window with it. The handler then changes no route.
  virtual bool Ended() = 0;

  // Window decoration: title, window menu, icons, the log's font.
  virtual std::string GetCaption() = 0;
  virtual void SetCaption(std::string_view caption) = 0;
  virtual void AppendWindowMenuEntry(std::string_view text, int command) = 0;  // after a separator
  virtual void SetIcons() = 0;
  // The log's font: that face, normal weight, its lines (ascent and descent) cellHeight pixels.
  virtual void SetLogFont(std::string_view face, int cellHeight) = 0;

  // Runs the About box modally.
  virtual void RunAboutBox() = 0;
};

}  // namespace korvel

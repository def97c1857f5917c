#pragma once

#include <span>

namespace korvel {

// A place on a dialog in dialog units, which scale with the dialog's font (see DialogUnits).
struct UnitRect {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
};

enum class ControlKind {
  kDefaultPushButton,  // pressed by Enter
  kPushButton,
  kListBox,        // the log list
  kDropDownCombo,  // editable, unsorted
  kRightLabel,     // static text, right-aligned
  kLeftLabel,      // static text, left-aligned
  kEdit,
  kReadOnlyEdit,
  kGroupBox,
  kIcon,  // the application icon
};

// Static texts, group boxes and icons carry no id of their own.
constexpr int kNoControlId = -1;

struct ControlTemplate {
  int id;
  ControlKind kind;
  const char* text;
  UnitRect place;
};

// A dialog as its resource describes it: caption, size in dialog units and the controls in
// template order, which is also the tab order.
struct DialogTemplate {
  const char* caption;
  int width;
  int height;
  std::span<const ControlTemplate> controls;
};

}  // namespace korvel

namespace korvel {

// The program's two dialogs: the main dialog and the About box.
const DialogTemplate& MainDialogTemplate();
const DialogTemplate& AboutBoxTemplate();

}  // namespace korvel

#pragma once

#include <windows.h>

#include <vector>

#include "app/ResizeLayout.h"

namespace korvel {

// The main dialog's controls as its template placed them, kept so that the dialog can grow: the
// frame's smallest size is the template's, and every size lays the controls out again from
// those places by GrownLayout, the rule the Qt view follows too.
class GrowingLayout {
 public:
  // Reads the places once the dialog is made, at the template's size; growing is the log.
  void Capture(HWND dialog, HWND growing);

  // WM_GETMINMAXINFO: the frame cannot be made smaller than the template.
  void LimitTracking(MINMAXINFO& limits) const;

  // WM_SIZE with the new client size.
  void Apply(int clientWidth, int clientHeight) const;

 private:
  struct Place {
    HWND control;
    LayoutRect rect;
  };
  std::vector<Place> places_;
  size_t growing_ = 0;
  LayoutSize templateClient_;
  SIZE templateWindow_{};
};

}  // namespace korvel

#pragma once

#include <windows.h>

#include "app/KorvelApp.h"

namespace korvel {

// Start-up's side of the Win32 toolkit: the owner-less start-up message and the modal run.
class Win32DialogHost : public DialogHost {
 public:
  Win32DialogHost(HINSTANCE instance, bool mayChangeRoutes)
      : instance_(instance), mayChangeRoutes_(mayChangeRoutes) {}

  void ShowStartupMessage(std::string_view text) override;
  void RunModal(CKorvelDlg& dialog) override;

  // A dialog that never appeared is not a clean run: the process says so in its exit code.
  bool DialogFailed() const { return dialogFailed_; }

 private:
  HINSTANCE instance_;
  bool mayChangeRoutes_;
  bool dialogFailed_ = false;
};

}  // namespace korvel

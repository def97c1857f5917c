#pragma once

#include "app/KorvelApp.h"

namespace korvel {

// Start-up's toolkit side with Qt: the start-up message box, and the main dialog's window run
// modally for the dialog logic.
class QtDialogHost : public DialogHost {
 public:
  void ShowStartupMessage(std::string_view text) override;
  void RunModal(CKorvelDlg& dialog) override;
};

}  // namespace korvel

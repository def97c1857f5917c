#pragma once

#include "app/KorvelApp.h"

namespace korvel {

class RouteChangeGate;

// Start-up's toolkit side with Qt: the start-up message box, and the main dialog's window run
// modally for the dialog logic; its route changes pass the gate, when there is one.
class QtDialogHost : public DialogHost {
 public:
  explicit QtDialogHost(RouteChangeGate* gate = nullptr) : gate_(gate) {}

  void ShowStartupMessage(std::string_view text) override;
  void RunModal(CKorvelDlg& dialog) override;

 private:
  RouteChangeGate* gate_;
};

}  // namespace korvel

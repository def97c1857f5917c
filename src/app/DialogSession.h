#pragma once

#include "app/DialogView.h"

namespace korvel {

class CKorvelDlg;

// One run of the main dialog in a window. Opening it shows the dialog's logic the window and
// initialises it (OnInitDialog); ending it takes the window away again. Open it once the window
// exists and end it before the window goes: the logic then never reaches a window that is gone,
// and what the dialog does in its own teardown (deleting the handler's routes) comes after the
// window, wherever the dialog is run.
class DialogSession {
 public:
  DialogSession(CKorvelDlg& dialog, DialogView& window);
  DialogSession(const DialogSession&) = delete;
  DialogSession& operator=(const DialogSession&) = delete;
  ~DialogSession();

 private:
  CKorvelDlg& dialog_;
};

}  // namespace korvel

/*
 * Attaches the window before OnInitDialog, which already writes the edits and caption through it.
 */
#include "app/DialogSession.h"

#include "app/KorvelDlg.h"

namespace korvel {

DialogSession::DialogSession(CKorvelDlg& dialog, DialogView& window) : dialog_(dialog) {
  dialog_.AttachView(window);
  dialog_.OnInitDialog();
}

DialogSession::~DialogSession() {
  dialog_.DetachView();
}

}  // namespace korvel

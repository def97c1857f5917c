/*
 * Shows start-up messages in a box without a parent and runs the dialog's window modally.
 */
#include "ui/qt/QtDialogHost.h"

#include <QString>

#include "app/DialogSession.h"
#include "app/KorvelDlg.h"
#include "ui/qt/KorvelDialog.h"
#include "ui/qt/WarningMessage.h"

namespace korvel {

void QtDialogHost::ShowStartupMessage(std::string_view text) {
  ShowWarningMessage(nullptr, QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
}

void QtDialogHost::RunModal(CKorvelDlg& dialog) {
  KorvelDialog window(dialog, gate_);
  // Declared after the window it is given, so it is destroyed first, once exec() has returned.
  DialogSession session(dialog, window);
  window.exec();
}

}  // namespace korvel

#include "ui/qt/QtDialogHost.h"

#include <QString>

#include "app/KorvelDlg.h"
#include "ui/qt/KorvelDialog.h"
#include "ui/qt/WarningMessage.h"

namespace korvel {

void QtDialogHost::ShowStartupMessage(std::string_view text) {
  ShowWarningMessage(nullptr, QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
}

// The logic sees the window from its initialisation until the window has closed; whatever it
// does after that (its teardown) reaches no window.
void QtDialogHost::RunModal(CKorvelDlg& dialog) {
  KorvelDialog window(dialog);
  dialog.AttachView(&window);
  dialog.OnInitDialog();
  window.exec();
  dialog.AttachView(nullptr);
}

}  // namespace korvel

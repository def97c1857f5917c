#include "ui/win32/Win32DialogHost.h"

#include "ui/win32/WarningMessage.h"
#include "ui/win32/Win32DialogView.h"

namespace korvel {

void Win32DialogHost::ShowStartupMessage(std::string_view text) {
  ShowWarningMessage(nullptr, text);
}

// The view holds the dialog's session while its window exists, so the dialog's teardown (the
// handler's routes) reaches no window.
void Win32DialogHost::RunModal(CKorvelDlg& dialog) {
  Win32DialogView view(dialog, instance_, mayChangeRoutes_);
  dialogFailed_ = !view.RunModal();
}

}  // namespace korvel

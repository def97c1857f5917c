#include "ui/win32/Win32DialogHost.h"

#include "app/KorvelDlg.h"
#include "ui/win32/WarningMessage.h"
#include "ui/win32/Win32DialogView.h"

namespace korvel {

void Win32DialogHost::ShowStartupMessage(std::string_view text) {
  ShowWarningMessage(nullptr, text);
}

// The logic sees the window from its initialisation until the window is gone; its teardown
// (the handler's routes) reaches no window.
void Win32DialogHost::RunModal(CKorvelDlg& dialog) {
  Win32DialogView view(dialog, instance_, mayChangeRoutes_);
  view.RunModal();
  dialog.AttachView(nullptr);
}

}  // namespace korvel

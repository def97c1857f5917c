#include "app/KorvelDlg.h"

namespace korvel {

// Filled in with the version caption and the About box.
void CKorvelDlg::SetVersionCaption() {}

void CKorvelDlg::AppendAboutMenuEntry() {}

void CKorvelDlg::OnSysCommand(int) {}

}  // namespace korvel

#include "app/KorvelDlg.h"

namespace korvel {

// Filled in with the source-address selection.
void CKorvelDlg::FillSrcIpBox() {}

void CKorvelDlg::OnSrcIpSelChange() {}

}  // namespace korvel

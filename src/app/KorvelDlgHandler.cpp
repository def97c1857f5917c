#include "app/KorvelDlg.h"

namespace korvel {

// Filled in with the route handler.
void CKorvelDlg::OnHandlerAdd() {}

void CKorvelDlg::OnHandlerRemove() {}

void CKorvelDlg::OnHandlerList() {}

}  // namespace korvel

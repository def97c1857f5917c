#include "app/KorvelDlg.h"

namespace korvel {

// Filled in with the class-A route commands.
void CKorvelDlg::OnRouteAdd() {}

void CKorvelDlg::OnRouteRemove() {}

}  // namespace korvel

#include "app/KorvelDlg.h"
#include "app/MakerWebAddress.h"
#include "app/ProductVersion.h"
#include "app/Strings.h"

namespace korvel {

namespace {

// The platform keeps the low four bits of a window-menu command for itself.
constexpr int kSysCommandMask = 0xFFF0;

}  // namespace

void CKorvelDlg::SetVersionCaption() {
  std::string caption = m_view->GetCaption();
  caption.append(" - Vn: ")
      .append(GetProductVersion(m_programImage))
      .append("  (")
      .append(MakerWebAddress())
      .append(")");
  m_view->SetCaption(caption);
}

// Without its text there is no entry, and so no way to open the About box.
void CKorvelDlg::AppendAboutMenuEntry() {
  std::string_view text = LoadStringResource(kIdsAboutBox);
  if (!text.empty()) {
    m_view->AppendWindowMenuEntry(text, kIdmAboutBox);
  }
}

// Only the About command belongs to the dialog; the view hands every other one to the platform.
// A new About box is made for each use.
void CKorvelDlg::OnSysCommand(int command) {
  if ((command & kSysCommandMask) == kIdmAboutBox) {
    m_view->RunAboutBox();
  }
}

}  // namespace korvel

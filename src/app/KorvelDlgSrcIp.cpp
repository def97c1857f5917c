#include "app/KorvelDlg.h"

namespace korvel {

// The box lists the list's records in order, each item carrying its record's position, so item i
// stands for record i. Filled once: later rebuilds of the list do not refresh it.
void CKorvelDlg::FillSrcIpBox() {
  DialogView& view = *m_view;
  view.ResetSrcIp();
  if (m_adapterList.BuildAdapterList() != 1) {
    return;
  }
  for (size_t position = 0; position < m_adapterList.records.size(); ++position) {
    int item = view.AddSrcIpItem(m_adapterList.records[position].ipAddress);
    view.SetSrcIpItemData(item, static_cast<intptr_t>(position));
  }
  view.SetSrcIpCurSel(0);
  if (const TAdapterData_Tag* record = m_adapterList.RecordAt(view.GetSrcIpItemData(0))) {
    m_strGate = record->gateway;
  }
}

// The fields are read first, whatever that gives: after a failed read, the rewrite at the end
// brings back the last valid values of the failing edit and of those after it.
void CKorvelDlg::OnSrcIpSelChange() {
  UpdateData(true);
  int selection = m_view->GetSrcIpCurSel();
  if (selection < 0) {
    return;
  }
  // An item whose data is no position of the list cannot come from FillSrcIpBox; leave
  // everything as it stands.
  const TAdapterData_Tag* record = m_adapterList.RecordAt(m_view->GetSrcIpItemData(selection));
  if (record == nullptr) {
    return;
  }
  m_strGate = record->gateway;
  UpdateData(false);
}

}  // namespace korvel

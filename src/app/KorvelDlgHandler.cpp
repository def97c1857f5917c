/*
 * Runs the dialog's route handler commands and its end-of-session cleanup against
 * m_RouteHandlerTable. Adding and removing first call ReadFieldsForRouteChange and stop without a
 * log line when it returns false; otherwise each logs one line that tells success or failure.
 * Listing reads only the table, so it does not depend on what the edits hold.
 */
#include <string>
#include <utility>

#include "app/KorvelDlg.h"
#include "routing/Ipv4Text.h"

namespace korvel {

namespace {

std::string HandlerEntryLine(size_t position, const TRouteEntry_Tag& entry) {
  std::string line = "Table[" + std::to_string(position) + "] Add:";
  line += entry.added ? "T" : "F";
  line += " CAI:" + std::to_string(entry.cai);
  line += " Dest:";
  AppendDotted(line, entry.destAddress);
  line += " Gate:";
  AppendDotted(line, entry.gatewayAddress);
  return line;
}

}  // namespace

void CKorvelDlg::OnHandlerAdd() {
  if (!ReadFieldsForRouteChange()) {
    return;
  }
  // The selected address names the adapter among those that share the gateway.
  const int selection = m_view->GetSrcIpCurSel();
  // With nothing selected the table gets a null record and has to choose the adapter by the
  // gateway text alone.
  const TAdapterData_Tag* selected =
      selection < 0 ? nullptr : m_adapterList.RecordAt(m_view->GetSrcIpItemData(selection));
  bool created = m_RouteHandlerTable.Add(m_nCAI, m_strGate, selected);
  std::string line = created ? "SUCCEED Handler Add CAI:" : "* FAIL Handler Add CAI:";
  line += std::to_string(m_nCAI) + "  Gate: " + m_strGate;
  AppendLine(line);
}

void CKorvelDlg::OnHandlerRemove() {
  if (!ReadFieldsForRouteChange()) {
    return;
  }
  // False covers three outcomes alike: no entry for this CAI, an entry whose route was never made,
  // and a deletion that failed. In the last two the entry is gone all the same.
  bool deleted = m_RouteHandlerTable.Remove(m_nCAI);
  std::string line = deleted ? "SUCCEED Handler Delete CAI:" : "* FAIL Handler Delete CAI:";
  line += std::to_string(m_nCAI);
  AppendLine(line);
}

void CKorvelDlg::OnHandlerList() {
  const size_t count = m_RouteHandlerTable.size();
  LogLines lines;
  lines.Append("--- List Route Handler Tables (" + std::to_string(count) + ") ---");
  for (size_t i = 0; i < count; ++i) {
    lines.Append(HandlerEntryLine(i, m_RouteHandlerTable[i]));
  }
  AppendLines(std::move(lines));
}

void CKorvelDlg::OnEndSession() {
  m_RouteHandlerTable.RemoveAll();
}

}  // namespace korvel

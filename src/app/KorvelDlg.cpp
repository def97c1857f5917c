#include "app/KorvelDlg.h"

#include <string>
#include <utility>

#include "app/NumberText.h"
#include "routing/RouteListing.h"

namespace korvel {

namespace {

constexpr std::string_view kByteFieldMessage = "Please enter an integer between 0 and 255.";
constexpr std::string_view kIntFieldMessage = "Please enter an integer.";

}  // namespace

CKorvelDlg::CKorvelDlg(AdapterList& adapters, ProgramImage* programImage,
                       TemporaryRouteWatcher* temporaryRoutes)
    : m_adapterList(adapters),
      m_programImage(programImage),
      m_RouteHandlerTable(adapters, temporaryRoutes) {}

// The handler's routes go when m_RouteHandlerTable is destroyed, after the window is gone.
CKorvelDlg::~CKorvelDlg() = default;

bool CKorvelDlg::OnInitDialog() {
  UpdateData(false);
  SetVersionCaption();
  AppendAboutMenuEntry();
  m_view->SetIcons();
  m_view->SetLogFont("Courier", 14);
  FillSrcIpBox();
  m_nCAI = 12;
  UpdateData(false);
  return true;
}

bool CKorvelDlg::UpdateData(bool saveAndValidate) {
  bool ok = true;
  DoDataExchange(saveAndValidate, ok);
  return ok;
}

// Towards the edits every field is written; from them the fields are read in order and the
// first one that fails ends the exchange, leaving it and those after it as they were.
void CKorvelDlg::DoDataExchange(bool saveAndValidate, bool& ok) {
  DialogView& view = *m_view;
  if (!saveAndValidate) {
    view.SetEditText(kIdGate, m_strGate);
    view.SetEditText(kIdCai, std::to_string(m_nCAI));
    view.SetEditText(kIdMetric, std::to_string(m_nMetric));
    return;
  }
  m_strGate = view.GetEditText(kIdGate);

  std::optional<uint8_t> cai = ReadByteField(view.GetEditText(kIdCai));
  if (!cai) {
    view.ShowMessage(kByteFieldMessage);
    view.FocusAndSelectAll(kIdCai);
    ok = false;
    return;
  }
  m_nCAI = *cai;

  std::optional<int32_t> metric = ReadIntField(view.GetEditText(kIdMetric));
  if (!metric) {
    view.ShowMessage(kIntFieldMessage);
    view.FocusAndSelectAll(kIdMetric);
    ok = false;
    return;
  }
  m_nMetric = *metric;
}

// A handler that changes routes runs with the fields as they stand, also when one was refused;
// but when the window ended while the refusal's box was open, the change is not started.
bool CKorvelDlg::ReadFieldsForRouteChange() {
  UpdateData(true);
  return !m_view->Ended();
}

bool CKorvelDlg::OnOK() {
  return UpdateData(true);
}

void CKorvelDlg::OnLogClear() {
  m_view->ClearLog();
}

void CKorvelDlg::OnRouteList() {
  AppendLines(ListForwardTable(m_adapterList.platform()));
}

void CKorvelDlg::AppendLine(std::string_view line) {
  LogLines lines;
  lines.Append(line);
  AppendLines(std::move(lines));
}

void CKorvelDlg::AppendLines(LogLines&& lines) {
  m_view->AppendLog(std::move(lines));
}

}  // namespace korvel

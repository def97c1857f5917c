#include <string>

#include "app/KorvelDlg.h"
#include "routing/ClassARoutes.h"

namespace korvel {

namespace {

constexpr std::string_view kClassAMask = "255.0.0.0";

// "%d.0.0.0": the class-A network whose first byte is cai.
std::string ClassADestinationText(uint8_t cai) {
  return std::to_string(cai) + ".0.0.0";
}

std::string AddRouteLine(bool created, const std::string& dest, const std::string& gate,
                         const std::string& address, int32_t metric) {
  std::string line = created ? "SUCCESS Adding- Dest:" : "* FAILS Adding- Dest:";
  line += dest;
  line += " Mask:";
  line += kClassAMask;
  line += " Gate:";
  line += gate;
  line += " IP:";
  line += address;
  line += " Metric:";
  line += std::to_string(metric);
  return line;
}

}  // namespace

void CKorvelDlg::OnRouteAdd() {
  if (!ReadFieldsForRouteChange()) {
    return;
  }
  int selection = m_view->GetSrcIpCurSel();
  if (selection < 0) {
    AppendLine("* * INVALID ComboBox selection");
    return;
  }
  // An item that names no record cannot come from FillSrcIpBox; end without a line.
  const TAdapterData_Tag* selected = m_adapterList.RecordAt(m_view->GetSrcIpItemData(selection));
  if (selected == nullptr) {
    return;
  }
  const TAdapterData_Tag record = *selected;

  const std::string dest = ClassADestinationText(m_nCAI);
  const std::string gate = record.gateway;
  int32_t metric = m_nMetric;
  bool created =
      AddClassARoute(m_adapterList, dest, std::string(kClassAMask), gate, metric, &record);

  // The failure line shows the Metric field, even when the attempt used the interface's metric.
  AppendLine(AddRouteLine(created, dest, gate, record.ipAddress, created ? metric : m_nMetric));
}

void CKorvelDlg::OnRouteRemove() {
  if (!ReadFieldsForRouteChange()) {
    return;
  }
  const std::string dest = ClassADestinationText(m_nCAI);
  bool deleted = RemoveClassARoute(m_adapterList.platform(), dest);
  AppendLine((deleted ? "SUCCESS Deleting - Dest:" : "* FAILS Deleting- Dest:") + dest);
}

}  // namespace korvel

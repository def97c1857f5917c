#pragma once

// The main dialog's control ids: the one definition. The resource compiler reads the macros
// (through ui/win32/resource.h) for the dialog's template in ui/win32/korvel.rc, from which the Qt
// view's template is generated too; C++ code names them by the enum below.
#define IDC_LOGVIEW 1000
#define IDC_SRCIP 1001
#define IDC_GATE 1002
#define IDC_CAI 1003
#define IDC_ROUTE_ADD 1004
#define IDC_ROUTE_REMOVE 1005
#define IDC_ROUTE_LIST 1006
#define IDC_METRIC 1007
#define IDC_LOG_CLEAR 1008
#define IDC_HANDLER_ADD 1009
#define IDC_HANDLER_REMOVE 1010
#define IDC_HANDLER_LIST 1011

#ifndef RC_INVOKED

namespace korvel {

// The main dialog's controls, by the ids of its template. The order is the tab order. OK and
// Cancel have the ids every dialog system gives them (IDOK, IDCANCEL).
enum ControlId : int {
  kIdOk = 1,
  kIdCancel = 2,
  kIdLogView = IDC_LOGVIEW,
  kIdSrcIp = IDC_SRCIP,
  kIdGate = IDC_GATE,
  kIdCai = IDC_CAI,
  kIdRouteAdd = IDC_ROUTE_ADD,
  kIdRouteRemove = IDC_ROUTE_REMOVE,
  kIdRouteList = IDC_ROUTE_LIST,
  kIdMetric = IDC_METRIC,
  kIdLogClear = IDC_LOG_CLEAR,
  kIdHandlerAdd = IDC_HANDLER_ADD,
  kIdHandlerRemove = IDC_HANDLER_REMOVE,
  kIdHandlerList = IDC_HANDLER_LIST,
};

// The window menu's About command.
constexpr int kIdmAboutBox = 0x0010;

}  // namespace korvel

#endif  // RC_INVOKED

#pragma once

namespace korvel {

// The main dialog's controls, by the ids of its template. The order is the tab order.
enum ControlId : int {
  kIdOk = 1,
  kIdCancel = 2,
  kIdLogView = 1000,
  kIdSrcIp = 1001,
  kIdGate = 1002,
  kIdCai = 1003,
  kIdRouteAdd = 1004,
  kIdRouteRemove = 1005,
  kIdRouteList = 1006,
  kIdMetric = 1007,
  kIdLogClear = 1008,
  kIdHandlerAdd = 1009,
  kIdHandlerRemove = 1010,
  kIdHandlerList = 1011,
};

// The window menu's About command.
constexpr int kIdmAboutBox = 0x0010;

}  // namespace korvel

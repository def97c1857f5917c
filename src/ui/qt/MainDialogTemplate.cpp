#include "app/ControlIds.h"
#include "ui/qt/DialogTemplate.h"

namespace korvel {

namespace {

// The log fills the left part; the right column holds the two button groups, with Clear and OK
// at the bottom. Margins are 7 units, as the desktop's dialog guidelines have them; a label
// shares its field's row and height, so their texts line up whatever the font.
//
// Right column: x 446..563. Labels end at 475, fields run from 479 to 557.
constexpr ControlTemplate kControls[] = {
    {kIdOk, ControlKind::kDefaultPushButton, "OK", {513, 250, 50, 14}},
    {kIdLogView, ControlKind::kListBox, "", {7, 7, 432, 257}},
    {kIdSrcIp, ControlKind::kDropDownCombo, "", {479, 20, 78, 14}},
    {kNoControlId, ControlKind::kRightLabel, "Src Ip", {451, 20, 24, 14}},
    {kNoControlId, ControlKind::kRightLabel, "Gate", {451, 38, 24, 14}},
    {kIdGate, ControlKind::kReadOnlyEdit, "", {479, 38, 78, 14}},
    {kNoControlId, ControlKind::kRightLabel, "CAI", {451, 56, 24, 14}},
    {kIdCai, ControlKind::kEdit, "", {479, 56, 22, 14}},
    {kIdRouteAdd, ControlKind::kPushButton, "Add Route", {479, 78, 78, 14}},
    {kIdRouteRemove, ControlKind::kPushButton, "Remove", {479, 96, 78, 14}},
    {kIdRouteList, ControlKind::kPushButton, "List", {479, 114, 78, 14}},
    {kNoControlId, ControlKind::kGroupBox, "Route Manipulation", {446, 7, 117, 128}},
    {kNoControlId, ControlKind::kRightLabel, "Metric", {505, 56, 26, 14}},
    {kIdMetric, ControlKind::kEdit, "", {535, 56, 22, 14}},
    {kIdLogClear, ControlKind::kPushButton, "Clear", {459, 250, 50, 14}},
    {kIdHandlerAdd, ControlKind::kPushButton, "Add Route", {479, 155, 78, 14}},
    {kIdHandlerRemove, ControlKind::kPushButton, "Remove", {479, 173, 78, 14}},
    {kIdHandlerList, ControlKind::kPushButton, "List", {479, 191, 78, 14}},
    {kNoControlId, ControlKind::kGroupBox, "Use Route Handler", {446, 142, 117, 70}},
};

constexpr DialogTemplate kMainDialog = {"Korvel", 570, 271, kControls};

}  // namespace

const DialogTemplate& MainDialogTemplate() {
  return kMainDialog;
}

}  // namespace korvel

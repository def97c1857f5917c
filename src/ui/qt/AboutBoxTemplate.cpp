#include "app/ControlIds.h"
#include "ui/qt/DialogTemplate.h"

namespace korvel {

namespace {

// The version in the first line is fixed text: the caption carries the build's own version.
constexpr ControlTemplate kControls[] = {
    {kNoControlId, ControlKind::kIcon, "", {11, 12, 21, 20}},
    {kNoControlId, ControlKind::kLeftLabel, "Korvel Version 1.0", {42, 12, 130, 10}},
    {kNoControlId, ControlKind::kLeftLabel, "An IPv4 routing table tool", {42, 26, 130, 10}},
    {kIdOk, ControlKind::kDefaultPushButton, "OK", {178, 7, 50, 14}},
};

constexpr DialogTemplate kAboutBox = {"About Korvel", 235, 55, kControls};

}  // namespace

const DialogTemplate& AboutBoxTemplate() {
  return kAboutBox;
}

}  // namespace korvel

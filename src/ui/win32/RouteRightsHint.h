#pragma once

#include <windows.h>

namespace korvel {

// What the four route-changing buttons say when hovered in a process whose token is not
// elevated. Every change is still tried and logs its ordinary failure line.
extern const wchar_t kRouteRightsToolTip[];

// Gives "Add Route" and "Remove" of both groups that tooltip.
void ExplainMissingRouteRights(HWND mainDialog, HINSTANCE instance);

}  // namespace korvel

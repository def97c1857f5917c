#pragma once

#include <windows.h>

namespace korvel {

// The About box, dialog template 100, modal to owner. OK, Enter, Escape and close end it.
void RunAboutDialog(HINSTANCE instance, HWND owner);

}  // namespace korvel

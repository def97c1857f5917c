#pragma once

#include <windows.h>

#include <string>
#include <string_view>

namespace korvel {

// The program's file name without its extension: the title of its message boxes.
std::wstring ApplicationName();

// A modal box with one OK button and the exclamation icon, titled with the application's name.
// owner may be nullptr (the start-up message comes before any window).
void ShowWarningMessage(HWND owner, std::string_view text);

}  // namespace korvel

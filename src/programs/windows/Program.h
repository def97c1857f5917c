#pragma once

#include <windows.h>

#include "platform/IpHelper.h"

namespace korvel {

// The Windows program over the given routing services: its route watcher first (the program
// watcherFileName beside this one), then the dialog. Answers the process's exit code.
int RunKorvel(HINSTANCE instance, IpHelper& platform, const wchar_t* watcherFileName);

}  // namespace korvel

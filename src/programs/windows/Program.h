#pragma once

#include <windows.h>

#include "platform/IpHelper.h"

namespace korvel {

// The Windows program over the given routing services: the route watcher when started as one,
// else the watcher first and then the dialog. Answers the process's exit code.
int RunKorvel(HINSTANCE instance, IpHelper& platform);

}  // namespace korvel

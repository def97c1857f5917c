#pragma once

#include <optional>

#include "platform/IpHelper.h"
#include "programs/windows/WatcherCommandLine.h"

namespace korvel {

// The handles of this process's command line when it was started as the route watcher.
std::optional<WatcherHandles> WatcherHandlesOfThisProcess();

// The watcher's whole life (see RouteWatcher): records what it hears until the pipe breaks; then,
// unless the program said goodbye, waits for the program's process to end and deletes what is
// still recorded, exactly as recorded. Handles that are not an inherited pipe and another
// process (a watcher's command line typed by hand) end it at once, having done nothing.
void RunRouteWatcher(IpHelper& platform, const WatcherHandles& handles);

}  // namespace korvel

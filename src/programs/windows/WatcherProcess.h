#pragma once

#include <optional>

#include "handler/TemporaryRoutes.h"
#include "platform/IpHelper.h"
#include "programs/windows/WatcherCommandLine.h"

namespace korvel {

// The handles of this process's command line when it was started as the route watcher.
std::optional<WatcherHandles> WatcherHandlesOfThisProcess();

// The watcher program's whole run (korvel-watcher.exe): the launching step when started with
// kLaunchFlag (it starts the watcher with the same inherited handles and ends with the watcher's
// process id as its exit code, 0 when it could not), the watcher with kWatcherFlag, and nothing
// for any other command line. Answers the exit code.
int RunWatcherProgram(IpHelper& platform);

// Is the route of the route handler's own kind: N.0.0.0/255.0.0.0, protocol 3, the handler's
// metric, through a gateway (type 4) or on-link (type 3 without a next hop)? A watcher deletes
// no other, whatever it is told.
bool IsHandlersKindOfRoute(const ForwardRow& route);

// Deletes each recorded route of the handler's kind that the table still lists exactly as made.
void DeleteHandlersRecordedRoutes(IpHelper& platform, const TemporaryRouteRecord& record);

// The watcher's whole life (see RouteWatcher): records what it hears until the pipe breaks; then,
// unless the program said goodbye, waits for the program's process to end and deletes what is
// still recorded, exactly as recorded. Handles that are not an inherited pipe and another
// process (a watcher's command line typed by hand) end it at once, having done nothing.
void RunRouteWatcher(IpHelper& platform, const WatcherHandles& handles);

}  // namespace korvel

#pragma once

#include <windows.h>

namespace korvel {

// What the route handler's "Add Route" says when hovered while no watcher process answers for
// its routes: an end by force (taskkill /f, "End task") would then leave them behind.
extern const wchar_t kRoutesUnwatchedToolTip[];

// From any thread: the handler's routes are no longer watched. The main dialog, once open (or
// as it opens), gives its handler's "Add Route" that tooltip.
void MarkRoutesUnwatched();

// The main dialog's side: publishes its window while it is open (nullptr when it goes), and
// shows the tooltip at once when the routes are already unwatched.
void PublishMainDialog(HWND mainDialog, HINSTANCE instance);

// The message MarkRoutesUnwatched posts to the main dialog.
constexpr UINT kRoutesUnwatchedMessage = WM_APP + 26;

// Gives the handler's "Add Route" and "Remove" the tooltip (the main dialog's thread only).
void ExplainUnwatchedRoutes(HWND mainDialog, HINSTANCE instance);

}  // namespace korvel

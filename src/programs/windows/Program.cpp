#include "programs/windows/Program.h"

#include <commctrl.h>

#include "app/KorvelApp.h"
#include "platform/RouteChangeRight.h"
#include "platform/windows/WindowsProgramImage.h"
#include "programs/windows/ProcessStart.h"
#include "programs/windows/RouteWatcher.h"
#include "ui/win32/RouteWatchHint.h"
#include "ui/win32/Win32DialogHost.h"

namespace korvel {

// The watcher is started before anything else of the program, and outlives the application
// object: the dialog's teardown deletes and forgets the routes before the watcher's goodbye.
// The handler is given the watcher even when none could be started: it tries again at each note.
int RunKorvel(HINSTANCE instance, IpHelper& platform, const wchar_t* watcherFileName) {
  RouteWatcher watcher(PathBesideThisProgram(watcherFileName), MarkRoutesUnwatched);

  INITCOMMONCONTROLSEX controls{};
  controls.dwSize = sizeof controls;
  controls.dwICC = ICC_WIN95_CLASSES;
  InitCommonControlsEx(&controls);

  WindowsProgramImage programImage;
  Win32DialogHost host(instance, ProcessMayChangeRoutes());
  CKorvelApp app(platform, host, &programImage, &watcher);
  app.InitInstance();
  return host.DialogFailed() ? 1 : 0;
}

}  // namespace korvel

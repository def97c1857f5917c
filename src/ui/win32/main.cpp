/*
 * Registers the common control classes, which must exist before windows use them, then runs the
 * application and exits with 1 if its dialog failed.
 */
#include <windows.h>

#include <commctrl.h>

#include "app/KorvelApp.h"
#include "platform/RouteChangeRight.h"
#include "platform/windows/WindowsIpHelper.h"
#include "platform/windows/WindowsProgramImage.h"
#include "ui/win32/Win32DialogHost.h"

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
  INITCOMMONCONTROLSEX controls{};
  controls.dwSize = sizeof controls;
  controls.dwICC = ICC_WIN95_CLASSES;
  InitCommonControlsEx(&controls);

  // These objects are handed to app, so they are declared before it and destroyed after it.
  korvel::WindowsIpHelper platform;
  korvel::WindowsProgramImage programImage;
  korvel::Win32DialogHost host(instance, korvel::ProcessMayChangeRoutes());
  korvel::CKorvelApp app(platform, host, &programImage);
  app.InitInstance();
  return host.DialogFailed() ? 1 : 0;
}

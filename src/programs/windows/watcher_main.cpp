// korvel-watcher.exe: the route watcher, a program of its own so that ending korvel.exe by its
// image name does not end it too.
#include <windows.h>

#include "platform/windows/WindowsIpHelper.h"
#include "programs/windows/WatcherProcess.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  korvel::WindowsIpHelper platform;
  return korvel::RunWatcherProgram(platform);
}

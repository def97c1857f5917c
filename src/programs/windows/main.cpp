/*
 * Hands RunKorvel the Windows implementation of IpHelper and the watcher program's file name.
 */
#include <windows.h>

#include "platform/windows/WindowsIpHelper.h"
#include "programs/windows/Program.h"

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
  korvel::WindowsIpHelper platform;
  return korvel::RunKorvel(instance, platform, L"korvel-watcher.exe");
}

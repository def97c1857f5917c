// korvel.exe's own composition over the Windows-rules stand-in instead of the system's calls:
// the same dialog, the same route watcher (korvel-standin-watcher.exe, this file built with
// KORVEL_STANDIN_WATCHER), on a machine of three interfaces whose routing table lives in a file
// both processes share.
//   KORVEL_STANDIN_STATE  the table's file (Windows path); empty or unset: in memory only
//   KORVEL_STANDIN_TRACE  where every delete call is traced, one line each
//   KORVEL_STANDIN_ROUTES other makers' routes to start with, in memory only (for long logs)
#include "WindowsRulesStandIn.h"

#include <cstdlib>
#include <string>

#include "platform/windows/WindowsIpHelper.h"
#include "programs/windows/Program.h"
#include "programs/windows/WatcherProcess.h"

namespace {

std::wstring Environment(const wchar_t* name) {
  const wchar_t* value = _wgetenv(name);
  return value == nullptr ? std::wstring() : std::wstring(value);
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
  using korvel::test::StandInInterface;
  korvel::test::WindowsRulesStandIn windows;
  windows.AddInterface({11, "192.168.1.10", "255.255.255.0", "192.168.1.1", 25, "wired"});
  windows.AddInterface({12, "10.20.0.5", "255.255.0.0", "0.0.0.0", 25, "link"});
  windows.AddInterface({13, "172.16.0.9", "255.255.0.0", "172.16.0.1", 50, "metered"});
  const std::wstring state = Environment(L"KORVEL_STANDIN_STATE");
  if (!state.empty()) {
#ifdef KORVEL_STANDIN_WATCHER
    const char* role = "watcher";
#else
    const char* role = "korvel";
#endif
    windows.KeepIn(state, Environment(L"KORVEL_STANDIN_TRACE"), role);
  } else if (const std::wstring routes = Environment(L"KORVEL_STANDIN_ROUTES"); !routes.empty()) {
    windows.FillWithRoutes(std::wcstoul(routes.c_str(), nullptr, 10));
  }
  korvel::WindowsIpHelper platform(korvel::test::WindowsRulesStandIn::Api());
#ifdef KORVEL_STANDIN_WATCHER
  (void)instance;
  return korvel::RunWatcherProgram(platform);
#else
  return korvel::RunKorvel(instance, platform, L"korvel-standin-watcher.exe");
#endif
}

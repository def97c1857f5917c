#include <windows.h>

#include "platform/RouteChangeRight.h"

namespace korvel {

// Changing the forwarding table takes an elevated token (an administrator's, with UAC's
// consent). A token that cannot be asked counts as not elevated.
bool ProcessMayChangeRoutes() {
  HANDLE token = nullptr;
  if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) {
    return false;
  }
  TOKEN_ELEVATION elevation{};
  DWORD size = 0;
  const bool asked =
      GetTokenInformation(token, TokenElevation, &elevation, sizeof elevation, &size) != 0;
  CloseHandle(token);
  return asked && elevation.TokenIsElevated != 0;
}

}  // namespace korvel

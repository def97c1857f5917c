// korvel-route-helper: the one part of Korvel that runs as root when the dialog runs as a user.
// The dialog starts it through pkexec the first time a route change needs the right, and talks to
// it over its standard input and output alone (see RouteHelperProtocol.h). Once its kernel socket
// is open it gives up every right but changing routes (HelperPrivileges.h). It carries out the
// requests that pass its checks (HelperPolicy.h) through the Linux platform layer, and when its
// input closes without the dialog's goodbye (the dialog was killed, crashed or lost its display) it
// deletes the route handler's routes that are still exactly as it made them, then ends.
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <span>

#include "platform/linux/LinuxError.h"
#include "platform/linux/LinuxIpHelper.h"
#include "programs/linux/HelperPrivileges.h"
#include "programs/linux/RecordPipe.h"
#include "programs/linux/RouteHelperProtocol.h"
#include "programs/linux/RouteHelperSession.h"

namespace {

using korvel::route_helper::Answer;
using korvel::route_helper::AnswerKind;

bool WriteAnswer(int fd, const Answer& answer) {
  return korvel::route_helper::WriteWhole(fd, korvel::route_helper::EncodeAnswer(answer));
}

// The helper lives exactly as long as the dialog's pipe: a logout's hang-up or a terminal's
// Ctrl+C, which reach the dialog's whole session, must not end it before the dialog's own
// teardown has deleted its routes through it. A session of its own keeps the terminal's signals
// away; the others are ignored. A closed pipe shows as a failed write, not as a signal.
void OutliveTheSessionsSignals() {
  setsid();
  for (int signalNumber : {SIGHUP, SIGINT, SIGQUIT, SIGTERM, SIGPIPE}) {
    signal(signalNumber, SIG_IGN);
  }
}

}  // namespace

int main() {
  OutliveTheSessionsSignals();

  korvel::linux_platform::LinuxIpHelper platform;
  korvel::Status startup = platform.SocketStartup();
  if (startup == korvel::kStatusOk) {
    startup =
        korvel::linux_platform::StatusOf(korvel::route_helper::KeepOnlyTheRightToChangeRoutes());
  }
  if (!WriteAnswer(STDOUT_FILENO, {AnswerKind::kReady, startup}) || startup != korvel::kStatusOk) {
    return 1;
  }

  korvel::route_helper::RouteHelperSession session(platform);
  korvel::route_helper::RequestRecord record;
  while (korvel::route_helper::ReadWhole(STDIN_FILENO, record)) {
    const std::optional<korvel::Status> status = session.Serve(record);
    if (!status || !WriteAnswer(STDOUT_FILENO, {AnswerKind::kDone, *status})) {
      break;
    }
  }
  session.End();
  return 0;
}

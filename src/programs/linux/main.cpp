#include <QApplication>
#include <QByteArray>
#include <QString>

#include "app/KorvelApp.h"
#include "platform/linux/image/LinuxProgramImage.h"
#include "programs/linux/RouteHelperKeeper.h"
#include "programs/linux/RoutePlatform.h"
#include "ui/qt/ApplicationIcon.h"
#include "ui/qt/ApplicationName.h"
#include "ui/qt/DisplayCheck.h"
#include "ui/qt/QtDialogHost.h"
#include "ui/qt/RouteRightsHint.h"
#include "ui/qt/TerminationSignals.h"

namespace {

// What the route-changing buttons say as the route helper's state changes.
QString HintFor(korvel::route_helper::HelperState state) {
  using korvel::route_helper::HelperState;
  switch (state) {
    case HelperState::kDismissed:
      return korvel::AuthorisationCancelledToolTip();
    case HelperState::kRefused:
      return korvel::AuthorisationRefusedToolTip();
    case HelperState::kNoAgent:
      return korvel::NoAuthenticationAgentToolTip();
    case HelperState::kMissing:
      return korvel::RouteRightsToolTip();
    case HelperState::kEnded:
      return korvel::RouteHelperEndedToolTip();
    case HelperState::kNotStarted:
    case HelperState::kStarting:
    case HelperState::kRunning:
      break;
  }
  return {};
}

}  // namespace

int main(int argc, char** argv) {
  if (korvel::ReportMissingDisplay(argc > 0 && argv[0] != nullptr ? argv[0] : "")) {
    return 1;
  }
  // Outlives everything else: its end says goodbye to the helper, or ends a pkexec still asking.
  korvel::RoutePlatform routes;
  // The application's name, which titles the message boxes, is the program file's own, not
  // argv[0], which whoever starts the program chooses.
  const QString name = korvel::OwnApplicationName();
  // Korvel has no command line, and the toolkit's own options must not reach a program that may
  // run as root (-platformpluginpath and -platform would load a plugin of the caller's choosing):
  // the toolkit is given the program's name alone and every argument is ignored.
  QByteArray programName = name.toLocal8Bit();
  char* toolkitArgv[] = {programName.data(), nullptr};
  int toolkitArgc = 1;
  QApplication application(toolkitArgc, toolkitArgv);
  QCoreApplication::setApplicationName(name);
  QApplication::setWindowIcon(korvel::ApplicationIcon());
  korvel::TerminationSignals terminationSignals;
  korvel::RouteRightsHint routeRightsHint(application, routes.changesPossible());
  korvel::route_helper::RouteHelperKeeper keeper(
      routes.helper(), routes.platform(),
      [&routeRightsHint](korvel::route_helper::HelperState state) {
        routeRightsHint.ShowWaiting(state == korvel::route_helper::HelperState::kStarting);
        if (state != korvel::route_helper::HelperState::kStarting) {
          routeRightsHint.Explain(HintFor(state));
        }
      });

  korvel::linux_platform::LinuxProgramImage programImage;
  korvel::QtDialogHost host(&keeper);
  korvel::CKorvelApp app(routes.platform(), host, &programImage, &routes.platform());
  app.InitInstance();
  return 0;
}

#include <QApplication>
#include <QByteArray>
#include <QString>

#include "app/KorvelApp.h"
#include "platform/linux/image/LinuxProgramImage.h"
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
    case HelperState::kCancelled:
      return korvel::AuthorisationCancelledToolTip();
    case HelperState::kRefused:
      return korvel::AuthorisationRefusedToolTip();
    case HelperState::kUnavailable:
      return korvel::RouteRightsToolTip();
    case HelperState::kEnded:
      return korvel::RouteHelperEndedToolTip();
    case HelperState::kNotStarted:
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
  // Chosen before the toolkit starts any thread: the in-process path forks its guardian here.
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
  routes.WatchGuardianFromEventLoop();
  korvel::TerminationSignals terminationSignals;
  korvel::RouteRightsHint routeRightsHint(application, routes.changesPossible());
  if (korvel::route_helper::RouteHelperChild* helper = routes.helper()) {
    helper->OnStateChange([&routeRightsHint](korvel::route_helper::HelperState state) {
      routeRightsHint.Explain(HintFor(state));
    });
  }

  korvel::linux_platform::LinuxProgramImage programImage;
  korvel::QtDialogHost host;
  korvel::CKorvelApp app(routes.platform(), host, &programImage, routes.temporaryRoutes());
  app.InitInstance();
  return 0;
}

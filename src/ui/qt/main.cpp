#include <QApplication>

#include "app/KorvelApp.h"
#include "platform/RouteChangeRight.h"
#include "platform/linux/LinuxIpHelper.h"
#include "platform/linux/LinuxProgramImage.h"
#include "ui/qt/ApplicationIcon.h"
#include "ui/qt/ApplicationName.h"
#include "ui/qt/DisplayCheck.h"
#include "ui/qt/QtDialogHost.h"
#include "ui/qt/RouteRightsHint.h"
#include "ui/qt/TerminationSignals.h"

int main(int argc, char** argv) {
  if (korvel::ReportMissingDisplay(argc > 0 && argv[0] != nullptr ? argv[0] : "")) {
    return 1;
  }
  // Korvel has no command line, and the toolkit's own options must not reach a program that runs
  // as root (-platformpluginpath and -platform would load a plugin of the caller's choosing): the
  // toolkit is given the program's name alone and every argument is ignored.
  char programName[] = "korvel";
  char* toolkitArgv[] = {programName, nullptr};
  int toolkitArgc = 1;
  QApplication application(toolkitArgc, toolkitArgv);
  // Message boxes are titled with the program's file name, extension dropped.
  QCoreApplication::setApplicationName(
      korvel::ApplicationNameFromProgramPath(QString::fromLocal8Bit(argv[0])));
  QApplication::setWindowIcon(korvel::ApplicationIcon());
  korvel::TerminationSignals terminationSignals;
  korvel::RouteRightsHint routeRightsHint(application, korvel::ProcessMayChangeRoutes());

  korvel::LinuxIpHelper platform;
  korvel::LinuxProgramImage programImage;
  korvel::QtDialogHost host;
  korvel::CKorvelApp app(platform, host, &programImage);
  app.InitInstance();
  return 0;
}

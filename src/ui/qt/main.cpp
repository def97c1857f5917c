#include <QApplication>
#include <QByteArray>
#include <QString>

#include "app/KorvelApp.h"
#include "platform/RouteChangeRight.h"
#include "platform/linux/LinuxIpHelper.h"
#include "platform/linux/image/LinuxProgramImage.h"
#include "ui/qt/ApplicationIcon.h"
#include "ui/qt/ApplicationName.h"
#include "ui/qt/DisplayCheck.h"
#include "ui/qt/QtDialogHost.h"
#include "ui/qt/RouteGuardian.h"
#include "ui/qt/RouteRightsHint.h"
#include "ui/qt/TerminationSignals.h"

int main(int argc, char** argv) {
  if (korvel::ReportMissingDisplay(argc > 0 && argv[0] != nullptr ? argv[0] : "")) {
    return 1;
  }
  // Forked before the toolkit starts any thread.
  korvel::RouteGuardian routeGuardian;
  // The application's name, which titles the message boxes, is the program file's own, not
  // argv[0], which whoever starts the program chooses.
  const QString name = korvel::OwnApplicationName();
  // Korvel has no command line, and the toolkit's own options must not reach a program that runs
  // as root (-platformpluginpath and -platform would load a plugin of the caller's choosing): the
  // toolkit is given the program's name alone and every argument is ignored.
  QByteArray programName = name.toLocal8Bit();
  char* toolkitArgv[] = {programName.data(), nullptr};
  int toolkitArgc = 1;
  QApplication application(toolkitArgc, toolkitArgv);
  QCoreApplication::setApplicationName(name);
  QApplication::setWindowIcon(korvel::ApplicationIcon());
  korvel::TerminationSignals terminationSignals;
  korvel::RouteRightsHint routeRightsHint(application, korvel::ProcessMayChangeRoutes());

  korvel::linux_platform::LinuxIpHelper platform;
  korvel::linux_platform::LinuxProgramImage programImage;
  korvel::QtDialogHost host;
  korvel::CKorvelApp app(platform, host, &programImage, &routeGuardian);
  app.InitInstance();
  return 0;
}

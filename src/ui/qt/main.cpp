#include <QApplication>

#include "app/KorvelApp.h"
#include "platform/RouteChangeRight.h"
#include "platform/linux/LinuxIpHelper.h"
#include "platform/linux/LinuxProgramImage.h"
#include "ui/qt/ApplicationIcon.h"
#include "ui/qt/ApplicationName.h"
#include "ui/qt/DisplayCheck.h"
#include "ui/qt/QtDialogHost.h"
#include "ui/qt/RouteGuardian.h"
#include "ui/qt/RouteRightsHint.h"
#include "ui/qt/TerminationSignals.h"

int main(int argc, char** argv) {
  if (korvel::ReportMissingDisplay(argc, argv)) {
    return 1;
  }
  // Forked before the toolkit starts any thread.
  korvel::RouteGuardian routeGuardian;
  QApplication application(argc, argv);
  // Message boxes are titled with the program's file name, extension dropped.
  QCoreApplication::setApplicationName(
      korvel::ApplicationNameFromProgramPath(QString::fromLocal8Bit(argv[0])));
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

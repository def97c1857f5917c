// Test-only library, loaded into the installed program with LD_PRELOAD for the route helper's end
// to end tests: once the main dialog is on screen it clicks the buttons KORVEL_E2E_PRESSES names,
// in order (comma-separated: route-add, route-remove, handler-add, handler-remove; none just
// shows the dialog), then writes to the file descriptor KORVEL_E2E_REPORT_FD the Qt platform the
// dialog runs on and every line of its log, and closes it. The program goes on running until the
// test ends it. Without KORVEL_E2E_REPORT_FD it does nothing.
#include <unistd.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QGuiApplication>
#include <QPushButton>
#include <QTimer>
#include <QWidget>
#include <cstdlib>
#include <map>

#include "app/ControlIds.h"

namespace {

QWidget* ShownMainDialog() {
  for (QWidget* window : QApplication::topLevelWidgets()) {
    if (window->objectName() == QLatin1String("korvelDialog") && window->isVisible()) {
      return window;
    }
  }
  return nullptr;
}

void Say(int fd, const QByteArray& line) {
  const QByteArray text = line + '\n';
  [[maybe_unused]] ssize_t written = write(fd, text.constData(), text.size());
}

void PressAndReport(QWidget* dialog, int fd, const QByteArray& presses) {
  const std::map<QByteArray, int> buttons = {{"route-add", korvel::kIdRouteAdd},
                                             {"route-remove", korvel::kIdRouteRemove},
                                             {"handler-add", korvel::kIdHandlerAdd},
                                             {"handler-remove", korvel::kIdHandlerRemove}};
  for (const QByteArray& press : presses.split(',')) {
    auto found = buttons.find(press);
    if (found == buttons.end()) {
      continue;
    }
    auto* button = dialog->findChild<QPushButton*>(QStringLiteral("ctl%1").arg(found->second));
    if (button != nullptr) {
      button->click();
      Say(fd, "pressed: " + press + " tooltip: " + button->toolTip().toUtf8());
    }
  }
  Say(fd, "platform: " + QGuiApplication::platformName().toUtf8());
  if (auto* log = dialog->findChild<QAbstractItemView*>()) {
    for (int row = 0; row < log->model()->rowCount(); ++row) {
      Say(fd, "log: " + log->model()->index(row, 0).data().toString().toUtf8());
    }
  }
  close(fd);
}

void StartPolling(int fd, const QByteArray& presses) {
  auto* timer = new QTimer(QCoreApplication::instance());
  timer->setInterval(20);
  QObject::connect(timer, &QTimer::timeout, timer, [timer, fd, presses] {
    QWidget* dialog = ShownMainDialog();
    if (dialog == nullptr) {
      return;
    }
    timer->stop();
    timer->deleteLater();
    PressAndReport(dialog, fd, presses);
  });
  timer->start();
}

void PressOnStart() {
  const char* fdText = std::getenv("KORVEL_E2E_REPORT_FD");
  if (fdText == nullptr) {
    return;
  }
  const int fd = std::atoi(fdText);
  const QByteArray presses = qgetenv("KORVEL_E2E_PRESSES");
  QMetaObject::invokeMethod(
      QCoreApplication::instance(), [fd, presses] { StartPolling(fd, presses); },
      Qt::QueuedConnection);
}

}  // namespace

Q_COREAPP_STARTUP_FUNCTION(PressOnStart)

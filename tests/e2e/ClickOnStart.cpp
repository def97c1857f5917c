// Test-only library, loaded into the real program with LD_PRELOAD: once the main dialog is on
// screen it makes one press and tells the test through the file descriptor named by
// KORVEL_E2E_CLICKED_FD. KORVEL_E2E_PRESS chooses the press:
// - unset or "handler-add": clicks "Add Route" of "Use Route Handler" and says "clicked";
// - "route-add-metric-abc": writes "abc" into Metric, clicks "Add Route" of "Route
//   Manipulation" and says "box" once the validation box is open (the click returns only when
//   the box has closed).
// Without KORVEL_E2E_CLICKED_FD it does nothing, so the program itself carries no hook for tests.
#include <unistd.h>

#include <QApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QWidget>
#include <cstdlib>
#include <functional>

#include "app/ControlIds.h"

namespace {

constexpr int kPollMilliseconds = 20;

QWidget* ShownMainDialog() {
  for (QWidget* window : QApplication::topLevelWidgets()) {
    if (window->objectName() == QLatin1String("korvelDialog") && window->isVisible()) {
      return window;
    }
  }
  return nullptr;
}

template <class Control>
Control* ControlOf(QWidget* dialog, korvel::ControlId id) {
  return dialog->findChild<Control*>(QStringLiteral("ctl%1").arg(id));
}

void TellTheTest(int fd, const char* word) {
  const QByteArray line = QByteArray(word) + '\n';
  [[maybe_unused]] ssize_t written = write(fd, line.constData(), line.size());
  close(fd);
}

// Calls action on the first turn of the polling timer that finds ready() true.
void WhenReady(std::function<bool()> ready, std::function<void()> action) {
  auto* timer = new QTimer(QCoreApplication::instance());
  timer->setInterval(kPollMilliseconds);
  QObject::connect(timer, &QTimer::timeout, timer, [timer, ready, action] {
    if (!ready()) {
      return;
    }
    timer->stop();
    timer->deleteLater();
    action();
  });
  timer->start();
}

void PressHandlerAdd(QWidget* dialog, int fd) {
  ControlOf<QPushButton>(dialog, korvel::kIdHandlerAdd)->click();
  TellTheTest(fd, "clicked");
}

void PressRouteAddWithMetricAbc(QWidget* dialog, int fd) {
  ControlOf<QLineEdit>(dialog, korvel::kIdMetric)->setText(QStringLiteral("abc"));
  WhenReady([] { return qobject_cast<QMessageBox*>(QApplication::activeModalWidget()) != nullptr; },
            [fd] { TellTheTest(fd, "box"); });
  ControlOf<QPushButton>(dialog, korvel::kIdRouteAdd)->click();
}

// Runs once the event loop does: the dialog is built and shown inside its own modal loop, which
// the polling timer then runs in.
void StartPolling(int fd, const QByteArray& press) {
  WhenReady([] { return ShownMainDialog() != nullptr; },
            [fd, press] {
              QWidget* dialog = ShownMainDialog();
              if (press == "route-add-metric-abc") {
                PressRouteAddWithMetricAbc(dialog, fd);
              } else {
                PressHandlerAdd(dialog, fd);
              }
            });
}

// Called while the application object is being made, before its event dispatcher is sure to
// exist: the polling starts from the first turn of the event loop.
void PressOnStart() {
  const char* fdText = std::getenv("KORVEL_E2E_CLICKED_FD");
  if (fdText == nullptr) {
    return;
  }
  const int fd = std::atoi(fdText);
  const QByteArray press = qgetenv("KORVEL_E2E_PRESS");
  QMetaObject::invokeMethod(
      QCoreApplication::instance(), [fd, press] { StartPolling(fd, press); }, Qt::QueuedConnection);
}

}  // namespace

Q_COREAPP_STARTUP_FUNCTION(PressOnStart)

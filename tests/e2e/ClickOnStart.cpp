// Test-only library, loaded into the real program with LD_PRELOAD: once the main dialog is on
// screen it clicks "Add Route" of "Use Route Handler" once and tells the test through the file
// descriptor named by KORVEL_E2E_CLICKED_FD. Without that variable it does nothing, so the
// program itself carries no hook for tests.
#include <unistd.h>

#include <QApplication>
#include <QPushButton>
#include <QTimer>
#include <QWidget>
#include <cstdlib>

#include "app/ControlIds.h"

namespace {

constexpr int kPollMilliseconds = 20;

QPushButton* ShownHandlerAddButton() {
  const QString name = QStringLiteral("ctl%1").arg(korvel::kIdHandlerAdd);
  for (QWidget* window : QApplication::topLevelWidgets()) {
    if (window->objectName() != QLatin1String("korvelDialog") || !window->isVisible()) {
      continue;
    }
    if (auto* button = window->findChild<QPushButton*>(name)) {
      return button;
    }
  }
  return nullptr;
}

void TellTheTest(int fd) {
  static const char kClicked[] = "clicked\n";
  [[maybe_unused]] ssize_t written = write(fd, kClicked, sizeof kClicked - 1);
  close(fd);
}

// Runs once the event loop does: the dialog is built and shown inside its own modal loop, which
// the polling timer then runs in.
void StartPolling(int fd) {
  auto* timer = new QTimer(QCoreApplication::instance());
  timer->setInterval(kPollMilliseconds);
  QObject::connect(timer, &QTimer::timeout, timer, [timer, fd] {
    QPushButton* button = ShownHandlerAddButton();
    if (button == nullptr) {
      return;
    }
    timer->stop();
    timer->deleteLater();
    button->click();
    TellTheTest(fd);
  });
  timer->start();
}

// Called while the application object is being made, before its event dispatcher is sure to
// exist: the polling starts from the first turn of the event loop.
void ClickHandlerAddOnStart() {
  const char* fdText = std::getenv("KORVEL_E2E_CLICKED_FD");
  if (fdText == nullptr) {
    return;
  }
  const int fd = std::atoi(fdText);
  QMetaObject::invokeMethod(
      QCoreApplication::instance(), [fd] { StartPolling(fd); }, Qt::QueuedConnection);
}

}  // namespace

Q_COREAPP_STARTUP_FUNCTION(ClickHandlerAddOnStart)

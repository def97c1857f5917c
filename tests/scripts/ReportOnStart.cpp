// Test-only library, loaded into the real program with LD_PRELOAD: once the main dialog is on
// screen it writes what the toolkit was given to the file named by KORVEL_REPORT_FILE, one
// "key=value" line each (the application's name, the platform, the arguments, the layout
// direction), and then closes the dialog as Escape does. Without that variable it does nothing.
#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QGuiApplication>
#include <QTimer>
#include <QWidget>

namespace {

constexpr int kPollMilliseconds = 20;

QDialog* ShownMainDialog() {
  for (QWidget* window : QApplication::topLevelWidgets()) {
    if (window->objectName() == QLatin1String("korvelDialog") && window->isVisible()) {
      return qobject_cast<QDialog*>(window);
    }
  }
  return nullptr;
}

void WriteReport(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
    return;
  }
  const bool leftToRight = QGuiApplication::layoutDirection() == Qt::LeftToRight;
  const QString report =
      QStringLiteral("name=%1\nplatform=%2\narguments=%3\ndirection=%4\n")
          .arg(QCoreApplication::applicationName(), QGuiApplication::platformName(),
               QCoreApplication::arguments().join(QLatin1Char(' ')),
               QLatin1String(leftToRight ? "ltr" : "rtl"));
  file.write(report.toUtf8());
}

// The dialog runs in a modal loop of its own, which the polling timer then runs in.
void StartPolling(const QString& path) {
  auto* timer = new QTimer(QCoreApplication::instance());
  timer->setInterval(kPollMilliseconds);
  QObject::connect(timer, &QTimer::timeout, timer, [timer, path] {
    QDialog* dialog = ShownMainDialog();
    if (dialog == nullptr) {
      return;
    }
    timer->stop();
    timer->deleteLater();
    WriteReport(path);
    dialog->reject();
  });
  timer->start();
}

void ReportOnStart() {
  const QString path = qEnvironmentVariable("KORVEL_REPORT_FILE");
  if (path.isEmpty()) {
    return;
  }
  QMetaObject::invokeMethod(
      QCoreApplication::instance(), [path] { StartPolling(path); }, Qt::QueuedConnection);
}

}  // namespace

Q_COREAPP_STARTUP_FUNCTION(ReportOnStart)

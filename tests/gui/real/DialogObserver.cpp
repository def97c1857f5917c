// Test-only library, preloaded into the real program (LD_PRELOAD) for real-dialog-test.sh: it
// watches the main dialog and writes what a user would see to the file KORVEL_OBSERVE_FILE,
// whole, each time it changes. The test moves the pointer and presses keys with xdotool; this
// only reports: the places of the dialog and its controls on the screen, the log's rows, the
// tooltip, the open popup menu and the active modal window.
#include <QAbstractItemView>
#include <QApplication>
#include <QFile>
#include <QTimer>
#include <QToolTip>
#include <QWidget>
#include <algorithm>

#include "app/ControlIds.h"

namespace {

constexpr int kPollMilliseconds = 50;

QWidget* MainDialog() {
  for (QWidget* window : QApplication::topLevelWidgets()) {
    if (window->objectName() == QLatin1String("korvelDialog") && window->isVisible()) {
      return window;
    }
  }
  return nullptr;
}

QString Place(const QWidget& widget, const QRect& rect) {
  const QPoint topLeft = widget.mapToGlobal(rect.topLeft());
  return QStringLiteral("%1 %2 %3 %4")
      .arg(topLeft.x())
      .arg(topLeft.y())
      .arg(rect.width())
      .arg(rect.height());
}

// One line per fact; a row's line is its screen place followed by its text.
QString Snapshot(QWidget& dialog) {
  QStringList lines;
  lines << "dialog " + Place(dialog, dialog.rect());
  for (int id : {korvel::kIdOk, korvel::kIdLogClear, korvel::kIdRouteList, korvel::kIdLogView}) {
    if (QWidget* control = dialog.findChild<QWidget*>(QStringLiteral("ctl%1").arg(id))) {
      lines << QStringLiteral("control %1 ").arg(id) + Place(*control, control->rect());
    }
  }
  if (auto* log = dialog.findChild<QAbstractItemView*>(
          QStringLiteral("ctl%1").arg(static_cast<int>(korvel::kIdLogView)))) {
    const int rows = std::min(log->model()->rowCount(), 20);
    for (int row = 0; row < rows; ++row) {
      const QModelIndex index = log->model()->index(row, 0);
      lines << QStringLiteral("row %1 ").arg(row) +
                   Place(*log->viewport(), log->visualRect(index)) + " " + index.data().toString();
    }
  }
  if (QToolTip::isVisible()) {
    lines << "tooltip " + QToolTip::text();
  }
  if (QWidget* popup = QApplication::activePopupWidget()) {
    lines << "popup " + popup->objectName();
  }
  if (QWidget* modal = QApplication::activeModalWidget(); modal != nullptr && modal != &dialog) {
    lines << "modal " + modal->windowTitle();
  }
  return lines.join('\n') + '\n';
}

void Watch(const QString& path) {
  auto* timer = new QTimer(QCoreApplication::instance());
  auto* last = new QString;
  QObject::connect(timer, &QTimer::timeout, timer, [path, last] {
    QWidget* dialog = MainDialog();
    const QString now = dialog != nullptr ? Snapshot(*dialog) : QString();
    if (now == *last) {
      return;
    }
    *last = now;
    QFile file(path + ".new");
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
      file.write(now.toUtf8());
      file.close();
      QFile::remove(path);
      file.rename(path);
    }
  });
  timer->start(kPollMilliseconds);
}

void ObserveOnStart() {
  const QString path = qEnvironmentVariable("KORVEL_OBSERVE_FILE");
  if (path.isEmpty()) {
    return;
  }
  QMetaObject::invokeMethod(
      QCoreApplication::instance(), [path] { Watch(path); }, Qt::QueuedConnection);
}

}  // namespace

Q_COREAPP_STARTUP_FUNCTION(ObserveOnStart)

// Test-only library, loaded into the installed program with LD_PRELOAD for the route helper's end
// to end tests: once the main dialog is on screen it clicks the buttons KORVEL_E2E_PRESSES names,
// in order (comma-separated: route-add, route-remove, handler-add, handler-remove; none just
// shows the dialog), then writes to the file descriptor KORVEL_E2E_REPORT_FD the Qt platform the
// dialog runs on and every line of its log, and closes it. The program goes on running until the
// test ends it. Without KORVEL_E2E_REPORT_FD it does nothing.
//
// A click that makes the dialog wait for its route helper disables the button: the library says
// "waiting: <press>" and goes on once the button is enabled again. Two more steps:
// - "await-replacement" says "awaiting replacement", then waits until the route-changing buttons
//   have been disabled and enabled again (the dialog waited for a new helper and handed it its
//   routes) and says "replaced";
// - "await-go" waits until the file KORVEL_E2E_GO names exists.
#include <unistd.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QEvent>
#include <QFile>
#include <QGuiApplication>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QWidget>
#include <cstdlib>
#include <functional>
#include <map>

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

void Say(int fd, const QByteArray& line) {
  const QByteArray text = line + '\n';
  [[maybe_unused]] ssize_t written = write(fd, text.constData(), text.size());
}

QPushButton* Button(QWidget* dialog, int id) {
  return dialog->findChild<QPushButton*>(QStringLiteral("ctl%1").arg(id));
}

// Sees every change of the button's enabled state, however short.
class EnabledWatch : public QObject {
 public:
  explicit EnabledWatch(QPushButton* button) { button->installEventFilter(this); }
  bool disabledSeen = false;
  bool enabledAgain = false;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::EnabledChange) {
      const bool enabled = static_cast<QWidget*>(watched)->isEnabled();
      disabledSeen = disabledSeen || !enabled;
      enabledAgain = enabledAgain || (disabledSeen && enabled);
    }
    return false;
  }
};

// The steps, one at a time from the event loop, so that the dialog runs between them.
class Presser : public QObject {
 public:
  Presser(QWidget* dialog, int fd, const QByteArray& presses)
      : QObject(dialog), dialog_(dialog), fd_(fd), steps_(presses.split(',')) {
    timer_.setInterval(kPollMilliseconds);
    connect(&timer_, &QTimer::timeout, this, [this] { Step(); });
    timer_.start();
  }

 private:
  void Step() {
    if (!waitFor_ || waitFor_()) {
      waitFor_ = nullptr;
      if (next_ < steps_.size()) {
        Begin(steps_[next_++]);
      } else {
        timer_.stop();
        Report();
      }
    }
  }

  void Begin(const QByteArray& step) {
    const std::map<QByteArray, int> buttons = {{"route-add", korvel::kIdRouteAdd},
                                               {"route-remove", korvel::kIdRouteRemove},
                                               {"handler-add", korvel::kIdHandlerAdd},
                                               {"handler-remove", korvel::kIdHandlerRemove}};
    if (step == "await-replacement") {
      auto* watch = new EnabledWatch(Button(dialog_, korvel::kIdHandlerAdd));
      watch->setParent(this);
      Say(fd_, "awaiting replacement");
      waitFor_ = [this, watch] {
        if (!watch->enabledAgain) {
          return false;
        }
        Say(fd_, "replaced");
        return true;
      };
      return;
    }
    if (step == "await-go") {
      const QString go = qEnvironmentVariable("KORVEL_E2E_GO");
      waitFor_ = [go] { return QFile::exists(go); };
      return;
    }
    auto found = buttons.find(step);
    QPushButton* button = found == buttons.end() ? nullptr : Button(dialog_, found->second);
    if (button == nullptr) {
      return;
    }
    button->click();
    if (!button->isEnabled()) {
      Say(fd_, "waiting: " + step + " tooltip: " + button->toolTip().toUtf8());
    }
    waitFor_ = [this, step, button = QPointer<QPushButton>(button)] {
      if (button == nullptr || !button->isEnabled()) {
        return false;
      }
      Say(fd_, "pressed: " + step + " tooltip: " + button->toolTip().toUtf8());
      return true;
    };
  }

  void Report() {
    Say(fd_, "platform: " + QGuiApplication::platformName().toUtf8());
    if (auto* log = dialog_->findChild<QAbstractItemView*>()) {
      for (int row = 0; row < log->model()->rowCount(); ++row) {
        Say(fd_, "log: " + log->model()->index(row, 0).data().toString().toUtf8());
      }
    }
    close(fd_);
  }

  QWidget* dialog_;
  int fd_;
  QList<QByteArray> steps_;
  qsizetype next_ = 0;
  std::function<bool()> waitFor_;
  QTimer timer_;
};

void StartPolling(int fd, const QByteArray& presses) {
  auto* timer = new QTimer(QCoreApplication::instance());
  timer->setInterval(kPollMilliseconds);
  QObject::connect(timer, &QTimer::timeout, timer, [timer, fd, presses] {
    QWidget* dialog = ShownMainDialog();
    if (dialog == nullptr) {
      return;
    }
    timer->stop();
    timer->deleteLater();
    new Presser(dialog, fd, presses);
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

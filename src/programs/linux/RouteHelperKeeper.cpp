#include "programs/linux/RouteHelperKeeper.h"

#include <QCoreApplication>
#include <QPointer>
#include <QTimer>
#include <utility>

namespace korvel::route_helper {

RouteHelperKeeper::RouteHelperKeeper(RouteHelperChild& helper, HelperRoutedIpHelper& platform,
                                     std::function<void(HelperState)> shown)
    : helper_(helper), platform_(platform), shown_(std::move(shown)), last_(helper.state()) {
  helper_.OnStateChange([this](HelperState state) { OnStateChange(state); });
  Watch();
}

RouteHelperKeeper::~RouteHelperKeeper() {
  helper_.OnStateChange(nullptr);
}

// A helper that went since the event loop last looked is noticed here, before the change.
void RouteHelperKeeper::Run(std::function<void()> change) {
  helper_.Settle();
  if (helper_.running() && held_.empty()) {
    change();
    return;
  }
  held_.push_back(std::move(change));
  if (!helper_.starting() && !helper_.Begin()) {
    RunHeldChanges();
  }
}

void RouteHelperKeeper::OnStateChange(HelperState state) {
  const HelperState before = std::exchange(last_, state);
  Watch();
  // The new helper is told of the routes before the dialog shows it ready. One that goes while
  // it is told has already been replaced (or could not be), and that state is shown.
  if (state == HelperState::kRunning && (!platform_.HandOver() || !helper_.running())) {
    return;
  }
  if (shown_) {
    shown_(state);
  }
  switch (state) {
    case HelperState::kStarting:
    case HelperState::kNotStarted:
      return;
    case HelperState::kEnded:
      // Only a helper that ran is replaced, so that one that cannot start is not tried forever.
      if (before == HelperState::kRunning && !platform_.temporaryRoutes().routes().empty() &&
          helper_.Begin()) {
        return;
      }
      break;
    default:
      break;
  }
  RunHeldChanges();
}

// The notifier is made anew for each descriptor. Its signal only schedules the reading, so that
// the old notifier can go at once when the state changes: a new pipe often gets the old one's
// number, and two notifiers on one descriptor do not both work.
void RouteHelperKeeper::Watch() {
  watch_.reset();
  if (helper_.answerFd() < 0) {
    return;
  }
  watch_ = std::make_unique<QSocketNotifier>(helper_.answerFd(), QSocketNotifier::Read);
  QSocketNotifier* notifier = watch_.get();
  QObject::connect(notifier, &QSocketNotifier::activated, notifier, [this, notifier] {
    notifier->setEnabled(false);
    QTimer::singleShot(0, QCoreApplication::instance(),
                       [this, watched = QPointer<QSocketNotifier>(notifier)] {
                         if (watched != nullptr) {
                           watched->setEnabled(true);
                           helper_.Settle();
                         }
                       });
  });
}

// A held change that makes the helper start again (it went during the change) leaves the rest
// held until that one answers.
void RouteHelperKeeper::RunHeldChanges() {
  while (!held_.empty() && !helper_.starting()) {
    std::function<void()> change = std::move(held_.front());
    held_.pop_front();
    change();
  }
}

}  // namespace korvel::route_helper

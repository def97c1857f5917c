#include "programs/linux/RouteHelperKeeper.h"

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

// The notifier is made anew for each descriptor; the old one may be the one whose signal is
// being handled, so it goes once control is back in the event loop.
void RouteHelperKeeper::Watch() {
  if (watch_) {
    watch_->setEnabled(false);
    watch_.release()->deleteLater();
  }
  if (helper_.answerFd() < 0) {
    return;
  }
  watch_ = std::make_unique<QSocketNotifier>(helper_.answerFd(), QSocketNotifier::Read);
  QObject::connect(watch_.get(), &QSocketNotifier::activated, [this] { helper_.Settle(); });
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

#pragma once

#include <QSocketNotifier>

#include <deque>
#include <functional>
#include <memory>

#include "programs/linux/HelperRoutedIpHelper.h"
#include "programs/linux/RouteHelperChild.h"
#include "ui/qt/RouteChangeGate.h"

namespace korvel::route_helper {

// Keeps the dialog's route helper from the dialog's event loop, so that the dialog never waits
// for it. A route change that finds no helper running starts one and is held until its first
// answer: then the change runs through it, or, when it could not start, runs and fails with its
// ordinary failure line. The helper's output is watched while the dialog is idle: a helper that
// ends while it guards temporary routes (killed, crashed) is replaced at once, and the new one is
// handed every such route the table still lists exactly as made before any change runs. When it
// cannot be (dismissed, refused, no agent), the state says so and the next change tries again.
class RouteHelperKeeper : public RouteChangeGate {
 public:
  // shown hears of every state, for the hint on the buttons.
  RouteHelperKeeper(RouteHelperChild& helper, HelperRoutedIpHelper& platform,
                    std::function<void(HelperState)> shown);
  ~RouteHelperKeeper() override;
  RouteHelperKeeper(const RouteHelperKeeper&) = delete;
  RouteHelperKeeper& operator=(const RouteHelperKeeper&) = delete;

  void Run(std::function<void()> change) override;

 private:
  void OnStateChange(HelperState state);
  void Watch();
  void RunHeldChanges();

  RouteHelperChild& helper_;
  HelperRoutedIpHelper& platform_;
  std::function<void(HelperState)> shown_;
  HelperState last_ = HelperState::kNotStarted;
  std::unique_ptr<QSocketNotifier> watch_;
  std::deque<std::function<void()>> held_;
};

}  // namespace korvel::route_helper

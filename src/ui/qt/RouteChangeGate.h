#pragma once

#include <functional>

namespace korvel {

// What stands between a click on a route-changing button and its handler when the right to
// change routes must first be fetched (the route helper, through pkexec): the handler runs at
// once when the right is at hand, else once it is, or once it is known that it cannot be (the
// handler then fails as any failed change does). The dialog's event loop runs in between.
class RouteChangeGate {
 public:
  virtual ~RouteChangeGate() = default;
  virtual void Run(std::function<void()> change) = 0;
};

}  // namespace korvel

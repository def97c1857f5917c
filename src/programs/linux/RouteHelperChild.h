#pragma once

#include <sys/types.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/IpHelper.h"
#include "programs/linux/RouteHelperProtocol.h"

namespace korvel::route_helper {

// Where the dialog stands with its route helper, for the hint on the route-changing buttons.
enum class HelperState {
  kNotStarted,   // no change has needed it yet
  kRunning,      // authorised and answering
  kCancelled,    // the authentication was dismissed (pkexec's exit status 126)
  kRefused,      // polkit did not authorise it, or pkexec failed (127)
  kUnavailable,  // pkexec or the helper could not be started at all
  kEnded,        // it started, then ended or broke the protocol
};

// The route helper as a child process of the dialog: started on the first request, through the
// command given (pkexec and the helper's absolute path), with an empty environment and with its
// standard input and output as the only way in and out. It stays for the rest of the dialog's
// life, so that the authorisation is asked for once; when it ends, the next request starts it
// again.
class RouteHelperChild {
 public:
  explicit RouteHelperChild(std::vector<std::string> command);
  RouteHelperChild(const RouteHelperChild&) = delete;
  RouteHelperChild& operator=(const RouteHelperChild&) = delete;

  // The orderly goodbye, then the helper's end is awaited.
  ~RouteHelperChild();

  // Starts the helper if none runs and answers its status for the request. A helper that cannot
  // be started or goes away gives a failure status: the change fails as any failed change does.
  Status Ask(const Request& request);

  // Sends the request only to a helper that is running already: starting one, and asking for an
  // authorisation, for something that needs none is not worth it.
  Status AskIfRunning(const Request& request);

  bool running() const { return pid_ > 0; }
  HelperState state() const { return state_; }

  // Told each time the state changes.
  void OnStateChange(std::function<void(HelperState)> listener) { listener_ = std::move(listener); }

 private:
  bool Start();
  void Stop(HelperState state);
  void SetState(HelperState state);

  std::vector<std::string> command_;
  pid_t pid_ = -1;
  int toHelper_ = -1;
  int fromHelper_ = -1;
  HelperState state_ = HelperState::kNotStarted;
  std::function<void(HelperState)> listener_;
};

// The status a request answers when the helper was not there to carry it out.
Status StatusWithoutHelper(HelperState state);

}  // namespace korvel::route_helper

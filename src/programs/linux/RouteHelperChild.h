#pragma once

#include <sys/types.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/IpHelper.h"
#include "programs/linux/RouteHelperProtocol.h"

namespace korvel::route_helper {

// Where the dialog stands with its route helper, for the hint on the route-changing buttons. Each
// reason a change cannot be made has its own state, so that the hint can say the true one.
enum class HelperState {
  kNotStarted,  // no change has needed it yet
  kStarting,    // started; its first answer (after pkexec's authorisation) has not come yet
  kRunning,     // authorised and answering
  kDismissed,   // the authentication dialog was dismissed (pkexec: 126, "Request dismissed")
  kRefused,     // polkit did not authorise it (pkexec: 127, "Not authorized")
  kNoAgent,     // no polkit authentication agent could ask (pkexec: "No authentication agent")
  kMissing,     // pkexec or the helper is not installed, or could not be started at all
  kEnded,       // it started, then ended, failed its start-up or broke the protocol
};

// The route helper as a child process of the dialog: started through the command given (pkexec
// and the helper's absolute path, or the helper alone for a dialog that has the right itself),
// with an empty environment, in a session of its own without a controlling terminal, with its
// standard input and output as the only way in and out and its standard error kept for pkexec's
// reason when it fails. Starting never waits: the first answer is read once answerFd() turns
// readable, from the dialog's event loop. It stays for the rest of the dialog's life, so that the
// authorisation is asked for once.
class RouteHelperChild {
 public:
  explicit RouteHelperChild(std::vector<std::string> command);
  RouteHelperChild(const RouteHelperChild&) = delete;
  RouteHelperChild& operator=(const RouteHelperChild&) = delete;

  // A running helper gets the orderly goodbye and its end is awaited; a starting one (pkexec
  // still asking) is ended.
  ~RouteHelperChild();

  // Starts the helper and returns at once: false when it could not even be started (the state
  // says why). Nothing when one runs or starts already.
  bool Begin();

  // Readable when a starting helper has answered or ended, and when a running one has ended;
  // -1 when there is none.
  int answerFd() const { return fromHelper_; }

  // Reads what answerFd() has without waiting: a starting helper's first answer makes it
  // running, its end tells why it could not start; a running helper's end, or bytes it sent
  // unasked, stop it. Nothing when answerFd() has nothing to read.
  void Settle();

  // Sends a request to the running helper and answers its status. A helper that is not running,
  // or goes away, gives a failure status: the change fails as any failed change does. It never
  // starts one.
  Status Ask(const Request& request);

  // Whether there is a command to start it with at all.
  bool startable() const { return !command_.empty(); }
  bool running() const { return state_ == HelperState::kRunning; }
  bool starting() const { return state_ == HelperState::kStarting; }
  HelperState state() const { return state_; }

  // Told each time the state changes.
  void OnStateChange(std::function<void(HelperState)> listener) { listener_ = std::move(listener); }

 private:
  void FinishStart();
  void Stop(HelperState state);
  void Cancel();
  void CloseAll();
  void SetState(HelperState state);

  std::vector<std::string> command_;
  pid_t pid_ = -1;
  int toHelper_ = -1;
  int fromHelper_ = -1;
  int errors_ = -1;
  HelperState state_ = HelperState::kNotStarted;
  std::function<void(HelperState)> listener_;
};

// The status a request answers when the helper was not there to carry it out.
Status StatusWithoutHelper(HelperState state);

// Why pkexec, or the helper, ended before the helper's first answer: from its exit status and
// what it wrote to its standard error.
HelperState WhyItDidNotStart(int waitStatus, const std::string& errorText);

}  // namespace korvel::route_helper

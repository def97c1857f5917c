#include "programs/linux/RouteGuardian.h"

#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <type_traits>

#include "platform/linux/LinuxIpHelper.h"

namespace korvel {

namespace {

enum NoteKind : uint32_t { kCreated = 1, kForgotten = 2, kGoodbye = 3 };

// One message on the socket. Both ends are the same program image, so the row travels as it is.
struct Note {
  uint32_t kind = 0;
  ForwardRow route;
};
static_assert(std::is_trivially_copyable_v<Note>);

// A logout or a terminal's hang-up reaches the whole session; the guardian outlives such a
// signal until the program itself has gone, so that it can still clean up after it.
void IgnoreSessionSignals() {
  for (int signalNumber : {SIGHUP, SIGINT, SIGQUIT, SIGTERM}) {
    signal(signalNumber, SIG_IGN);
  }
}

// The guardian's whole life: record what it hears until the socket closes, then delete what is
// left unless the program said goodbye.
[[noreturn]] void GuardRoutes(int socket) {
  IgnoreSessionSignals();
  prctl(PR_SET_NAME, "korvel-guardian", 0, 0, 0);

  TemporaryRouteRecord record;
  bool goodbye = false;
  for (;;) {
    Note note;
    const ssize_t got = recv(socket, &note, sizeof note, 0);
    if (got < 0 && errno == EINTR) {
      continue;
    }
    // Closed, failed, or not a whole note: the program is gone.
    if (got != static_cast<ssize_t>(sizeof note)) {
      break;
    }
    if (note.kind == kGoodbye) {
      goodbye = true;
      break;
    }
    if (note.kind == kCreated) {
      record.Created(note.route);
    } else if (note.kind == kForgotten) {
      record.Forgotten(note.route);
    }
  }
  if (!goodbye && !record.routes().empty()) {
    linux_platform::LinuxIpHelper platform;
    DeleteRecordedRoutes(platform, record);
  }
  _exit(0);
}

}  // namespace

RouteGuardian::RouteGuardian() {
  int ends[2];
  if (socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, ends) != 0) {
    return;
  }
  const pid_t child = fork();
  if (child == 0) {
    close(ends[0]);
    GuardRoutes(ends[1]);
  }
  close(ends[1]);
  if (child < 0) {
    close(ends[0]);
    return;
  }
  socket_ = ends[0];
}

RouteGuardian::~RouteGuardian() {
  if (socket_ < 0) {
    return;
  }
  Tell(kGoodbye, ForwardRow{});
  close(socket_);
}

void RouteGuardian::Created(const ForwardRow& route) {
  Tell(kCreated, route);
}

void RouteGuardian::Forgotten(const ForwardRow& route) {
  Tell(kForgotten, route);
}

// A guardian that has gone cannot be told anything; the program goes on without it.
void RouteGuardian::Tell(uint32_t kind, const ForwardRow& route) {
  if (socket_ < 0) {
    return;
  }
  Note note;
  note.kind = kind;
  note.route = route;
  while (send(socket_, &note, sizeof note, MSG_NOSIGNAL) < 0 && errno == EINTR) {
  }
}

}  // namespace korvel

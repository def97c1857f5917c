#include "programs/linux/RouteGuardian.h"

#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <type_traits>
#include <vector>

#include "platform/linux/LinuxIpHelper.h"

namespace korvel {

namespace {

enum NoteKind : uint32_t { kCreated = 1, kForgotten = 2, kGoodbye = 3, kCreating = 4 };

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

// A session of its own: signals to the program's process group or session do not reach it. The
// program's other descriptors (its display connection, its netlink socket) are not the
// guardian's to hold open.
void LeaveTheProgramsSession(int socket) {
  setsid();
  if (socket != STDERR_FILENO + 1) {
    dup2(socket, STDERR_FILENO + 1);
  }
  close_range(STDERR_FILENO + 2, ~0U, 0);
}

// The guardian's whole life: record what it hears until the socket closes, then delete what is
// left unless the program said goodbye.
[[noreturn]] void GuardRoutes(int socket) {
  LeaveTheProgramsSession(socket);
  socket = STDERR_FILENO + 1;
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
    if (note.kind == kCreating) {
      record.Creating(note.route);
    } else if (note.kind == kCreated) {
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
  Start();
}

RouteGuardian::~RouteGuardian() {
  watch_.reset();
  if (socket_ < 0) {
    return;
  }
  Send(kGoodbye, ForwardRow{});
  close(socket_);
}

void RouteGuardian::Start() {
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
  child_ = child;
}

// The old guardian is gone (its end of the socket closed): reap it, start another and tell it
// every route the old one knew, those being made included.
void RouteGuardian::Replace() {
  const bool watching = watch_ != nullptr;
  watch_.reset();
  if (socket_ >= 0) {
    close(socket_);
    socket_ = -1;
  }
  if (child_ > 0) {
    waitpid(child_, nullptr, 0);
    child_ = -1;
  }
  Start();
  std::vector<ForwardRow> made = told_.routes();
  for (const ForwardRow& route : told_.pending()) {
    made.erase(std::find(made.begin(), made.end(), route));
    Send(kCreating, route);
  }
  for (const ForwardRow& route : made) {
    Send(kCreated, route);
  }
  if (watching) {
    WatchFromEventLoop();
  }
}

// The guardian never writes: the socket turns readable only when its end has closed.
void RouteGuardian::WatchFromEventLoop() {
  if (socket_ < 0) {
    return;
  }
  watch_ = std::make_unique<QSocketNotifier>(socket_, QSocketNotifier::Read);
  QObject::connect(watch_.get(), &QSocketNotifier::activated, [this] {
    char byte = 0;
    if (recv(socket_, &byte, sizeof byte, MSG_PEEK | MSG_DONTWAIT) == 0) {
      Replace();
    }
  });
}

void RouteGuardian::Creating(const ForwardRow& route) {
  told_.Creating(route);
  Tell(kCreating, route);
}

void RouteGuardian::Created(const ForwardRow& route) {
  told_.Created(route);
  Tell(kCreated, route);
}

void RouteGuardian::Forgotten(const ForwardRow& route) {
  told_.Forgotten(route);
  Tell(kForgotten, route);
}

// A note refused because the other end has closed means the guardian has gone: a new one hears
// of everything, this note included (told_ already holds it).
void RouteGuardian::Tell(uint32_t kind, const ForwardRow& route) {
  if (socket_ < 0 || Send(kind, route) || (errno != EPIPE && errno != ECONNRESET)) {
    return;
  }
  Replace();
}

bool RouteGuardian::Send(uint32_t kind, const ForwardRow& route) {
  Note note;
  note.kind = kind;
  note.route = route;
  for (;;) {
    if (send(socket_, &note, sizeof note, MSG_NOSIGNAL) >= 0) {
      return true;
    }
    if (errno != EINTR) {
      return false;
    }
  }
}

}  // namespace korvel

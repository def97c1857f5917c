#include "ui/qt/TerminationSignals.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <QApplication>
#include <QDialog>
#include <QSocketNotifier>
#include <cerrno>
#include <iterator>

namespace korvel {

namespace {

constexpr int kSignals[] = {SIGTERM, SIGHUP, SIGINT};

// The handler's only state: async-signal-safe code can do no more than write to it.
volatile sig_atomic_t gWriteEnd = -1;
struct sigaction gPrevious[std::size(kSignals)];

extern "C" void OnTerminationSignal(int signalNumber) {
  const int savedErrno = errno;
  const unsigned char byte = static_cast<unsigned char>(signalNumber);
  // A full pipe already holds a wake-up; the byte may be dropped.
  [[maybe_unused]] ssize_t written = write(gWriteEnd, &byte, 1);
  errno = savedErrno;
}

void RestoreHandlers(size_t count) {
  for (size_t i = 0; i < count; ++i) {
    sigaction(kSignals[i], &gPrevious[i], nullptr);
  }
}

}  // namespace

TerminationSignals::TerminationSignals(QObject* parent) : QObject(parent) {
  int ends[2];
  if (pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0) {
    return;
  }
  readEnd_ = ends[0];
  gWriteEnd = ends[1];

  struct sigaction action = {};
  action.sa_handler = OnTerminationSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  for (size_t i = 0; i < std::size(kSignals); ++i) {
    if (sigaction(kSignals[i], &action, &gPrevious[i]) != 0) {
      RestoreHandlers(i);
      close(ends[0]);
      close(ends[1]);
      readEnd_ = -1;
      gWriteEnd = -1;
      return;
    }
  }
  notifier_ = new QSocketNotifier(readEnd_, QSocketNotifier::Read, this);
  connect(notifier_, &QSocketNotifier::activated, this, &TerminationSignals::Drain);
  connect(this, &TerminationSignals::received, this, [] { RejectModalDialogs(); });
}

TerminationSignals::~TerminationSignals() {
  if (notifier_ == nullptr) {
    return;
  }
  RestoreHandlers(std::size(kSignals));
  const int writeEnd = gWriteEnd;
  gWriteEnd = -1;
  close(writeEnd);
  close(readEnd_);
}

void TerminationSignals::Drain() {
  unsigned char bytes[64];
  ssize_t count;
  while ((count = read(readEnd_, bytes, sizeof bytes)) > 0) {
    for (ssize_t i = 0; i < count; ++i) {
      emit received(bytes[i]);
    }
  }
}

// Each rejected dialog leaves its event loop once control comes back to it, so the loops
// unwind in order and each dialog's owner tears it down as after Escape.
void RejectModalDialogs() {
  while (QWidget* popup = QApplication::activePopupWidget()) {
    popup->close();
    if (QApplication::activePopupWidget() == popup) {
      break;
    }
  }
  while (QWidget* modal = QApplication::activeModalWidget()) {
    auto* dialog = qobject_cast<QDialog*>(modal);
    if (dialog == nullptr) {
      modal->close();
    } else {
      dialog->reject();
    }
    if (QApplication::activeModalWidget() == modal) {
      break;
    }
  }
}

}  // namespace korvel

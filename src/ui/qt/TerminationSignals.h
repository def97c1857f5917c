#pragma once

#include <QObject>

class QSocketNotifier;

namespace korvel {

// Makes SIGTERM, SIGHUP and SIGINT end the program the way Escape does: every open dialog is
// rejected, innermost first, so the normal teardown runs. The signal handler only writes a byte
// to a pipe; the rejecting happens on the GUI thread when the pipe's notifier fires. One
// instance at a time; the previous handlers come back when it is destroyed.
class TerminationSignals : public QObject {
  Q_OBJECT

 public:
  explicit TerminationSignals(QObject* parent = nullptr);
  ~TerminationSignals() override;

  // False when the pipe or a handler could not be set up; the signals then keep their default.
  bool installed() const { return notifier_ != nullptr; }

 signals:
  void received(int signalNumber);

 private:
  void Drain();

  int readEnd_ = -1;
  QSocketNotifier* notifier_ = nullptr;
};

// Ends every open modal dialog and popup as Escape would, innermost first.
void RejectModalDialogs();

}  // namespace korvel

#pragma once

#include <QMessageBox>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "adapters/AdapterList.h"
#include "app/DialogSession.h"
#include "app/KorvelDlg.h"
#include "platform/memory/InMemoryIpHelper.h"
#include "support/Ipv4.h"
#include "ui/qt/KorvelDialog.h"
#include "ui/qt/LogListView.h"

#include <ostream>

class QWidget;

// Test failures show texts as text.
inline void PrintTo(const QString& text, std::ostream* out) {
  *out << '"' << text.toStdString() << '"';
}

namespace korvel {

using test::Ipv4;

// Drops every look for a window still pending, so that one a failed test left behind cannot act
// on the next test's windows. Called after each test.
void ForgetPendingLooks();

// Calls action with the first modal window other than `beneath` that opens, once it is active,
// from inside that window's own event loop (a modal window's run is a nested loop, so a test can
// only act on it from there).
void WhenModalOpens(std::function<void(QWidget&)> action, QWidget* beneath = nullptr);

// The same for a popup menu.
void WhenPopupOpens(std::function<void(QWidget&)> action);

// Is a popup open the next time events are processed? Closes it if so.
void CheckForPopup(bool& opened);

// What a message box showed.
struct SeenMessage {
  QString title;
  QString text;
  QMessageBox::Icon icon = QMessageBox::NoIcon;
  int buttonCount = 0;
  QMessageBox::StandardButtons standardButtons;
  QWidget* parent = nullptr;
  QStringList windowsBeside;  // class names of the other visible top-level windows
  bool shown = false;
};

// Answers the next message box with its OK button, recording what it showed.
void AnswerNextMessageBox(SeenMessage& seen, QWidget* beneath = nullptr);

// A key press and release, delivered where the keyboard focus is, as a user's would be.
void PressKey(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);

// The control id of the widget, or of the control it is part of; -1 for none.
int ControlIdOf(const QWidget* widget);

template <class Widget>
Widget* FindControl(const QWidget& dialog, int id) {
  return dialog.findChild<Widget*>(QStringLiteral("ctl%1").arg(id));
}

// Texts of every row of the log.
std::vector<std::string> LogRows(const QWidget& dialog);

// A platform with two adapters, A (192.168.1.20, gateway 192.168.1.1, interface 2) and B
// (10.1.2.3, gateway 10.1.2.254, interface 3), and a small routing table.
void ArrangeTwoAdapters(InMemoryIpHelper& platform);

struct TwoAdapterPlatform : InMemoryIpHelper {
  TwoAdapterPlatform() { ArrangeTwoAdapters(*this); }
};

// The main dialog's window, opened on the in-memory platform as start-up would open it, shown
// and active, but run without a modal loop of its own so that the test drives it.
class RouteChangeGate;

class OpenDialog {
 public:
  // Route changes pass the gate, when one is given, as in the program.
  explicit OpenDialog(InMemoryIpHelper& platform, RouteChangeGate* gate = nullptr);
  ~OpenDialog();

  KorvelDialog& window() { return *window_; }
  CKorvelDlg& logic() { return logic_; }
  LogListView& log();

  template <class Widget>
  Widget* Control(int id) {
    return FindControl<Widget>(*window_, id);
  }
  std::string EditText(int id);
  void SetEditText(int id, const QString& text);
  void Click(int buttonId);

 private:
  AdapterList adapters_;
  CKorvelDlg logic_;
  std::unique_ptr<KorvelDialog> window_;
  std::optional<DialogSession> session_;
};

}  // namespace korvel

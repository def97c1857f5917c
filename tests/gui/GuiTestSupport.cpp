/*
 * Drives the dialog and the windows it opens from within a single-threaded test. Because a modal
 * window or popup runs its own nested event loop, a test first queues a look as a zero-delay timer
 * and then triggers the window; the timer fires inside the nested loop and acts there. Looks carry
 * the number of the test that queued them, and raising that number turns the leftovers into
 * no-ops. OpenDialog builds the adapters, logic, window and session in that order and waits for
 * activation, which the focus and key helpers rely on.
 */
#include "gui/GuiTestSupport.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "support/PlatformFixtures.h"
#include "ui/qt/LogListModel.h"
#include "ui/qt/TemplateBuilder.h"

namespace korvel {

namespace {

// A window that is about to run its loop is shown before the loop starts, so it is normally
// found at the first look; the bound only keeps a missing window from spinning forever.
constexpr int kLooks = 1000;

// Looks belong to the test that was running when they were asked for.
int gTestGeneration = 0;

// Each look is one timer shot that queues the next if nothing was found. The count is tested after
// the search, so starting at 1000 allows 1001 looks before the failure is reported.
void LookFor(std::function<QWidget*()> find, std::function<void(QWidget&)> action, int looksLeft) {
  QTimer::singleShot(0, [find = std::move(find), action = std::move(action), looksLeft,
                         generation = gTestGeneration]() mutable {
    // A look from an earlier test ends silently: it neither acts nor reports a failure in the
    // wrong test.
    if (generation != gTestGeneration) {
      return;
    }
    if (QWidget* found = find()) {
      action(*found);
      return;
    }
    if (looksLeft == 0) {
      ADD_FAILURE() << "the expected window did not open";
      return;
    }
    LookFor(std::move(find), std::move(action), looksLeft - 1);
  });
}

}  // namespace

void ForgetPendingLooks() {
  // The timers are not cancelled; they still fire, but no longer match.
  ++gTestGeneration;
}

void WhenModalOpens(std::function<void(QWidget&)> action, QWidget* beneath) {
  // `beneath` is a modal window already open, which would otherwise be taken for the new one at
  // once. Until the new one is active the search returns nullptr, which means look again.
  LookFor(
      [beneath]() -> QWidget* {
        QWidget* modal = QApplication::activeModalWidget();
        return modal != beneath && modal != nullptr && modal->isActiveWindow() ? modal : nullptr;
      },
      std::move(action), kLooks);
}

void WhenPopupOpens(std::function<void(QWidget&)> action) {
  LookFor([] { return QApplication::activePopupWidget(); }, std::move(action), kLooks);
}

// Looks just once and reports no failure. `opened` is only ever set to true, so the caller must
// start it at false and keep it alive until events have been processed.
void CheckForPopup(bool& opened) {
  QTimer::singleShot(0, [&opened, generation = gTestGeneration] {
    if (generation != gTestGeneration) {
      return;
    }
    if (QWidget* popup = QApplication::activePopupWidget()) {
      opened = true;
      popup->close();
    }
  });
}

void AnswerNextMessageBox(SeenMessage& seen, QWidget* beneath) {
  WhenModalOpens(
      [&seen](QWidget& modal) {
        auto* box = qobject_cast<QMessageBox*>(&modal);
        if (box == nullptr) {
          ADD_FAILURE() << "a modal window that is no message box opened: "
                        << modal.metaObject()->className();
          // Closing it ends its loop; otherwise the test would hang there instead of failing.
          modal.close();
          return;
        }
        // Everything is recorded before the click, since that ends the box. `seen` must outlive
        // the look.
        seen.shown = true;
        seen.title = box->windowTitle();
        seen.text = box->text();
        seen.icon = box->icon();
        seen.parent = box->parentWidget();
        for (QWidget* window : QApplication::topLevelWidgets()) {
          if (window != box && window->isVisible()) {
            seen.windowsBeside << window->metaObject()->className();
          }
        }
        seen.buttonCount = static_cast<int>(box->buttons().size());
        seen.standardButtons = box->standardButtons();
        if (QAbstractButton* ok = box->button(QMessageBox::Ok)) {
          ok->click();
        } else {
          box->close();
        }
      },
      beneath);
}

void PressKey(Qt::Key key, Qt::KeyboardModifiers modifiers) {
  QWidget* target = QApplication::focusWidget();
  // An open popup receives the keys although the focus widget beneath it stays the same, so it
  // takes precedence.
  if (QWidget* popup = QApplication::activePopupWidget()) {
    target = popup->focusWidget() != nullptr ? popup->focusWidget() : popup;
  }
  // The assertion leaves only this function; the calling test goes on.
  ASSERT_NE(target, nullptr) << "nothing has the keyboard focus";
  QTest::keyClick(target, key, modifiers);
}

int ControlIdOf(const QWidget* widget) {
  // Clicks and focus often land on an inner part, such as a list's viewport, that has no id
  // itself; its nearest ancestor with one answers.
  for (; widget != nullptr; widget = widget->parentWidget()) {
    const QVariant id = widget->property(kControlIdProperty);
    if (id.isValid()) {
      return id.toInt();
    }
  }
  return -1;
}

std::vector<std::string> LogRows(const QWidget& dialog) {
  auto* log = FindControl<LogListView>(dialog, kIdLogView);
  std::vector<std::string> rows;
  // A dialog without a log yields the same empty result as an empty log.
  if (log == nullptr) {
    return rows;
  }
  const LogListModel& model = log->logModel();
  for (int row = 0; row < model.rowCount(); ++row) {
    rows.emplace_back(model.Line(row));
  }
  return rows;
}

void ArrangeTwoAdapters(InMemoryIpHelper& platform) {
  AdapterRecord a = MakeAdapter(2, "eth0", {{"192.168.1.20", "255.255.255.0"}}, "192.168.1.1");
  a.name = "eth0";
  AdapterRecord b = MakeAdapter(3, "eth1", {{"10.1.2.3", "255.255.255.0"}}, "10.1.2.254");
  b.name = "eth1";
  platform.adapters = {a, b};
  platform.interfaceMetrics = {{2, 25}, {3, 35}};
  platform.rows = {
      InMemoryIpHelper::Route(Ipv4(0, 0, 0, 0), Ipv4(0, 0, 0, 0), Ipv4(192, 168, 1, 1), 2, 25),
      InMemoryIpHelper::Route(Ipv4(192, 168, 1, 0), Ipv4(255, 255, 255, 0), Ipv4(0, 0, 0, 0), 2,
                              281, kForwardTypeDirect, kForwardProtoLocal),
  };
}

OpenDialog::OpenDialog(InMemoryIpHelper& platform, RouteChangeGate* gate)
    : adapters_(platform),
      logic_(adapters_),
      window_(std::make_unique<KorvelDialog>(logic_, gate)) {
  session_.emplace(logic_, *window_);
  window_->show();
  window_->activateWindow();
  // EXPECT rather than ASSERT, because ASSERT returns from the function and cannot be used in a
  // constructor.
  EXPECT_TRUE(QTest::qWaitForWindowActive(window_.get())) << "the dialog never became active";
}

OpenDialog::~OpenDialog() {
  window_->hide();
  // The session was built on the window, so it has to go first.
  session_.reset();
  window_.reset();
}

LogListView& OpenDialog::log() {
  // The lookup gives nullptr when the id or the widget type does not match, so this and the
  // helpers below need a control that exists.
  return *Control<LogListView>(kIdLogView);
}

std::string OpenDialog::EditText(int id) {
  return Control<QLineEdit>(id)->text().toStdString();
}

void OpenDialog::SetEditText(int id, const QString& text) {
  Control<QLineEdit>(id)->setText(text);
}

void OpenDialog::Click(int buttonId) {
  // If the click opens a modal window, this call returns only after that window closes, so
  // WhenModalOpens must be called beforehand.
  QTest::mouseClick(Control<QPushButton>(buttonId), Qt::LeftButton);
}

}  // namespace korvel

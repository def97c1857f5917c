// Start-up and the end of the program: the application object over the Qt host.
#include <gtest/gtest.h>

#include <signal.h>

#include <cstring>

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "app/KorvelApp.h"
#include "gui/GuiTestSupport.h"
#include "ui/qt/QtDialogHost.h"
#include "ui/qt/TerminationSignals.h"

namespace korvel {
namespace {

// Hidden windows are in this list too, so a dialog that was only hidden and not destroyed still
// counts as existing.
bool AnyDialogWindowExists() {
  for (QWidget* window : QApplication::topLevelWidgets()) {
    if (qobject_cast<KorvelDialog*>(window) != nullptr) {
      return true;
    }
  }
  return false;
}

class Startup : public ::testing::Test {
 protected:
  // Members are built in this order and destroyed in reverse, so the application goes before the
  // host and platform it was given.
  TwoAdapterPlatform platform;
  QtDialogHost host;
  CKorvelApp app{platform, host};
};

TEST_F(Startup, FailedCheckShowsItsMessageWithoutOwnerAndNoDialog) {
  platform.failures[InMemoryIpHelper::Call::kSocketStartup] = 10091;
  SeenMessage seen;
  // The answer is arranged first because InitInstance itself shows the message, and the test gets
  // no turn until it returns.
  AnswerNextMessageBox(seen);
  EXPECT_FALSE(app.InitInstance());
  EXPECT_TRUE(seen.shown);
  EXPECT_EQ(seen.text, "Windows sockets initialization failed.");
  EXPECT_EQ(seen.parent, nullptr);
  EXPECT_EQ(seen.icon, QMessageBox::Warning);
  EXPECT_EQ(seen.standardButtons, QMessageBox::Ok);
  EXPECT_EQ(seen.title, QCoreApplication::applicationName());
  EXPECT_TRUE(seen.windowsBeside.isEmpty()) << seen.windowsBeside.join(' ').toStdString();
  // No adapter query shows that start-up stopped at the failed check instead of going on to build
  // the dialog's contents.
  EXPECT_EQ(platform.calls[InMemoryIpHelper::Call::kGetAdaptersInfo], 0);
}

TEST_F(Startup, RunsTheDialogUntilEscapeAndThenRemovesIt) {
  // Both values are copied while the dialog is open, since the widgets are gone by the time
  // InitInstance has returned.
  QString title;
  QString cai;
  WhenModalOpens([&](QWidget& modal) {
    title = modal.windowTitle();
    cai = FindControl<QLineEdit>(modal, kIdCai)->text();
    PressKey(Qt::Key_Escape);
  });
  // The result is false after a normal run as well as after a failed check, so it does not tell
  // the two apart.
  EXPECT_FALSE(app.InitInstance());
  EXPECT_TRUE(title.startsWith("Korvel"));
  EXPECT_EQ(cai, "12");
  QApplication::processEvents();
  EXPECT_FALSE(AnyDialogWindowExists());
}

TEST_F(Startup, RoutesOfTheRouteHandlerGoWhenTheDialogEnds) {
  WhenModalOpens([&](QWidget& modal) {
    QTest::mouseClick(FindControl<QPushButton>(modal, kIdHandlerAdd), Qt::LeftButton);
    EXPECT_EQ(platform.rows.back().dwForwardDest, Ipv4(12, 0, 0, 0));
    PressKey(Qt::Key_Escape);
  });
  app.InitInstance();
  for (const ForwardRow& row : platform.rows) {
    EXPECT_NE(row.dwForwardDest, Ipv4(12, 0, 0, 0)) << "the handler's route outlived the dialog";
  }
}

// A termination signal ends the program as Escape would, with the same teardown.
class TerminationSignal : public ::testing::TestWithParam<int> {
 protected:
  TwoAdapterPlatform platform;
  QtDialogHost host;
  CKorvelApp app{platform, host};
  // Declared last, so the signal handlers are in place after the application is built and are
  // given back before it is destroyed.
  TerminationSignals signalHandling;
};

TEST_P(TerminationSignal, RejectsTheDialogAndRunsItsTeardown) {
  // With no handler installed, raise() would take the default action and kill the whole test
  // process, so the test stops here instead.
  ASSERT_TRUE(signalHandling.installed());
  // Neither Rejected (0) nor Accepted (1), so a dialog that never finished cannot pass for a
  // rejected one.
  int result = -1;
  WhenModalOpens([&](QWidget& modal) {
    auto* dialog = qobject_cast<QDialog*>(&modal);
    ASSERT_NE(dialog, nullptr);
    QObject::connect(dialog, &QDialog::finished, [&result](int code) { result = code; });
    QTest::mouseClick(FindControl<QPushButton>(modal, kIdHandlerAdd), Qt::LeftButton);
    raise(GetParam());
  });
  app.InitInstance();
  EXPECT_EQ(result, QDialog::Rejected);
  for (const ForwardRow& row : platform.rows) {
    EXPECT_NE(row.dwForwardDest, Ipv4(12, 0, 0, 0));
  }
}

TEST_P(TerminationSignal, EndsAMessageBoxAndTheDialogBeneathIt) {
  int result = -1;
  bool messageEnded = false;
  WhenModalOpens([&](QWidget& dialog) {
    QObject::connect(qobject_cast<QDialog*>(&dialog), &QDialog::finished,
                     [&result](int code) { result = code; });
    // One past 255, the largest value of an address byte, so that Return brings up a message box
    // over the dialog.
    FindControl<QLineEdit>(dialog, kIdCai)->setText("256");
    // Has to be arranged before Return is pressed, because the box opens as a result of that key.
    WhenModalOpens(
        [&](QWidget& box) {
          QObject::connect(qobject_cast<QDialog*>(&box), &QDialog::finished,
                           [&messageEnded] { messageEnded = true; });
          raise(GetParam());
        },
        &dialog);
    PressKey(Qt::Key_Return);
  });
  app.InitInstance();
  EXPECT_TRUE(messageEnded);
  EXPECT_EQ(result, QDialog::Rejected);
}

INSTANTIATE_TEST_SUITE_P(TermHupInt, TerminationSignal, ::testing::Values(SIGTERM, SIGHUP, SIGINT),
                         [](const ::testing::TestParamInfo<int>& info) {
                           // Gives TERM, HUP and INT, which are valid as test name suffixes.
                           return std::string(sigabbrev_np(info.param));
                         });

TEST(TerminationSignals, GiveBackThePreviousHandlers) {
  struct sigaction before = {};
  // With a null new action, sigaction only reports the current one and changes nothing.
  sigaction(SIGTERM, nullptr, &before);
  {
    // Lives only to the end of this block; its destructor must put the earlier handler back before
    // the last query.
    TerminationSignals signalHandling;
    struct sigaction during = {};
    sigaction(SIGTERM, nullptr, &during);
    EXPECT_NE(during.sa_handler, before.sa_handler);
  }
  struct sigaction after = {};
  sigaction(SIGTERM, nullptr, &after);
  EXPECT_EQ(after.sa_handler, before.sa_handler);
}

}  // namespace
}  // namespace korvel

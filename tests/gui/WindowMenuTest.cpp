// The window menu and the About box it leads to.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QCursor>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include "gui/GuiTestSupport.h"
#include "ui/qt/AboutBox.h"
#include "ui/qt/DialogUnits.h"

namespace korvel {
namespace {

// The entries of a menu; separators as "-".
QStringList Entries(QWidget& popup) {
  // An action's text keeps the ampersand of its access key, so expected entries are written as
  // "&Close", not "Close".
  QStringList entries;
  for (QAction* action : popup.actions()) {
    entries << (action->isSeparator() ? QStringLiteral("-") : action->text());
  }
  return entries;
}

// The Menu key as X11 delivers it: first a context-menu event of the keyboard to the window,
// which the toolkit hands to the control with the focus, then the key itself.
void PressMenuKey() {
  QWidget* focus = QApplication::focusWidget();
  // A failed ASSERT leaves only this helper. The calling test goes on, and then fails on its own
  // checks because no menu opened.
  ASSERT_NE(focus, nullptr) << "nothing has the keyboard focus";
  QContextMenuEvent event(QContextMenuEvent::Keyboard, QPoint(), QCursor::pos());
  // Sent to the native window and not to the focused widget, so that the toolkit's own forwarding
  // is tested too. sendEvent does not take ownership, so the event may live on the stack.
  QApplication::sendEvent(focus->window()->windowHandle(), &event);
  PressKey(Qt::Key_Menu);
}

class WindowMenu : public ::testing::Test {
 protected:
  // A point on the dialog's bare background: between the two groups of the right column.
  QPoint Background() {
    // Geometry is relative to the parent, so the two rectangles can be compared only while both
    // controls share one. With the upper one ending at 100 and the lower one starting at 120, the
    // point lies at height 110.
    const QRect handlerList = dialog.Control<QWidget>(kIdHandlerList)->geometry();
    const QRect clear = dialog.Control<QWidget>(kIdLogClear)->geometry();
    return QPoint(clear.center().x(), (handlerList.bottom() + clear.top()) / 2);
  }
  // Through the window, as the platform delivers it, so that the toolkit makes the context
  // event out of the click itself.
  void RightClick(QWidget* widget, QPoint at) {
    // The click goes to the window, so the point is first translated from the widget's coordinates
    // to the window's.
    QTest::mouseClick(dialog.window().windowHandle(), Qt::RightButton, Qt::NoModifier,
                      widget->mapTo(&dialog.window(), at));
  }

  TwoAdapterPlatform platform;
  OpenDialog dialog{platform};
};

TEST_F(WindowMenu, RightClickOnTheBackgroundOpensIt) {
  // Guards the test's premise: if a layout change put a control at this point, the click would no
  // longer test the background.
  ASSERT_EQ(dialog.window().childAt(Background()), nullptr);
  QStringList entries;
  // The entries are compared straight after the click, so the callback must be in place before it
  // and run while the menu is open.
  WhenPopupOpens([&](QWidget& popup) {
    entries = Entries(popup);
    PressKey(Qt::Key_Escape);
  });
  RightClick(&dialog.window(), Background());
  EXPECT_EQ(entries, (QStringList{"Mi&nimize", "&Close", "-", "&About Korvel..."}));
  // Escape closes the menu only; the same key must not reach the dialog and end it.
  EXPECT_TRUE(dialog.window().isVisible());
}

TEST_F(WindowMenu, RightClickOnALabelOpensIt) {
  QLabel* label = nullptr;
  // Labels are found by their text. If several read "Gate", the last one is used, and any of them
  // serves here.
  for (QLabel* candidate : dialog.window().findChildren<QLabel*>()) {
    if (candidate->text() == "Gate") {
      label = candidate;
    }
  }
  ASSERT_NE(label, nullptr);
  bool opened = false;
  WhenPopupOpens([&](QWidget& popup) {
    opened = true;
    popup.close();
  });
  RightClick(label, label->rect().center());
  EXPECT_TRUE(opened);
}

// The log has a menu of its own (LogReadingTest).
TEST_F(WindowMenu, RightClickOnAControlOpensNoWindowMenu) {
  for (int id : {kIdOk, kIdRouteList}) {
    SCOPED_TRACE(id);
    QWidget* target = dialog.Control<QWidget>(id);
    bool opened = false;
    CheckForPopup(opened);
    RightClick(target, target->rect().center());
    // Lets queued events run, so that a menu opening with a delay would still be noticed.
    QApplication::processEvents();
    EXPECT_FALSE(opened);
  }
}

// One way to open the menu from the keyboard. The name becomes the test's suffix, so it must be
// unique and made of letters and digits; focus is the id of the control that has the keyboard.
struct MenuKey {
  const char* name;
  Qt::Key key;
  Qt::KeyboardModifiers modifiers;
  int focus;
};

// GoogleTest finds this by the argument's namespace and prints the name in place of the struct's
// raw bytes.
void PrintTo(const MenuKey& c, std::ostream* out) {
  *out << c.name;
}

class WindowMenuKeys : public ::testing::TestWithParam<MenuKey> {
 protected:
  TwoAdapterPlatform platform;
};

TEST_P(WindowMenuKeys, OpenIt) {
  OpenDialog dialog(platform);
  // Must come before the key, since PressMenuKey starts from whichever widget has the focus.
  dialog.Control<QWidget>(GetParam().focus)->setFocus();
  QStringList entries;
  WhenPopupOpens([&](QWidget& popup) {
    entries = Entries(popup);
    popup.close();
  });
  // The Menu key arrives as two events, which the helper imitates; Shift+F10 is a plain key press.
  if (GetParam().key == Qt::Key_Menu) {
    PressMenuKey();
  } else {
    PressKey(GetParam().key, GetParam().modifiers);
  }
  // Index 3 follows Minimize, Close and the separator. For a shorter list value() returns an empty
  // string, so a menu that never opened fails the comparison without an out-of-range access.
  EXPECT_EQ(entries.value(3), "&About Korvel...") << entries.join(", ").toStdString();
}

// The log is included although a right click there brings up its own menu: from the keyboard, the
// window menu opens there as well.
INSTANTIATE_TEST_SUITE_P(
    MenuAndShiftF10, WindowMenuKeys,
    ::testing::Values(MenuKey{"MenuOnOk", Qt::Key_Menu, Qt::NoModifier, kIdOk},
                      MenuKey{"MenuInCai", Qt::Key_Menu, Qt::NoModifier, kIdCai},
                      MenuKey{"MenuInGate", Qt::Key_Menu, Qt::NoModifier, kIdGate},
                      MenuKey{"MenuInSrcIp", Qt::Key_Menu, Qt::NoModifier, kIdSrcIp},
                      MenuKey{"MenuInLog", Qt::Key_Menu, Qt::NoModifier, kIdLogView},
                      MenuKey{"ShiftF10OnOk", Qt::Key_F10, Qt::ShiftModifier, kIdOk},
                      MenuKey{"ShiftF10InSrcIp", Qt::Key_F10, Qt::ShiftModifier, kIdSrcIp}),
    [](const ::testing::TestParamInfo<MenuKey>& info) { return info.param.name; });

TEST_F(WindowMenu, AboutEntryOpensTheAboutBoxByItsAccessKey) {
  dialog.Click(kIdRouteList);
  // Taken before the About box opens and compared afterwards, so a line written by opening or
  // closing it would show.
  const std::vector<std::string> log = LogRows(dialog.window());
  QString aboutTitle;
  WhenPopupOpens([&](QWidget&) {
    // Nested because the About box can open only from the menu. The waiter has to be set before A,
    // the access key of "&About Korvel...", is pressed.
    WhenModalOpens(
        [&](QWidget& about) {
          aboutTitle = about.windowTitle();
          PressKey(Qt::Key_Return);
        },
        nullptr);
    PressKey(Qt::Key_A);
  });
  PressMenuKey();
  EXPECT_EQ(aboutTitle, "About Korvel");
  EXPECT_TRUE(dialog.window().isVisible());
  EXPECT_EQ(LogRows(dialog.window()), log);
  EXPECT_EQ(dialog.EditText(kIdCai), "12");
}

TEST_F(WindowMenu, MinimizeEntryMinimizes) {
  // N is the access key in "Mi&nimize"; M would not select the entry.
  WhenPopupOpens([](QWidget&) { PressKey(Qt::Key_N); });
  PressMenuKey();
  EXPECT_TRUE(dialog.window().isMinimized());
}

TEST_F(WindowMenu, CloseEntryEndsTheDialogAsEscapeDoes) {
  QSignalSpy finished(&dialog.window(), &QDialog::finished);
  WhenPopupOpens([](QWidget&) { PressKey(Qt::Key_C); });
  PressMenuKey();
  // Stops here if nothing was emitted, since the next line reads the first argument of the first
  // emission.
  ASSERT_EQ(finished.count(), 1);
  EXPECT_EQ(finished.at(0).at(0).toInt(), QDialog::Rejected);
}

// The About box on its own.
class AboutBoxTest : public ::testing::Test {
 protected:
  // A constructor cannot use ASSERT, which returns from its function, so a failure is only
  // recorded. The wait matters because no widget has the focus until the window is active.
  AboutBoxTest() {
    box.show();
    box.activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(&box));
  }
  AboutBox box;
};

TEST_F(AboutBoxTest, ShowsIconNameAndVersionAndADefaultOk) {
  EXPECT_EQ(box.windowTitle(), "About Korvel");
  const DialogUnits units = DialogUnits::ForFont(box.font());
  // The size is fixed in dialog units, which scale with the font, so the expected pixels are
  // computed from the box's own font.
  EXPECT_EQ(box.size(), QSize(units.ToPixelsX(235), units.ToPixelsY(55)));
  QStringList texts;
  const QLabel* icon = nullptr;
  for (const QLabel* label : box.findChildren<QLabel*>()) {
    // The label with a picture is the icon; the others are collected as text, in the order they
    // are found.
    if (!label->pixmap().isNull()) {
      icon = label;
    } else {
      texts << label->text();
    }
  }
  ASSERT_NE(icon, nullptr);
  ASSERT_EQ(texts.size(), 2);
  EXPECT_EQ(texts[0], "Korvel Version 1.0");
  EXPECT_FALSE(texts[1].isEmpty());
  auto* ok = FindControl<QPushButton>(box, kIdOk);
  ASSERT_NE(ok, nullptr);
  EXPECT_TRUE(ok->isDefault());
  EXPECT_EQ(QApplication::focusWidget(), ok);
  // Checks the layout from left to right: each label ends before the OK button, is wide enough to
  // show its content uncut, and starts inside the box.
  for (const QLabel* label : box.findChildren<QLabel*>()) {
    EXPECT_LT(label->geometry().right(), ok->geometry().left());
    EXPECT_LE(label->sizeHint().width(), label->width()) << label->text().toStdString();
    EXPECT_GT(label->geometry().left(), 0);
  }
  EXPECT_LT(icon->geometry().right(), box.findChildren<QLabel*>().back()->geometry().left());
}

struct AboutEnding {
  const char* name;
  std::function<void(AboutBox&)> end;
};

void PrintTo(const AboutEnding& c, std::ostream* out) {
  *out << c.name;
}

// Has no box of its own; the test builds one so that it can attach the spy before the box is
// ended.
class AboutBoxEnding : public ::testing::TestWithParam<AboutEnding> {};

TEST_P(AboutBoxEnding, EndsIt) {
  AboutBox box;
  box.show();
  box.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&box));
  QSignalSpy finished(&box, &QDialog::finished);
  GetParam().end(box);
  // Exactly one signal is expected, so an ending that finished the dialog twice would fail too.
  EXPECT_EQ(finished.count(), 1);
  EXPECT_FALSE(box.isVisible());
}

INSTANTIATE_TEST_SUITE_P(
    OkEnterEscapeClose, AboutBoxEnding,
    ::testing::Values(AboutEnding{"Ok",
                                  [](AboutBox& box) {
                                    QTest::mouseClick(FindControl<QPushButton>(box, kIdOk),
                                                      Qt::LeftButton);
                                  }},
                      AboutEnding{"Enter", [](AboutBox&) { PressKey(Qt::Key_Return); }},
                      AboutEnding{"Escape", [](AboutBox&) { PressKey(Qt::Key_Escape); }},
                      AboutEnding{"Close", [](AboutBox& box) { box.close(); }}),
    [](const ::testing::TestParamInfo<AboutEnding>& info) { return info.param.name; });

}  // namespace
}  // namespace korvel

// The main dialog's window as its template lays it out.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <array>

#include "gui/GuiTestSupport.h"
#include "ui/qt/DialogUnits.h"

namespace korvel {
namespace {

// Opens the dialog and compares its window flags, control properties, geometry and tab order with
// the expected layout. Controls are looked up by id, labels and group boxes by their text, and
// sizes given in dialog units are turned into pixels through the dialog's own font. Positions are
// compared as rectangles relative to the parent widget, which works because the controls, labels
// and frames are siblings in the window. Only the tab order test sends keys; the others just read
// the opened dialog.
class MainDialogLayout : public ::testing::Test {
 protected:
  QRect Place(int id) { return dialog.Control<QWidget>(id)->geometry(); }
  // Gives the first label whose text matches exactly, or null if there is none, so callers check
  // before they use it.
  QLabel* Label(const QString& text) {
    for (QLabel* label : dialog.window().findChildren<QLabel*>()) {
      if (label->text() == text) {
        return label;
      }
    }
    return nullptr;
  }
  QGroupBox* Group(const QString& title) {
    for (QGroupBox* group : dialog.window().findChildren<QGroupBox*>()) {
      if (group->title() == title) {
        return group;
      }
    }
    return nullptr;
  }
  // Worked out from the font in use, so the pixel expectations follow it instead of being tied to
  // one machine's font.
  DialogUnits Units() { return DialogUnits::ForFont(dialog.window().font()); }

  TwoAdapterPlatform platform;
  OpenDialog dialog{platform};
};

// How it grows is DialogGrowthTest's.
TEST_F(MainDialogLayout, OpensSizedInTheDialogFontsUnitsAsItsSmallestSize) {
  const DialogUnits units = Units();
  const QSize expected(units.ToPixelsX(570), units.ToPixelsY(271));
  EXPECT_EQ(dialog.window().size(), expected);
  // The opening size is also the minimum, so the window cannot be made smaller than its layout.
  EXPECT_EQ(dialog.window().minimumSize(), expected);
}

TEST_F(MainDialogLayout, IsAMinimisableWindowWithoutMaximizeBox) {
  const Qt::WindowFlags flags = dialog.window().windowFlags();
  // Compared for equality because Qt::Dialog contains the Qt::Window bit; a plain bit test would
  // accept a dialog-type window too.
  EXPECT_EQ(flags & Qt::WindowType_Mask, Qt::Window);
  EXPECT_TRUE(flags & Qt::WindowMinimizeButtonHint);
  EXPECT_TRUE(flags & Qt::WindowCloseButtonHint);
  EXPECT_TRUE(flags & Qt::WindowTitleHint);
  EXPECT_FALSE(flags & Qt::WindowMaximizeButtonHint);
  EXPECT_FALSE(dialog.window().isSizeGripEnabled());
}

TEST_F(MainDialogLayout, CarriesTheApplicationIcon) {
  EXPECT_FALSE(dialog.window().windowIcon().isNull());
  // An icon can be non-null and still yield no picture, for instance when its file cannot be
  // found, so a pixmap is requested as well.
  EXPECT_FALSE(dialog.window().windowIcon().pixmap(32, 32).isNull());
}

// The behaviour tests have a different struct of this name; both sit in unnamed namespaces, which
// keeps them apart when linked into one program.
struct ButtonCase {
  int id;
  const char* text;
};

TEST_F(MainDialogLayout, HasEveryButtonWithItsTextAndId) {
  // "Add Route", "Remove" and "List" each occur twice, so the text alone cannot identify a button;
  // the id does.
  const ButtonCase cases[] = {
      {kIdOk, "OK"},
      {kIdRouteAdd, "Add Route"},
      {kIdRouteRemove, "Remove"},
      {kIdRouteList, "List"},
      {kIdLogClear, "Clear"},
      {kIdHandlerAdd, "Add Route"},
      {kIdHandlerRemove, "Remove"},
      {kIdHandlerList, "List"},
  };
  for (const ButtonCase& button : cases) {
    SCOPED_TRACE(button.id);
    auto* widget = dialog.Control<QPushButton>(button.id);
    ASSERT_NE(widget, nullptr);
    EXPECT_EQ(widget->text(), QString::fromUtf8(button.text));
    EXPECT_EQ(ControlIdOf(widget), button.id);
  }
}

TEST_F(MainDialogLayout, OkAloneIsTheDefaultButton) {
  for (QPushButton* button : dialog.window().findChildren<QPushButton*>()) {
    // Checks both directions at once: OK must be the default, and no other button may be.
    EXPECT_EQ(button->isDefault(), ControlIdOf(button) == kIdOk) << ControlIdOf(button);
  }
}

TEST_F(MainDialogLayout, EditsAndSourceBoxBehaveAsTheTemplateSays) {
  EXPECT_TRUE(dialog.Control<QLineEdit>(kIdGate)->isReadOnly());
  EXPECT_FALSE(dialog.Control<QLineEdit>(kIdCai)->isReadOnly());
  EXPECT_FALSE(dialog.Control<QLineEdit>(kIdMetric)->isReadOnly());
  // No restriction to digits: whatever is typed stays for the exchange to judge.
  EXPECT_EQ(dialog.Control<QLineEdit>(kIdCai)->validator(), nullptr);
  auto* srcIp = dialog.Control<QComboBox>(kIdSrcIp);
  EXPECT_TRUE(srcIp->isEditable());
  // With NoInsert, pressing Enter in the box does not add the typed text to its list of addresses.
  EXPECT_EQ(srcIp->insertPolicy(), QComboBox::NoInsert);
}

TEST_F(MainDialogLayout, LabelsAreRightAlignedAndLeftOfTheirFields) {
  const std::pair<const char*, int> labels[] = {
      {"Src Ip", kIdSrcIp}, {"Gate", kIdGate}, {"CAI", kIdCai}, {"Metric", kIdMetric}};
  for (const auto& [text, field] : labels) {
    SCOPED_TRACE(text);
    QLabel* label = Label(QString::fromUtf8(text));
    ASSERT_NE(label, nullptr);
    EXPECT_TRUE(label->alignment() & Qt::AlignRight);
    const QRect fieldPlace = Place(field);
    // QRect::right() is the last column inside the rectangle, so strictly less means that label
    // and field share no column.
    EXPECT_LT(label->geometry().right(), fieldPlace.left());
    EXPECT_EQ(label->geometry().center().y(), fieldPlace.center().y());
    // The whole label text fits its place.
    EXPECT_LE(label->sizeHint().width(), label->width());
  }
  // Metric's label sits between the CAI edit and the Metric edit.
  EXPECT_GT(Label("Metric")->geometry().left(), Place(kIdCai).right());
}

TEST_F(MainDialogLayout, LogViewFillsTheTopLeft) {
  EXPECT_EQ(Place(kIdLogView), Units().ToPixels(UnitRect{7, 7, 432, 257}));
}

TEST_F(MainDialogLayout, GroupsFrameTheirControlsInTheRightColumn) {
  QGroupBox* routes = Group("Route Manipulation");
  QGroupBox* handler = Group("Use Route Handler");
  ASSERT_NE(routes, nullptr);
  ASSERT_NE(handler, nullptr);
  for (int id : {kIdSrcIp, kIdGate, kIdCai, kIdMetric, kIdRouteAdd, kIdRouteRemove, kIdRouteList}) {
    EXPECT_TRUE(routes->geometry().contains(Place(id))) << id;
    // Being inside one frame is not enough; the control must not touch the other one either.
    EXPECT_FALSE(handler->geometry().intersects(Place(id))) << id;
  }
  for (int id : {kIdHandlerAdd, kIdHandlerRemove, kIdHandlerList}) {
    EXPECT_TRUE(handler->geometry().contains(Place(id))) << id;
  }
  EXPECT_LT(routes->geometry().bottom(), handler->geometry().top());
  EXPECT_GT(routes->geometry().left(), Place(kIdLogView).right());
  EXPECT_TRUE(dialog.window().rect().contains(routes->geometry()));
  // Frames lie beneath what they frame, so clicks reach the buttons.
  const QPoint onList = Place(kIdRouteList).center();
  // childAt returns the topmost child at a point. The routes frame covers this point as well, so
  // it would be returned here if it were stacked above the button.
  EXPECT_EQ(dialog.window().childAt(onList), dialog.Control<QPushButton>(kIdRouteList));
}

TEST_F(MainDialogLayout, ButtonsOfAGroupStandOneUnderTheOther) {
  for (auto ids : {std::array{kIdRouteAdd, kIdRouteRemove, kIdRouteList},
                   std::array{kIdHandlerAdd, kIdHandlerRemove, kIdHandlerList}}) {
    // Equal left edges for the first two and the last two put all three in line.
    EXPECT_EQ(Place(ids[0]).left(), Place(ids[1]).left());
    EXPECT_EQ(Place(ids[1]).left(), Place(ids[2]).left());
    EXPECT_LT(Place(ids[0]).bottom(), Place(ids[1]).top());
    EXPECT_LT(Place(ids[1]).bottom(), Place(ids[2]).top());
  }
}

TEST_F(MainDialogLayout, ClearAndOkStandSideBySideAtTheBottomRight) {
  const QRect clear = Place(kIdLogClear);
  const QRect ok = Place(kIdOk);
  EXPECT_EQ(clear.top(), ok.top());
  EXPECT_LT(clear.right(), ok.left());
  EXPECT_GT(clear.left(), Place(kIdLogView).right());
  EXPECT_EQ(ok.bottom(), Place(kIdLogView).bottom());
  EXPECT_GT(clear.top(), Group("Use Route Handler")->geometry().bottom());
  // The -1 is there because right() is the last column inside. In a window 100 wide, a button
  // whose right() is 92 leaves columns 93 to 99, and 100 - 1 - 92 gives 7.
  const int rightMargin = dialog.window().width() - 1 - ok.right();
  // The same margin as the log's on the left, give or take the rounding of units to pixels.
  EXPECT_NEAR(rightMargin, Place(kIdLogView).left(), 1);
}

TEST_F(MainDialogLayout, NoTwoControlsOverlap) {
  std::vector<QWidget*> controls;
  // Direct children only: a control's inner widgets, such as the address box's line edit, lie
  // within it and would count as overlaps.
  for (QWidget* child : dialog.window().findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
    // Group boxes are left out because they are meant to enclose other controls.
    if (qobject_cast<QGroupBox*>(child) == nullptr) {
      controls.push_back(child);
    }
  }
  for (size_t i = 0; i < controls.size(); ++i) {
    // Starting at i + 1 compares each pair once and no control with itself; three controls give
    // 0-1, 0-2 and 1-2.
    for (size_t j = i + 1; j < controls.size(); ++j) {
      EXPECT_FALSE(controls[i]->geometry().intersects(controls[j]->geometry()))
          << ControlIdOf(controls[i]) << " and " << ControlIdOf(controls[j]);
    }
  }
}

TEST_F(MainDialogLayout, TabVisitsTheControlsInTemplateOrder) {
  const std::vector<int> order = {kIdLogView,  kIdSrcIp,       kIdGate,          kIdCai,
                                  kIdRouteAdd, kIdRouteRemove, kIdRouteList,     kIdMetric,
                                  kIdLogClear, kIdHandlerAdd,  kIdHandlerRemove, kIdHandlerList,
                                  kIdOk};
  // The walk starts on OK, the last in the order, so the first Tab must wrap round to the log and
  // the final one must land on OK again.
  ASSERT_EQ(ControlIdOf(QApplication::focusWidget()), kIdOk);
  std::vector<int> forward;
  for (size_t i = 0; i < order.size(); ++i) {
    PressKey(Qt::Key_Tab);
    forward.push_back(ControlIdOf(QApplication::focusWidget()));
  }
  EXPECT_EQ(forward, order);

  std::vector<int> backward;
  for (size_t i = 0; i < order.size(); ++i) {
    PressKey(Qt::Key_Backtab, Qt::ShiftModifier);
    backward.push_back(ControlIdOf(QApplication::focusWidget()));
  }
  // Going back from OK reaches the control before it first, so the reversed order skips OK at its
  // head and gets it at the end. For an order A, B, OK the backward walk is B, A, OK.
  std::vector<int> reversed(order.rbegin() + 1, order.rend());
  reversed.push_back(kIdOk);
  EXPECT_EQ(backward, reversed);
}

}  // namespace
}  // namespace korvel

// The log's list on its own: storage, batches, selection, copying and scrolling.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <string>

#include "gui/GuiTestSupport.h"
#include "ui/qt/LogListModel.h"

namespace korvel {
namespace {

LogLines Numbered(int first, int count) {
  LogLines lines;
  for (int i = first; i < first + count; ++i) {
    lines.Append("line " + std::to_string(i));
  }
  return lines;
}

class LogList : public ::testing::Test {
 protected:
  LogList() {
    view.resize(400, 300);
    view.show();
    view.activateWindow();
    // Key presses go to the focus widget, and there is none until the window is active.
    EXPECT_TRUE(QTest::qWaitForWindowActive(&view));
    view.setFocus();
  }

  void Append(LogLines lines) { view.logModel().Append(std::move(lines)); }
  QString Row(int row) { return view.model()->index(row, 0).data().toString(); }
  // Selects the rows from first to last, both included, through the selection model, so it needs
  // no visible rows and leaves the current row alone. `how` decides whether the earlier selection
  // is kept.
  void Select(int first, int last, QItemSelectionModel::SelectionFlags how) {
    QItemSelection selection(view.model()->index(first, 0), view.model()->index(last, 0));
    view.selectionModel()->select(selection, how);
  }
  QString Clipboard() { return QGuiApplication::clipboard()->text(); }

  LogListView view;
};

TEST_F(LogList, BatchesArriveInOrderEachAsOneInsertion) {
  QSignalSpy inserted(&view.logModel(), &QAbstractItemModel::rowsInserted);
  Append(Numbered(0, 3));
  Append(Numbered(3, 2));
  Append(LogLines());
  // The empty batch must not announce an insertion, as there is no valid row range for it.
  ASSERT_EQ(inserted.count(), 2);
  // Arguments 1 and 2 of rowsInserted are the first and last new row, both included: three lines
  // from row 0 give 0 and 2, and two more give 3 and 4.
  EXPECT_EQ(inserted.at(0).at(1).toInt(), 0);
  EXPECT_EQ(inserted.at(0).at(2).toInt(), 2);
  EXPECT_EQ(inserted.at(1).at(1).toInt(), 3);
  EXPECT_EQ(inserted.at(1).at(2).toInt(), 4);
  ASSERT_EQ(view.model()->rowCount(), 5);
  for (int row = 0; row < 5; ++row) {
    EXPECT_EQ(Row(row), QStringLiteral("line %1").arg(row));
  }
}

TEST_F(LogList, LinesAreShownAsTheirUtf8TextWithBlanksKept) {
  LogLines lines;
  lines.Append(
      "Stra\xC3\x9F"
      "e ");
  // An empty line still takes up a row.
  lines.Append("");
  Append(std::move(lines));
  EXPECT_EQ(Row(0), QString::fromUtf8("Straße "));
  EXPECT_EQ(Row(1), QString());
}

TEST_F(LogList, CtrlCCopiesEverySelectedLineInRowOrder) {
  Append(Numbered(0, 10));
  // Selected out of order, and with overlapping blocks.
  Select(7, 7, QItemSelectionModel::Select);
  // The blocks 2 to 4 and 3 to 5 share rows 3 and 4, which must be copied once; row 7, selected
  // first, must come last. Lines are joined by line feeds, with none after the last.
  Select(2, 4, QItemSelectionModel::Select);
  Select(3, 5, QItemSelectionModel::Select);
  PressKey(Qt::Key_C, Qt::ControlModifier);
  EXPECT_EQ(Clipboard(), "line 2\nline 3\nline 4\nline 5\nline 7");
}

TEST_F(LogList, CtrlCWithADeselectedHoleLeavesItOut) {
  Append(Numbered(0, 6));
  PressKey(Qt::Key_A, Qt::ControlModifier);
  // Cutting rows 2 and 3 out leaves two separate ranges, 0 to 1 and 4 to 5, that must join without
  // a gap.
  Select(2, 3, QItemSelectionModel::Deselect);
  PressKey(Qt::Key_C, Qt::ControlModifier);
  EXPECT_EQ(Clipboard(), "line 0\nline 1\nline 4\nline 5");
}

TEST_F(LogList, ClicksExtendTheSelection) {
  Append(Numbered(0, 10));
  // The click goes to the viewport, because visualRect is in its coordinates.
  auto click = [&](int row, Qt::KeyboardModifiers modifiers) {
    const QRect place = view.visualRect(view.model()->index(row, 0));
    QTest::mouseClick(view.viewport(), Qt::LeftButton, modifiers, place.center());
  };
  click(1, Qt::NoModifier);
  // Shift extends from the row clicked before, giving 1 to 3; Ctrl then adds row 8 without
  // dropping them.
  click(3, Qt::ShiftModifier);
  click(8, Qt::ControlModifier);
  PressKey(Qt::Key_C, Qt::ControlModifier);
  EXPECT_EQ(Clipboard(), "line 1\nline 2\nline 3\nline 8");
}

TEST_F(LogList, AddingLinesMovesNeitherTheScrollPositionNorTheSelection) {
  Append(Numbered(0, 1000));
  QApplication::processEvents();
  QScrollBar* scroll = view.verticalScrollBar();
  // Halfway down, a jump to either end would show. Events are processed first so that the scroll
  // bar's range covers the new rows.
  scroll->setValue(scroll->maximum() / 2);
  Select(400, 401, QItemSelectionModel::ClearAndSelect);
  // NoUpdate moves the current row without changing the selection. It may scroll the view, so the
  // position is read only afterwards.
  view.selectionModel()->setCurrentIndex(view.model()->index(400, 0),
                                         QItemSelectionModel::NoUpdate);
  const int position = scroll->value();
  const QModelIndexList selected = view.selectionModel()->selectedRows();

  Append(Numbered(1000, 500));
  QApplication::processEvents();

  EXPECT_EQ(scroll->value(), position);
  EXPECT_EQ(view.selectionModel()->selectedRows(), selected);
  EXPECT_EQ(view.currentIndex().row(), 400);
  EXPECT_EQ(view.model()->rowCount(), 1500);
}

TEST_F(LogList, LongLinesAreCutOffNotScrolledSideways) {
  LogLines lines;
  lines.Append("short");
  lines.Append(std::string(2000, 'x'));
  Append(std::move(lines));
  QApplication::processEvents();
  EXPECT_EQ(view.horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
  EXPECT_EQ(view.textElideMode(), Qt::ElideNone);
  EXPECT_EQ(view.horizontalScrollBar()->maximum(), 0);
  view.setCurrentIndex(view.model()->index(1, 0));
  // Right and End are the keys that could move a view sideways even with its scroll bar hidden.
  PressKey(Qt::Key_Right);
  PressKey(Qt::Key_End);
  EXPECT_EQ(view.horizontalScrollBar()->value(), 0);
  // Every line starts at the left edge and reaches at least to the right one.
  const QRect place = view.visualRect(view.model()->index(1, 0));
  EXPECT_LE(place.left(), 0);
  // QRect::right() is the last column inside the rectangle, so a row as wide as the viewport ends
  // at width - 1.
  EXPECT_GE(place.right(), view.viewport()->width() - 1);
}

TEST_F(LogList, ClearEmptiesIt) {
  Append(Numbered(0, 5));
  Select(1, 2, QItemSelectionModel::Select);
  view.logModel().Clear();
  EXPECT_EQ(view.model()->rowCount(), 0);
  EXPECT_FALSE(view.selectionModel()->hasSelection());
  // Rows count from 0 again after clearing, so the new line is found in row 0, not 5.
  Append(Numbered(5, 1));
  EXPECT_EQ(Row(0), "line 5");
}

// A million lines are held as text, not as a widget or item object each; selecting them all
// and copying them walks each line once.
TEST_F(LogList, HoldsAMillionLinesAndCopiesThemAll) {
  constexpr int kLines = 1000000;
  Append(Numbered(0, kLines / 2));
  Append(Numbered(kLines / 2, kLines / 2));
  QApplication::processEvents();
  ASSERT_EQ(view.model()->rowCount(), kLines);
  // The bound is far below the number of lines, so it fails if rows get objects of their own, yet
  // leaves room for the view's own parts.
  EXPECT_LT(view.findChildren<QObject*>().size(), 50);

  PressKey(Qt::Key_A, Qt::ControlModifier);
  PressKey(Qt::Key_C, Qt::ControlModifier);
  const QString copied = Clipboard();
  // One separator fewer than lines: none follows the last.
  EXPECT_EQ(copied.count(QLatin1Char('\n')), kLines - 1);
  EXPECT_TRUE(copied.startsWith("line 0\nline 1\n"));
  EXPECT_TRUE(copied.endsWith("line 999998\nline 999999"));

  view.scrollToBottom();
  QApplication::processEvents();
  const QRect last = view.visualRect(view.model()->index(kLines - 1, 0));
  // The last row must be fully visible, not just partly, which also checks the scroll range at
  // this size.
  EXPECT_TRUE(view.viewport()->rect().contains(last));
}

}  // namespace
}  // namespace korvel

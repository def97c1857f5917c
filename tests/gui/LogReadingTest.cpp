// Reading the log to the end: the tooltip of a cut-off row, the log's context menu, the primary
// selection.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QHelpEvent>
#include <QMenu>
#include <QTest>
#include <QToolTip>
#include <string>

#include "gui/GuiTestSupport.h"
#include "ui/qt/LogListModel.h"

namespace korvel {
namespace {

class LogReading : public ::testing::Test {
 protected:
  LogReading() {
    view.resize(300, 200);
    view.show();
    view.activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(&view));
    view.setFocus();
  }
  ~LogReading() override { QToolTip::hideText(); }

  void Append(std::initializer_list<std::string> rows) {
    LogLines lines;
    for (const std::string& row : rows) {
      lines.Append(row);
    }
    view.logModel().Append(std::move(lines));
    QApplication::processEvents();
  }
  QPoint RowCenter(int row) { return view.visualRect(view.model()->index(row, 0)).center(); }

  // What the pointer resting on the row shows, as the toolkit asks for it; empty for nothing.
  QString HoverTip(int row) {
    // A tooltip goes a moment after it is told to.
    QToolTip::hideText();
    EXPECT_TRUE(QTest::qWaitFor([] { return !QToolTip::isVisible(); }, 2000));
    const QPoint at = RowCenter(row);
    QHelpEvent event(QEvent::ToolTip, at, view.viewport()->mapToGlobal(at));
    QApplication::sendEvent(view.viewport(), &event);
    return QToolTip::isVisible() ? QToolTip::text() : QString();
  }

  // Opens the log's context menu on the row and chooses the entry with that text.
  QStringList ChooseFromMenu(int row, const QString& entry) {
    QStringList entries;
    WhenPopupOpens([&](QWidget& popup) {
      EXPECT_EQ(popup.objectName(), "logMenu");
      for (QAction* action : popup.actions()) {
        entries << action->text() + (action->isEnabled() ? "" : " (off)");
        if (action->text() == entry) {
          action->trigger();
        }
      }
      popup.close();
    });
    RightClick(RowCenter(row));
    return entries;
  }

  // Through the window, as the platform delivers it, so that the toolkit makes the context
  // event out of the click itself.
  void RightClick(QPoint onViewport) {
    QTest::mouseClick(view.windowHandle(), Qt::RightButton, Qt::NoModifier,
                      view.viewport()->mapTo(&view, onViewport));
    QApplication::processEvents();
  }

  QString Clipboard() { return QGuiApplication::clipboard()->text(); }
  LogListView view;
};

const std::string kLongRow =
    "Row[0]Dest:192.168.100.0 Mask:255.255.255.0 Gate:192.168.100.254 Adapt:3 "
    "Type:EIPFT_Remote(4) Proto:EIPFP_NetMgt(3) Metric:4294967295 ";

TEST_F(LogReading, ACutOffRowShowsWholeInATooltipAndARowThatFitsShowsNone) {
  Append({"short", kLongRow, "<b>markup</b> " + kLongRow});
  EXPECT_FALSE(view.IsCutOff(0));
  EXPECT_TRUE(view.IsCutOff(1));
  EXPECT_EQ(HoverTip(0), QString());
  EXPECT_EQ(HoverTip(1), QString::fromStdString(kLongRow));
  // A row that looks like markup shows its characters, the trailing blank kept.
  const QString markupTip = HoverTip(2);
  EXPECT_TRUE(markupTip.contains("&lt;b&gt;markup&lt;/b&gt; Row[0]")) << markupTip.toStdString();
  EXPECT_TRUE(markupTip.contains("white-space:pre")) << markupTip.toStdString();
}

TEST_F(LogReading, ARowStopsShowingATooltipOnceTheLogIsWideEnough) {
  const std::string row(60, 'x');
  Append({row});
  ASSERT_FALSE(HoverTip(0).isEmpty());
  view.resize(view.fontMetrics().horizontalAdvance(QString::fromStdString(row)) + 100, 200);
  QApplication::processEvents();
  EXPECT_EQ(HoverTip(0), QString());
}

TEST_F(LogReading, ContextMenuCopiesTheSelectionAsCtrlCDoes) {
  Append({"line 0", "line 1", kLongRow, "line 3"});
  view.selectionModel()->select(
      QItemSelection(view.model()->index(1, 0), view.model()->index(2, 0)),
      QItemSelectionModel::Select);
  view.selectionModel()->select(view.model()->index(3, 0), QItemSelectionModel::Select);
  PressKey(Qt::Key_C, Qt::ControlModifier);
  const QString byKeys = Clipboard();
  QGuiApplication::clipboard()->clear();

  // A right-click on a selected row keeps the selection.
  EXPECT_EQ(ChooseFromMenu(2, "&Copy"), (QStringList{"&Copy", "Select &All"}));
  EXPECT_EQ(Clipboard(), byKeys);
  EXPECT_EQ(Clipboard(), QString::fromStdString("line 1\n" + kLongRow + "\nline 3"));
}

TEST_F(LogReading, ContextMenuSelectsAll) {
  Append({"line 0", "line 1", "line 2"});
  ChooseFromMenu(1, "Select &All");
  EXPECT_EQ(view.selectionModel()->selectedRows().size(), 3);
  ChooseFromMenu(1, "&Copy");
  EXPECT_EQ(Clipboard(), "line 0\nline 1\nline 2");
}

TEST_F(LogReading, ContextMenuOfAnEmptyLogOffersNothing) {
  QStringList entries;
  WhenPopupOpens([&](QWidget& popup) {
    for (QAction* action : popup.actions()) {
      entries << action->text() + (action->isEnabled() ? "" : " (off)");
    }
    popup.close();
  });
  RightClick(QPoint(20, 20));
  EXPECT_EQ(entries, (QStringList{"&Copy (off)", "Select &All (off)"}));
}

// The primary selection is X11's: it is checked on the real program under Xvfb
// (real/real-dialog-test.sh).

// In the dialog, the log's own menu answers a right-click on it, not the window menu.
TEST(LogInDialog, RightClickOnTheLogOpensTheLogsMenu) {
  TwoAdapterPlatform platform;
  OpenDialog dialog(platform);
  QString opened;
  WhenPopupOpens([&](QWidget& popup) {
    opened = popup.objectName();
    popup.close();
  });
  QWidget* viewport = dialog.log().viewport();
  QTest::mouseClick(dialog.window().windowHandle(), Qt::RightButton, Qt::NoModifier,
                    viewport->mapTo(&dialog.window(), viewport->rect().center()));
  QApplication::processEvents();
  EXPECT_EQ(opened, "logMenu");
}

}  // namespace
}  // namespace korvel

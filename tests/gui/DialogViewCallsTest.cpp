// The calls the dialog logic makes on its window, answered by the Qt widgets.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QFontInfo>
#include <QFontMetrics>
#include <QFontMetricsF>
#include <QLineEdit>
#include <algorithm>
#include <string>
#include <utility>

#include "gui/GuiTestSupport.h"
#include "routing/LogLines.h"

namespace korvel {
namespace {

// A dialog whose logic has not filled anything: the calls are made by the test.
class DialogViewCalls : public ::testing::Test {
 protected:
  InMemoryIpHelper platform;  // no adapters: the Src Ip box starts empty
  OpenDialog dialog{platform};
  DialogView& view() { return dialog.window(); }
  QComboBox& srcIp() { return *dialog.Control<QComboBox>(kIdSrcIp); }
};

TEST_F(DialogViewCalls, EditTextsGoBothWaysAsUtf8) {
  for (ControlId edit : {kIdGate, kIdCai, kIdMetric}) {
    view().SetEditText(edit,
                       "Gr\xC3\xBC\xC3\x9F"
                       "e 7");
    EXPECT_EQ(dialog.Control<QLineEdit>(edit)->text(), QString::fromUtf8("Grüße 7"));
    dialog.Control<QLineEdit>(edit)->setText(QString::fromUtf8("ñ 42"));
    EXPECT_EQ(view().GetEditText(edit), "\xC3\xB1 42");
  }
}

TEST_F(DialogViewCalls, FocusAndSelectAllSelectsTheWholeText) {
  view().SetEditText(kIdMetric, "-5 and more");
  view().FocusAndSelectAll(kIdMetric);
  auto* metric = dialog.Control<QLineEdit>(kIdMetric);
  EXPECT_EQ(QApplication::focusWidget(), metric);
  EXPECT_EQ(metric->selectedText(), "-5 and more");
}

TEST_F(DialogViewCalls, EmptySourceBoxHasNoSelection) {
  EXPECT_EQ(view().GetSrcIpCurSel(), -1);
  EXPECT_EQ(view().GetSrcIpItemData(0), -1);
}

TEST_F(DialogViewCalls, SourceItemsKeepOrderDataAndNoSelectionUntilOneIsSet) {
  const char* addresses[] = {"10.0.0.1", "10.0.0.2", "10.0.0.1"};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(view().AddSrcIpItem(addresses[i]), i);
    view().SetSrcIpItemData(i, 100 + i);
  }
  EXPECT_EQ(view().GetSrcIpCurSel(), -1) << "adding an item selected it";
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(srcIp().itemText(i), addresses[i]);
    EXPECT_EQ(view().GetSrcIpItemData(i), 100 + i);
  }
  EXPECT_EQ(view().GetSrcIpItemData(3), -1);

  view().SetSrcIpCurSel(2);
  EXPECT_EQ(view().GetSrcIpCurSel(), 2);
  EXPECT_EQ(srcIp().currentText(), "10.0.0.1");
  view().SetSrcIpCurSel(-1);
  EXPECT_EQ(view().GetSrcIpCurSel(), -1);

  view().ResetSrcIp();
  EXPECT_EQ(srcIp().count(), 0);
  EXPECT_EQ(view().GetSrcIpCurSel(), -1);
}

TEST_F(DialogViewCalls, ItemDataHoldsAnyPointerSizedValue) {
  view().AddSrcIpItem("10.0.0.1");
  const intptr_t large = static_cast<intptr_t>(INTPTR_MAX);
  view().SetSrcIpItemData(0, large);
  EXPECT_EQ(view().GetSrcIpItemData(0), large);
}

TEST_F(DialogViewCalls, CaptionIsTheWindowTitle) {
  view().SetCaption("Korvel - Vn: 1.0.0.2  (x)");
  EXPECT_EQ(dialog.window().windowTitle(), "Korvel - Vn: 1.0.0.2  (x)");
  EXPECT_EQ(view().GetCaption(), "Korvel - Vn: 1.0.0.2  (x)");
}

TEST(DialogViewCaption, StartsAsTheTemplatesCaption) {
  InMemoryIpHelper platform;
  AdapterList adapters(platform);
  CKorvelDlg logic(adapters);
  KorvelDialog window(logic);
  EXPECT_EQ(window.GetCaption(), "Korvel");
}

// The tallest cell (ascent and descent, in whole pixels) that a face has within the cell height,
// found by trying its sizes in steps of an eighth of a pixel on the device the log draws on.
int TallestCellWithin(QFont font, const QWidget& device, int cellHeight) {
  const double pointsPerPixel = 72.0 / device.logicalDpiY();
  int tallest = 0;
  for (double pixels = 0.5; pixels <= 2.0 * cellHeight; pixels += 0.125) {
    font.setPointSizeF(pixels * pointsPerPixel);
    if (QFontMetricsF(font, &device).height() <= cellHeight) {
      tallest = std::max(tallest, QFontMetrics(font, &device).height());
    }
  }
  return tallest;
}

// The distance from one row of the log to the next, as drawn.
int RowPitch(DialogView& view, LogListView& log) {
  LogLines lines;
  lines.Append("0.0.0.0 gw");
  lines.Append("10.0.0.0 gw");
  view.ClearLog();
  view.AppendLog(std::move(lines));
  return log.visualRect(log.model()->index(1, 0)).top() -
         log.visualRect(log.model()->index(0, 0)).top();
}

QString FamilyOf(const QFont& font) {
  // Where two foundries offer a family, the toolkit names the foundry after it: "Face [Foundry]".
  return QFontInfo(font).family().section(QStringLiteral(" ["), 0, 0);
}

struct LogFontCase {
  const char* face;
  int cellHeight;
};

// The rule, whatever face the font matcher answers for the name: the face it would answer
// anyway, at the size whose cell is the tallest that fits the height asked for (that height
// itself wherever the face has such a size), and rows of exactly that height.
TEST_F(DialogViewCalls, LogFontCellIsTheTallestTheFaceHasWithinTheHeightAndRowsAreTheHeight) {
  const LogFontCase cases[] = {
      {"Courier", 14},   {"Courier", 11},          {"Courier", 20},
      {"monospace", 14}, {"DejaVu Sans Mono", 14},
  };
  LogListView& log = dialog.log();
  for (const LogFontCase& entry : cases) {
    SCOPED_TRACE(std::string(entry.face) + " " + std::to_string(entry.cellHeight));
    view().SetLogFont(entry.face, entry.cellHeight);
    const QFont font = log.font();
    QFont unsized(QString::fromUtf8(entry.face));
    unsized.setStyleHint(QFont::TypeWriter);
    EXPECT_EQ(FamilyOf(font), FamilyOf(unsized));
    EXPECT_LE(QFontMetricsF(font, &log).height(), entry.cellHeight);
    EXPECT_EQ(QFontMetrics(font, &log).height(), TallestCellWithin(font, log, entry.cellHeight))
        << FamilyOf(font).toStdString() << " at " << font.pointSizeF() << " pt";
    EXPECT_EQ(RowPitch(view(), log), entry.cellHeight);
    EXPECT_EQ(font.weight(), QFont::Normal);
    EXPECT_TRUE(QFontInfo(font).fixedPitch()) << FamilyOf(font).toStdString();
  }
}

// What the log uses: "Courier", 14 high. The font matcher's answer depends on the fonts
// installed; where the suite chose the fonts itself (tests/gui/log-font-faces.sh) it names the
// face to expect. Hinted, Nimbus Mono PS has cells of 13 and 15 pixels but none of 14; its rows
// are 14 all the same.
TEST_F(DialogViewCalls, LogFontIsAMonospaceFaceWhoseLinesAreTheGivenHeight) {
  view().SetLogFont("Courier", 14);
  LogListView& log = dialog.log();
  const QFont font = log.font();
  const QString family = FamilyOf(font);
  const QString expected = qEnvironmentVariable("KORVEL_TEST_COURIER_FACE");
  if (!expected.isEmpty()) {
    EXPECT_EQ(family.toStdString(), expected.toStdString());
  }
  EXPECT_EQ(QFontMetrics(font, &log).height(), TallestCellWithin(font, log, 14))
      << family.toStdString();
  EXPECT_EQ(RowPitch(view(), log), 14) << family.toStdString();
  EXPECT_EQ(font.weight(), QFont::Normal);
  EXPECT_TRUE(QFontInfo(font).fixedPitch()) << family.toStdString();
}

}  // namespace
}  // namespace korvel

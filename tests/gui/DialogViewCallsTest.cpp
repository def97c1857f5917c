// The calls the dialog logic makes on its window, answered by the Qt widgets.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QFontInfo>
#include <QFontMetrics>
#include <QLineEdit>

#include "gui/GuiTestSupport.h"

namespace korvel {
namespace {

// A dialog whose logic has not filled anything: the calls are made by the test.
class DialogViewCalls : public ::testing::Test {
 protected:
  InMemoryIpHelper platform;  // no adapters: the Src Ip box starts empty
  OpenDialog dialog{platform};
  // Calls go through the interface that the dialog logic uses, while the checks read the Qt
  // widgets directly, so both sides of each call are covered.
  DialogView& view() { return dialog.window(); }
  QComboBox& srcIp() { return *dialog.Control<QComboBox>(kIdSrcIp); }
};

TEST_F(DialogViewCalls, EditTextsGoBothWaysAsUtf8) {
  for (ControlId edit : {kIdGate, kIdCai, kIdMetric}) {
    // The literal is split because a hex escape takes every hex digit that follows: unsplit, the
    // "e" would become part of \x9F.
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
  // -1 stands both for no selection and for the data of an item that does not exist.
  EXPECT_EQ(view().GetSrcIpCurSel(), -1);
  EXPECT_EQ(view().GetSrcIpItemData(0), -1);
}

TEST_F(DialogViewCalls, SourceItemsKeepOrderDataAndNoSelectionUntilOneIsSet) {
  // The first and third texts are equal on purpose: items must be told apart by index and data,
  // and no duplicate may be merged.
  const char* addresses[] = {"10.0.0.1", "10.0.0.2", "10.0.0.1"};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(view().AddSrcIpItem(addresses[i]), i);
    view().SetSrcIpItemData(i, 100 + i);
  }
  // A QComboBox normally selects the first item added to an empty box, so the view has to undo or
  // prevent that.
  EXPECT_EQ(view().GetSrcIpCurSel(), -1) << "adding an item selected it";
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(srcIp().itemText(i), addresses[i]);
    EXPECT_EQ(view().GetSrcIpItemData(i), 100 + i);
  }
  EXPECT_EQ(view().GetSrcIpItemData(3), -1);

  view().SetSrcIpCurSel(2);
  EXPECT_EQ(view().GetSrcIpCurSel(), 2);
  // Item 0 has the same text, so only the index check above proves that item 2 was chosen.
  EXPECT_EQ(srcIp().currentText(), "10.0.0.1");
  view().SetSrcIpCurSel(-1);
  EXPECT_EQ(view().GetSrcIpCurSel(), -1);

  view().ResetSrcIp();
  EXPECT_EQ(srcIp().count(), 0);
  EXPECT_EQ(view().GetSrcIpCurSel(), -1);
}

TEST_F(DialogViewCalls, ItemDataHoldsAnyPointerSizedValue) {
  view().AddSrcIpItem("10.0.0.1");
  // A value this large would be cut if it passed through a narrower type such as a 32-bit int on a
  // 64-bit platform.
  const intptr_t large = static_cast<intptr_t>(INTPTR_MAX);
  view().SetSrcIpItemData(0, large);
  EXPECT_EQ(view().GetSrcIpItemData(0), large);
}

TEST_F(DialogViewCalls, CaptionIsTheWindowTitle) {
  view().SetCaption("Korvel - Vn: 1.0.0.2  (x)");
  EXPECT_EQ(dialog.window().windowTitle(), "Korvel - Vn: 1.0.0.2  (x)");
  EXPECT_EQ(view().GetCaption(), "Korvel - Vn: 1.0.0.2  (x)");
}

// Built without a DialogSession, so the caption is the one the window has after construction
// alone. Each object refers to the one before it, so the order of the declarations matters.
TEST(DialogViewCaption, StartsAsTheTemplatesCaption) {
  InMemoryIpHelper platform;
  AdapterList adapters(platform);
  CKorvelDlg logic(adapters);
  KorvelDialog window(logic);
  EXPECT_EQ(window.GetCaption(), "Korvel");
}

// The height is the whole line's, as the log's rows show it, not the em's.
TEST_F(DialogViewCalls, LogFontIsAMonospaceFaceWhoseLinesAreTheGivenHeight) {
  view().SetLogFont("Courier", 14);
  const QFont font = dialog.log().font();
  const QFontMetrics metrics(font);
  EXPECT_EQ(metrics.height(), 14);
  // Line spacing is the height plus the leading, so equality with the height also means that the
  // font adds no gap between rows.
  EXPECT_EQ(metrics.lineSpacing(), 14);
  EXPECT_EQ(font.weight(), QFont::Normal);
  // QFontInfo describes the font really in use, which may be a substitute where no "Courier" is
  // installed.
  EXPECT_TRUE(QFontInfo(font).fixedPitch()) << QFontInfo(font).family().toStdString();
}

}  // namespace
}  // namespace korvel

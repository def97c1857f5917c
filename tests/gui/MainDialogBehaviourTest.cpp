// The main dialog's window driven as a user would: keys and clicks reach the dialog logic.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <functional>

#include "gui/GuiTestSupport.h"
#include "ui/qt/LogListModel.h"

namespace korvel {
namespace {

// Each test opens the dialog over a platform object with two adapters, acts on it through the
// shared helpers by clicks, keys and field edits, and then compares what can be seen from outside:
// control texts, log rows, the platform's route rows, the focus and the dialog's finished signal.
// Tests on this fixture get the dialog already open, while the parameterized ones open it in the
// test body over their fixture's platform. Signal spies and message box answers are set up before
// the action they watch, since both catch only what happens afterwards.
class MainDialogBehaviour : public ::testing::Test {
 protected:
  // Declared ahead of the dialog, which is built from it; members are destroyed in reverse order,
  // so the platform also outlives the dialog.
  TwoAdapterPlatform platform;
  OpenDialog dialog{platform};
};

TEST_F(MainDialogBehaviour, StartsWithTheFirstGatewayCai12Metric25AndFocusOnOk) {
  EXPECT_EQ(dialog.EditText(kIdGate), "192.168.1.1");
  EXPECT_EQ(dialog.EditText(kIdCai), "12");
  EXPECT_EQ(dialog.EditText(kIdMetric), "25");
  EXPECT_EQ(ControlIdOf(QApplication::focusWidget()), kIdOk);
  auto* srcIp = dialog.Control<QComboBox>(kIdSrcIp);
  ASSERT_EQ(srcIp->count(), 2);
  EXPECT_EQ(srcIp->itemText(0), "192.168.1.20");
  EXPECT_EQ(srcIp->itemText(1), "10.1.2.3");
  EXPECT_EQ(srcIp->currentIndex(), 0);
  EXPECT_TRUE(dialog.window().windowTitle().startsWith("Korvel"));
  EXPECT_TRUE(LogRows(dialog.window()).empty());
}

TEST_F(MainDialogBehaviour, ListAppendsTheTableAndEachPressAddsAWholeListing) {
  dialog.Click(kIdRouteList);
  const std::vector<std::string> once = LogRows(dialog.window());
  // A listing is one line for each route plus two more. The assertion stops the test before the
  // indexing below could run past a short log.
  ASSERT_EQ(once.size(), platform.rows.size() + 2);
  EXPECT_EQ(once[0],
            "Row[0]Dest:0.0.0.0 Mask:0.0.0.0 Gate:192.168.1.1 Adapt:2 Type:EIPFT_Remote(4) "
            "Proto:EIPFP_NetMgt(3) Metric:25 ");
  EXPECT_EQ(once[2], "-------------------------------");

  dialog.Click(kIdRouteList);
  const std::vector<std::string> twice = LogRows(dialog.window());
  // Must stop on a mismatch, because std::equal below reads once.size() elements from the second
  // half of this vector without checking its end.
  ASSERT_EQ(twice.size(), 2 * once.size());
  EXPECT_TRUE(std::equal(once.begin(), once.end(), twice.begin() + once.size()));
}

TEST_F(MainDialogBehaviour, ClearEmptiesTheLogAndLeavesTheRoutesAlone) {
  dialog.Click(kIdRouteList);
  const size_t routes = platform.rows.size();
  dialog.Click(kIdLogClear);
  EXPECT_TRUE(LogRows(dialog.window()).empty());
  EXPECT_EQ(platform.rows.size(), routes);

  // Created after the first clear, so it counts only what the second one does. A reset from a log
  // that is already empty would give 1 here.
  QSignalSpy resets(&dialog.log().logModel(), &QAbstractItemModel::modelReset);
  dialog.Click(kIdLogClear);
  EXPECT_EQ(resets.count(), 0) << "clearing an empty log changed it";
}

// Each button reaches its own handler: the first line it writes shows which one ran.
struct ButtonCase {
  int id;
  // Only the start of the line, so a case need not fix the parts that follow it.
  const char* firstLineStart;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the type's namespace;
// failures then name the button instead of dumping bytes.
void PrintTo(const ButtonCase& c, std::ostream* out) {
  *out << "button " << c.id;
}

class ButtonWiring : public ::testing::TestWithParam<ButtonCase> {
 protected:
  TwoAdapterPlatform platform;
};

TEST_P(ButtonWiring, PressWritesTheHandlersLine) {
  // A new dialog starts with an empty log, so the first row must come from this click.
  OpenDialog dialog(platform);
  dialog.Click(GetParam().id);
  const std::vector<std::string> rows = LogRows(dialog.window());
  ASSERT_FALSE(rows.empty());
  // Searching backwards from position 0 can match only at the start, which makes this a prefix
  // check; any other outcome is npos.
  EXPECT_EQ(rows[0].rfind(GetParam().firstLineStart, 0), 0u) << rows[0];
}

// Every case gets its own platform, so nothing added by one case is there for another. That is why
// both removals expect a failure line and the handler list expects a count of 0.
INSTANTIATE_TEST_SUITE_P(
    EveryRouteButton, ButtonWiring,
    ::testing::Values(ButtonCase{kIdRouteAdd, "SUCCESS Adding- Dest:12.0.0.0"},
                      ButtonCase{kIdRouteRemove, "* FAILS Deleting- Dest:12.0.0.0"},
                      ButtonCase{kIdRouteList, "Row[0]"},
                      ButtonCase{kIdHandlerAdd, "SUCCEED Handler Add CAI:"},
                      ButtonCase{kIdHandlerRemove, "* FAIL Handler Delete CAI:"},
                      ButtonCase{kIdHandlerList, "--- List Route Handler Tables (0) ---"}));

TEST_F(MainDialogBehaviour, RouteAddCreatesTheRouteInTheTable) {
  const size_t before = platform.rows.size();
  dialog.Click(kIdRouteAdd);
  // Guards the back() calls below and shows that exactly one row was added. The new row's next hop
  // is the address the Gate field shows at the start, 192.168.1.1.
  ASSERT_EQ(platform.rows.size(), before + 1);
  EXPECT_EQ(platform.rows.back().dwForwardDest, Ipv4(12, 0, 0, 0));
  EXPECT_EQ(platform.rows.back().dwForwardNextHop, Ipv4(192, 168, 1, 1));
}

struct InvalidField {
  int edit;
  // Typed into the field before Enter, and also the selection expected afterwards: the whole text,
  // so that new typing replaces it.
  const char* text;
  const char* message;
};

void PrintTo(const InvalidField& c, std::ostream* out) {
  *out << "edit " << c.edit << " '" << c.text << "'";
}

class InvalidFieldOnOk : public ::testing::TestWithParam<InvalidField> {
 protected:
  TwoAdapterPlatform platform;
};

TEST_P(InvalidFieldOnOk, ShowsTheMessageThenSelectsTheFieldAndStaysOpen) {
  OpenDialog dialog(platform);
  dialog.SetEditText(GetParam().edit, GetParam().text);
  QSignalSpy finished(&dialog.window(), &QDialog::finished);

  SeenMessage seen;
  // Has to be armed before the key press, as the box is expected to open and be answered before
  // PressKey returns.
  AnswerNextMessageBox(seen);
  PressKey(Qt::Key_Return);

  // The remaining fields of the record mean something only if a box appeared.
  ASSERT_TRUE(seen.shown);
  EXPECT_EQ(seen.text, GetParam().message);
  EXPECT_EQ(seen.title, QCoreApplication::applicationName());
  EXPECT_EQ(seen.icon, QMessageBox::Warning);
  EXPECT_EQ(seen.buttonCount, 1);
  EXPECT_EQ(seen.standardButtons, QMessageBox::Ok);
  EXPECT_EQ(seen.parent, &dialog.window());

  EXPECT_EQ(finished.count(), 0);
  EXPECT_TRUE(dialog.window().isVisible());
  auto* edit = dialog.Control<QLineEdit>(GetParam().edit);
  // The window's own focusWidget() names the child that holds the focus within it even while the
  // window is inactive; the application-wide one is checked only after activation.
  EXPECT_EQ(dialog.window().focusWidget(), edit);
  // Given back the keyboard as a window manager gives it back once the box has gone, the
  // dialog has it on the field.
  dialog.window().activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog.window()));
  EXPECT_EQ(QApplication::focusWidget(), edit);
  EXPECT_EQ(edit->selectedText(), GetParam().text);

  // Escape still ends it, without reading the fields again.
  PressKey(Qt::Key_Escape);
  ASSERT_EQ(finished.count(), 1);
  EXPECT_EQ(finished.at(0).at(0).toInt(), QDialog::Rejected);
}

// For the CAI, 256 is one past the upper limit and "x" is no number, yet both expect the same
// message. The Metric message names no range.
INSTANTIATE_TEST_SUITE_P(
    CaiAndMetric, InvalidFieldOnOk,
    ::testing::Values(InvalidField{kIdCai, "256", "Please enter an integer between 0 and 255."},
                      InvalidField{kIdCai, "x", "Please enter an integer between 0 and 255."},
                      InvalidField{kIdMetric, "abc", "Please enter an integer."}));

// Where the focus is when Enter or Escape comes, and how the dialog ends.
struct EndingCase {
  // Becomes part of the test's name, so it must be unique in the suite and hold only characters
  // GoogleTest accepts there.
  const char* name;
  int focus;
  Qt::Key key;
  int result;
};

void PrintTo(const EndingCase& c, std::ostream* out) {
  *out << c.name;
}

class EndingKeys : public ::testing::TestWithParam<EndingCase> {
 protected:
  TwoAdapterPlatform platform;
};

TEST_P(EndingKeys, EndTheDialog) {
  OpenDialog dialog(platform);
  // PressKey is given no target, so the focus set here decides where the key arrives.
  dialog.Control<QWidget>(GetParam().focus)->setFocus();
  QSignalSpy finished(&dialog.window(), &QDialog::finished);
  PressKey(GetParam().key);
  ASSERT_EQ(finished.count(), 1);
  EXPECT_EQ(finished.at(0).at(0).toInt(), GetParam().result);
  EXPECT_FALSE(dialog.window().isVisible());
}

// The log and the editable address box could use these keys themselves; their cases require the
// dialog to end all the same. EnterInLog sends Key_Enter, the keypad's key, where the others send
// Key_Return.
INSTANTIATE_TEST_SUITE_P(
    EnterAndEscape, EndingKeys,
    ::testing::Values(EndingCase{"EnterOnOk", kIdOk, Qt::Key_Return, QDialog::Accepted},
                      EndingCase{"EnterInCai", kIdCai, Qt::Key_Return, QDialog::Accepted},
                      EndingCase{"EnterInLog", kIdLogView, Qt::Key_Enter, QDialog::Accepted},
                      EndingCase{"EnterInSrcIp", kIdSrcIp, Qt::Key_Return, QDialog::Accepted},
                      EndingCase{"EscapeOnOk", kIdOk, Qt::Key_Escape, QDialog::Rejected},
                      EndingCase{"EscapeInMetric", kIdMetric, Qt::Key_Escape, QDialog::Rejected},
                      EndingCase{"EscapeInLog", kIdLogView, Qt::Key_Escape, QDialog::Rejected},
                      EndingCase{"EscapeInSrcIp", kIdSrcIp, Qt::Key_Escape, QDialog::Rejected}),
    [](const ::testing::TestParamInfo<EndingCase>& info) { return info.param.name; });

TEST_F(MainDialogBehaviour, EscapeEndsWithoutReadingTheFields) {
  dialog.SetEditText(kIdCai, "256");
  QSignalSpy finished(&dialog.window(), &QDialog::finished);
  PressKey(Qt::Key_Escape);
  ASSERT_EQ(finished.count(), 1);
  EXPECT_EQ(finished.at(0).at(0).toInt(), QDialog::Rejected);
  // The member still holds the initial 12, so the 256 in the edit was not carried over.
  EXPECT_EQ(dialog.logic().m_nCAI, 12);
}

TEST_F(MainDialogBehaviour, TheCloseCommandEndsLikeEscape) {
  QSignalSpy finished(&dialog.window(), &QDialog::finished);
  // Closing the window must also end it through finished, once and with the rejected result, not
  // merely hide it.
  dialog.window().close();
  ASSERT_EQ(finished.count(), 1);
  EXPECT_EQ(finished.at(0).at(0).toInt(), QDialog::Rejected);
}

TEST_F(MainDialogBehaviour, ChoosingAnotherAddressShowsItsGateway) {
  auto* srcIp = dialog.Control<QComboBox>(kIdSrcIp);
  srcIp->setFocus();
  PressKey(Qt::Key_Down);
  EXPECT_EQ(srcIp->currentIndex(), 1);
  EXPECT_EQ(dialog.EditText(kIdGate), "10.1.2.254");
  PressKey(Qt::Key_Up);
  EXPECT_EQ(dialog.EditText(kIdGate), "192.168.1.1");
}

// Typing an item's exact text into the box's field and leaving it selects nothing: with an
// invalid CAI, no selection handler may read the fields, show their message and swallow a click.
struct LeavingSrcIp {
  const char* name;
  // Takes the dialog so that a case can click inside it; the Tab case ignores it.
  std::function<void(OpenDialog&)> leave;
};

void PrintTo(const LeavingSrcIp& c, std::ostream* out) {
  *out << c.name;
}

class TypedSrcIpText : public ::testing::TestWithParam<LeavingSrcIp> {
 protected:
  TwoAdapterPlatform platform;
};

TEST_P(TypedSrcIpText, IsNoSelection) {
  OpenDialog dialog(platform);
  // The invalid CAI is the detector: a handler that read the fields would raise the message that
  // seen records.
  dialog.SetEditText(kIdCai, "256");
  auto* srcIp = dialog.Control<QComboBox>(kIdSrcIp);
  srcIp->setFocus();
  ASSERT_NE(srcIp->lineEdit(), nullptr);
  srcIp->lineEdit()->clear();
  // This is the text of item 1 while item 0 is current, so matching typed text against the list
  // would move the index to 1.
  QTest::keyClicks(srcIp->lineEdit(), "10.1.2.3");
  ASSERT_EQ(srcIp->currentText(), "10.1.2.3");

  SeenMessage seen;
  // Armed although no box is expected, so that one which does open is recorded and reported by the
  // test.
  AnswerNextMessageBox(seen);
  GetParam().leave(dialog);

  EXPECT_FALSE(seen.shown) << seen.text.toStdString();
  EXPECT_EQ(srcIp->currentIndex(), 0);
  EXPECT_EQ(dialog.window().GetSrcIpCurSel(), 0);
  EXPECT_EQ(dialog.EditText(kIdGate), "192.168.1.1");
  // Refreshing the fields from the dialog's stored values would have put 12 back here.
  EXPECT_EQ(dialog.EditText(kIdCai), "256") << "the fields were rewritten";
}

INSTANTIATE_TEST_SUITE_P(
    TabAndClick, TypedSrcIpText,
    ::testing::Values(LeavingSrcIp{"Tab", [](OpenDialog&) { PressKey(Qt::Key_Tab); }},
                      LeavingSrcIp{"ClickOnList",
                                   [](OpenDialog& dialog) {
                                     dialog.Click(kIdRouteList);
                                     EXPECT_FALSE(LogRows(dialog.window()).empty())
                                         << "the click was lost";
                                   }}),
    [](const ::testing::TestParamInfo<LeavingSrcIp>& info) { return info.param.name; });

TEST_F(MainDialogBehaviour, SelectionSetByTheProgramCallsNoHandler) {
  dialog.window().SetSrcIpCurSel(1);
  EXPECT_EQ(dialog.window().GetSrcIpCurSel(), 1);
  EXPECT_EQ(dialog.EditText(kIdGate), "192.168.1.1") << "the selection handler ran";
}

}  // namespace
}  // namespace korvel

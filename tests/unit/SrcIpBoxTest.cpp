/*
 * Drives the dialog's source address box through a fake platform and view. A test sets
 * platform.adapters before Open, since the box is filled then and a later rebuild of the list does
 * not reach it. It then edits the fields, picks an item with SelectSrcIp and calls
 * OnSrcIpSelChange, and compares the dialog's members with the texts in its edits. The selection
 * handler both reads the edits and writes them back, so the tests cover valid, failed and ignored
 * selections.
 */
#include <gtest/gtest.h>

#include "support/PlatformFixtures.h"

namespace korvel {
namespace {

// Each test gets a new fixture, so no dialog, view or adapter state carries over. Protected
// inheritance is enough for the test bodies, which are members of derived classes.
class SrcIpBoxTest : public ::testing::Test, protected DialogHarness {
 protected:
  std::vector<std::string> ItemTexts() const {
    std::vector<std::string> texts;
    for (const FakeDialogView::SrcIpItem& item : view.srcIpItems) {
      texts.push_back(item.text);
    }
    return texts;
  }
  // Item data ties an item to its address record, which is how two items with the same text stay
  // apart.
  std::vector<intptr_t> ItemData() const {
    std::vector<intptr_t> data;
    for (const FakeDialogView::SrcIpItem& item : view.srcIpItems) {
      data.push_back(item.data);
    }
    return data;
  }

  // Gives items 0 to 3. Items 0 and 1 share adapter A and its gateway, item 2 has its own, and
  // item 3 belongs to an adapter without a gateway.
  void ArrangeThreeAddresses() {
    platform.adapters = {
        MakeAdapter(2, "A", {{"10.0.0.5", "255.0.0.0"}, {"10.0.0.6", "255.0.0.0"}}, "10.0.0.1"),
        MakeAdapter(3, "C", {{"172.16.0.9", "255.255.0.0"}}, "172.16.0.1"),
        MakeAdapter(4, "D", {{"192.168.9.9", "255.255.255.0"}}, ""),
    };
  }
};

TEST_F(SrcIpBoxTest, WithoutAnyAddressTheBoxAndGateStayEmpty) {
  platform.adapters = {MakeAdapter(5, "none", {{"0.0.0.0", "0.0.0.0"}}, "10.0.0.1")};
  Open();

  EXPECT_TRUE(view.srcIpItems.empty());
  EXPECT_LT(view.srcIpSelection, 0);
  EXPECT_EQ(Edit(kIdGate), "");
  EXPECT_EQ(Edit(kIdCai), "12");
  EXPECT_EQ(Edit(kIdMetric), "25");
}

TEST_F(SrcIpBoxTest, ListsTheAddressesInOrderAndShowsTheFirstGateway) {
  ArrangeThreeAddresses();
  Open();

  EXPECT_EQ(ItemTexts(),
            (std::vector<std::string>{"10.0.0.5", "10.0.0.6", "172.16.0.9", "192.168.9.9"}));
  EXPECT_EQ(ItemData(), (std::vector<intptr_t>{0, 1, 2, 3}));
  EXPECT_EQ(view.srcIpSelection, 0);
  EXPECT_EQ(dialog->m_strGate, "10.0.0.1");
  EXPECT_EQ(Edit(kIdGate), "10.0.0.1");
  EXPECT_EQ(Edit(kIdCai), "12");
  EXPECT_EQ(Edit(kIdMetric), "25");
}

TEST_F(SrcIpBoxTest, ASelectionShowsItsOwnRecordsGateway) {
  ArrangeThreeAddresses();
  Open();

  struct Step {
    int item;
    const char* gate;
  } steps[] = {{2, "172.16.0.1"}, {3, ""}, {1, "10.0.0.1"}};
  for (const Step& step : steps) {
    view.SelectSrcIp(step.item);
    dialog->OnSrcIpSelChange();
    EXPECT_EQ(dialog->m_strGate, step.gate) << "item " << step.item;
    EXPECT_EQ(Edit(kIdGate), step.gate) << "item " << step.item;
  }
  EXPECT_TRUE(view.messages.empty());
}

TEST_F(SrcIpBoxTest, TheSameAddressOnTwoAdaptersGivesTwoItems) {
  platform.adapters = {
      MakeAdapter(2, "A", {{"10.0.0.5", "255.0.0.0"}}, "10.0.0.1"),
      MakeAdapter(3, "B", {{"10.0.0.5", "255.0.0.0"}}, "10.0.0.2"),
  };
  Open();
  ASSERT_EQ(ItemTexts(), (std::vector<std::string>{"10.0.0.5", "10.0.0.5"}));

  view.SelectSrcIp(1);
  dialog->OnSrcIpSelChange();
  EXPECT_EQ(Edit(kIdGate), "10.0.0.2");
  view.SelectSrcIp(0);
  dialog->OnSrcIpSelChange();
  EXPECT_EQ(Edit(kIdGate), "10.0.0.1");
}

// The exchange stops at CAI, so Metric is not read either; the rewrite brings back both.
TEST_F(SrcIpBoxTest, AfterAFailedReadTheEditsShowTheFieldsAgain) {
  ArrangeThreeAddresses();
  Open();
  Edit(kIdCai) = "300";
  Edit(kIdMetric) = "77";

  view.SelectSrcIp(2);
  dialog->OnSrcIpSelChange();

  EXPECT_EQ(view.messages,
            (std::vector<std::string>{"Please enter an integer between 0 and 255."}));
  // The failed read is reported but does not stop the selection: the new gateway appears while CAI
  // and Metric fall back to the fields' values.
  EXPECT_EQ(Edit(kIdGate), "172.16.0.1");
  EXPECT_EQ(Edit(kIdCai), "12");
  EXPECT_EQ(Edit(kIdMetric), "25");
  EXPECT_EQ(dialog->m_nMetric, 25);
}

TEST_F(SrcIpBoxTest, ValidEditsAreKeptAcrossASelection) {
  ArrangeThreeAddresses();
  Open();
  // The leading space is accepted and disappears when the edit is rewritten from the number.
  // Metric takes a negative value, unlike CAI with its range of 0 to 255.
  Edit(kIdCai) = " 42";
  Edit(kIdMetric) = "-5";

  view.SelectSrcIp(2);
  dialog->OnSrcIpSelChange();

  EXPECT_EQ(Edit(kIdCai), "42");
  EXPECT_EQ(Edit(kIdMetric), "-5");
  EXPECT_EQ(dialog->m_nCAI, 42);
}

TEST_F(SrcIpBoxTest, WithoutASelectionOrWithAStrayItemNothingChanges) {
  struct Case {
    const char* name;
    int selection;
    intptr_t strayData;
  } cases[] = {
      {"no selection", -1, 0},
      {"item data past the list", 1, 4},
      {"negative item data", 1, -3},
  };
  for (const Case& c : cases) {
    // A new harness for each case keeps the message count at one and undoes the altered item data.
    DialogHarness harness;
    harness.platform.adapters = {
        MakeAdapter(2, "A", {{"10.0.0.5", "255.0.0.0"}, {"10.0.0.6", "255.0.0.0"}}, "10.0.0.1")};
    harness.Open();
    // The list holds two addresses, so 4 lies past its end and -3 before its start. In the first
    // case nothing is selected, so the 0 stored here plays no part.
    harness.view.srcIpItems[1].data = c.strayData;
    harness.dialog->m_strGate = "kept";
    harness.Edit(kIdGate) = "kept";
    // An invalid CAI shows whether the edits were rewritten: a rewrite would put the field's value
    // back in place of 300.
    harness.Edit(kIdCai) = "300";

    harness.view.SelectSrcIp(c.selection);
    harness.dialog->OnSrcIpSelChange();

    EXPECT_EQ(harness.dialog->m_strGate, "kept") << c.name;
    EXPECT_EQ(harness.Edit(kIdGate), "kept") << c.name;
    EXPECT_EQ(harness.Edit(kIdCai), "300") << c.name;
    EXPECT_EQ(harness.view.messages.size(), 1u) << c.name;  // only the validation message
  }
}

TEST_F(SrcIpBoxTest, TheBoxIsNotRefreshedByALaterRebuild) {
  ArrangeThreeAddresses();
  Open();
  platform.adapters = {MakeAdapter(9, "Z", {{"10.9.9.9", "255.0.0.0"}}, "10.9.9.1")};
  adapters.BuildAdapterList();

  EXPECT_EQ(view.srcIpItems.size(), 4u);
}

}  // namespace
}  // namespace korvel

/*
 * These tests drive UpdateData, OnOK and OnLogClear of the dialog and compare the edit texts, the
 * members and what the fake view recorded. Opening fills the fields from the adapter list and from
 * defaults. Reading goes Gate, CAI, Metric and stores each field as it is read, so a bad field
 * leaves the earlier members changed and the later ones as they were. A rejected field leaves one
 * message and one focused control in the view.
 */
#include <gtest/gtest.h>

#include "support/PlatformFixtures.h"

namespace korvel {
namespace {

constexpr const char* kByteMessage = "Please enter an integer between 0 and 255.";
constexpr const char* kIntMessage = "Please enter an integer.";

TEST(DialogExchangeTest, InitialisationShowsTheFirstGatewayTwelveAndTwentyFive) {
  DialogHarness harness;
  harness.platform.adapters = {MakeAdapter(2, "A", {{"10.0.0.5", "255.0.0.0"}}, "10.0.0.1")};
  harness.Open();

  EXPECT_EQ(harness.Edit(kIdGate), "10.0.0.1");
  EXPECT_EQ(harness.Edit(kIdCai), "12");
  EXPECT_EQ(harness.Edit(kIdMetric), "25");
  EXPECT_EQ(harness.dialog->m_nCAI, 12);
  EXPECT_EQ(harness.dialog->m_nMetric, 25);
  EXPECT_TRUE(harness.view.messages.empty());
  EXPECT_TRUE(harness.view.log.empty());
}

// CAI is checked before Metric, so "x" with "abc" gives only the byte message and focuses only
// CAI. With "200" and "abc", m_nCAI has become 200 by the time Metric fails, while m_nMetric keeps
// the 25 set by opening: a failed read is not rolled back.
TEST(DialogExchangeTest, ReadingStopsAtTheFirstFieldThatFails) {
  struct Case {
    const char* cai;
    const char* metric;
    bool ok;
    int expectedCai;
    int32_t expectedMetric;
    std::vector<std::string> messages;
    std::vector<ControlId> focused;
  } cases[] = {
      {"42", "-5", true, 42, -5, {}, {}},
      {"+7", "  9 apples", true, 7, 9, {}, {}},
      {"256", "-5", false, 12, 25, {kByteMessage}, {kIdCai}},
      {"x", "abc", false, 12, 25, {kByteMessage}, {kIdCai}},
      {"", "", false, 12, 25, {kByteMessage}, {kIdCai}},
      {"200", "abc", false, 200, 25, {kIntMessage}, {kIdMetric}},
      {"0", "", false, 0, 25, {kIntMessage}, {kIdMetric}},
  };
  for (const Case& c : cases) {
    DialogHarness harness;
    harness.Open();
    harness.Edit(kIdGate) = "10.0.0.1";
    harness.Edit(kIdCai) = c.cai;
    harness.Edit(kIdMetric) = c.metric;

    bool ok = harness.dialog->UpdateData(true);

    std::string label = std::string("CAI \"") + c.cai + "\" Metric \"" + c.metric + '"';
    EXPECT_EQ(ok, c.ok) << label;
    // Gate is stored even in the failing cases, because it is read ahead of both numbers.
    EXPECT_EQ(harness.dialog->m_strGate, "10.0.0.1") << label;
    EXPECT_EQ(harness.dialog->m_nCAI, c.expectedCai) << label;
    EXPECT_EQ(harness.dialog->m_nMetric, c.expectedMetric) << label;
    EXPECT_EQ(harness.view.messages, c.messages) << label;
    EXPECT_EQ(harness.view.focusedAndSelected, c.focused) << label;
  }
}

TEST(DialogExchangeTest, OkClosesOnlyWhenEveryFieldReads) {
  DialogHarness harness;
  harness.Open();

  harness.Edit(kIdCai) = "-1";
  EXPECT_FALSE(harness.dialog->OnOK());
  EXPECT_EQ(harness.view.messages, (std::vector<std::string>{kByteMessage}));
  EXPECT_EQ(harness.view.focusedAndSelected, (std::vector<ControlId>{kIdCai}));

  harness.Edit(kIdCai) = "255";
  EXPECT_TRUE(harness.dialog->OnOK());
  EXPECT_EQ(harness.dialog->m_nCAI, 255);
  // Still the one message from the rejected "-1", so the accepted "255" added none.
  EXPECT_EQ(harness.view.messages.size(), 1u);
}

TEST(DialogExchangeTest, ClearEmptiesOnlyTheLog) {
  DialogHarness harness;
  harness.platform.rows = {InMemoryIpHelper::Route(0, 0, Ipv4(10, 0, 0, 1), 2, 5)};
  harness.Open();
  harness.dialog->OnRouteList();
  ASSERT_FALSE(harness.view.log.empty());

  harness.dialog->OnLogClear();
  // The second press finds the log already empty and must do no harm.
  harness.dialog->OnLogClear();

  EXPECT_TRUE(harness.view.log.empty());
  EXPECT_EQ(harness.platform.rows.size(), 1u);
}

}  // namespace
}  // namespace korvel

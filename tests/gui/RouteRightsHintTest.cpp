// The hint on the route-changing buttons for a process that may not change routes: it is the
// only difference such a process shows; button captions and log lines stay the same.
#include <gtest/gtest.h>

#include <QApplication>
#include <QPushButton>
#include <map>
#include <string>
#include <vector>

#include "gui/GuiTestSupport.h"
#include "ui/qt/RouteRightsHint.h"

namespace korvel {
namespace {

constexpr int kRouteChangingButtons[] = {kIdRouteAdd, kIdRouteRemove, kIdHandlerAdd,
                                         kIdHandlerRemove};
constexpr int kOtherButtons[] = {kIdOk, kIdRouteList, kIdLogClear, kIdHandlerList};
constexpr int kAllButtons[] = {kIdRouteAdd, kIdRouteRemove, kIdHandlerAdd, kIdHandlerRemove,
                               kIdOk,       kIdRouteList,   kIdLogClear,   kIdHandlerList};

struct SeenDialog {
  std::map<int, QString> toolTips;
  std::map<int, QString> captions;
  std::vector<std::string> log;
};

// Opens the main dialog as start-up does, with the hint installed for a process that may or may
// not change routes, and presses every route-changing button once.
SeenDialog OpenAndPress(bool mayChangeRoutes) {
  InMemoryIpHelper platform;
  ArrangeTwoAdapters(platform);
  RouteRightsHint hint(*QApplication::instance(), mayChangeRoutes);
  OpenDialog dialog(platform);
  SeenDialog seen;
  for (const int id : kAllButtons) {
    auto* button = dialog.Control<QPushButton>(id);
    EXPECT_NE(button, nullptr) << "no button " << id;
    if (button != nullptr) {
      seen.toolTips[id] = button->toolTip();
      seen.captions[id] = button->text();
    }
  }
  for (const int id : kRouteChangingButtons) {
    dialog.Click(id);
  }
  seen.log = LogRows(dialog.window());
  return seen;
}

TEST(RouteRightsHint, WithoutTheRightTheFourRouteChangingButtonsSayWhy) {
  const SeenDialog seen = OpenAndPress(false);
  for (const int id : kRouteChangingButtons) {
    EXPECT_EQ(seen.toolTips.at(id),
              "Changing routes needs administrator rights (CAP_NET_ADMIN), which only Korvel's "
              "route helper holds, started through pkexec for a user; one of them is not "
              "installed.")
        << "button " << id;
  }
  for (const int id : kOtherButtons) {
    EXPECT_TRUE(seen.toolTips.at(id).isEmpty()) << "button " << id;
  }
}

TEST(RouteRightsHint, WithTheRightNoButtonHasATooltip) {
  const SeenDialog seen = OpenAndPress(true);
  for (const auto& [id, toolTip] : seen.toolTips) {
    EXPECT_TRUE(toolTip.isEmpty()) << "button " << id << ": " << toolTip.toStdString();
  }
}

TEST(RouteRightsHint, CaptionsAndLogLinesAreTheSameWithAndWithoutTheHint) {
  const SeenDialog hinted = OpenAndPress(false);
  const SeenDialog plain = OpenAndPress(true);
  EXPECT_EQ(hinted.captions, plain.captions);
  EXPECT_FALSE(hinted.log.empty());
  EXPECT_EQ(hinted.log, plain.log);
}

// A dialog that may change routes through its helper has no hint until a change finds out that
// it cannot: the reason then shows on the dialog on screen, and goes again once it can.
TEST(RouteRightsHint, AReasonFoundLaterShowsOnTheDialogOnScreenAndGoesAgain) {
  InMemoryIpHelper platform;
  ArrangeTwoAdapters(platform);
  RouteRightsHint hint(*QApplication::instance(), true);
  OpenDialog dialog(platform);
  const QString reason = AuthorisationRefusedToolTip();
  hint.Explain(reason);
  for (const int id : kRouteChangingButtons) {
    EXPECT_EQ(dialog.Control<QPushButton>(id)->toolTip(), reason) << "button " << id;
  }
  for (const int id : kOtherButtons) {
    EXPECT_TRUE(dialog.Control<QPushButton>(id)->toolTip().isEmpty()) << "button " << id;
  }
  hint.Explain(QString());
  for (const int id : kAllButtons) {
    EXPECT_TRUE(dialog.Control<QPushButton>(id)->toolTip().isEmpty()) << "button " << id;
  }
}

// Each reason says something of its own.
TEST(RouteRightsHint, EachReasonHasItsOwnText) {
  const std::vector<QString> texts = {
      RouteRightsToolTip(),          AuthorisationCancelledToolTip(),
      AuthorisationRefusedToolTip(), NoAuthenticationAgentToolTip(),
      RouteHelperEndedToolTip(),     WaitingForRouteRightsToolTip()};
  for (size_t i = 0; i < texts.size(); ++i) {
    EXPECT_FALSE(texts[i].isEmpty());
    for (size_t j = i + 1; j < texts.size(); ++j) {
      EXPECT_NE(texts[i], texts[j]);
    }
  }
}

}  // namespace
}  // namespace korvel

// The gate between the route-changing buttons and their handlers, as the program's route helper
// uses it: a change it holds runs later with the same log line as at once; fields that do not
// read are told of before the gate is asked; a change held past the dialog's end never runs. And
// the hint while the dialog waits: a busy cursor, the four buttons disabled, the others not.
#include <gtest/gtest.h>

#include <QApplication>
#include <QPushButton>
#include <functional>
#include <string>
#include <vector>

#include "gui/GuiTestSupport.h"
#include "ui/qt/RouteChangeGate.h"
#include "ui/qt/RouteRightsHint.h"

namespace korvel {
namespace {

class HoldingGate : public RouteChangeGate {
 public:
  void Run(std::function<void()> change) override { held.push_back(std::move(change)); }
  void Release() {
    std::vector<std::function<void()>> now = std::move(held);
    held.clear();
    for (const auto& change : now) {
      change();
    }
  }
  std::vector<std::function<void()>> held;
};

TEST(RouteChangeGate, AHeldChangeRunsLaterWithItsOrdinaryLogLine) {
  InMemoryIpHelper platform;
  ArrangeTwoAdapters(platform);
  HoldingGate gate;
  OpenDialog dialog(platform, &gate);
  const std::vector<std::string> before = LogRows(dialog.window());
  for (const int id : {kIdRouteAdd, kIdRouteRemove, kIdHandlerAdd, kIdHandlerRemove}) {
    dialog.Click(id);
  }
  EXPECT_EQ(gate.held.size(), 4u);
  EXPECT_EQ(LogRows(dialog.window()), before) << "nothing runs before the gate lets it";
  dialog.Click(kIdRouteList);
  EXPECT_EQ(gate.held.size(), 4u) << "listing needs no right";

  InMemoryIpHelper plainPlatform;
  ArrangeTwoAdapters(plainPlatform);
  std::vector<std::string> plainLines;
  {
    OpenDialog plain(plainPlatform);
    plain.Click(kIdRouteList);
    for (const int id : {kIdRouteAdd, kIdRouteRemove, kIdHandlerAdd, kIdHandlerRemove}) {
      plain.Click(id);
    }
    plainLines = LogRows(plain.window());
  }
  gate.Release();
  EXPECT_EQ(LogRows(dialog.window()), plainLines);
}

TEST(RouteChangeGate, FieldsThatDoNotReadAreToldOfWithoutAskingTheGate) {
  InMemoryIpHelper platform;
  ArrangeTwoAdapters(platform);
  HoldingGate gate;
  OpenDialog dialog(platform, &gate);
  dialog.SetEditText(kIdMetric, QStringLiteral("abc"));
  SeenMessage seen;
  AnswerNextMessageBox(seen, &dialog.window());
  dialog.Click(kIdRouteAdd);
  EXPECT_TRUE(seen.shown) << "no box";
  EXPECT_TRUE(gate.held.empty());
}

TEST(RouteChangeGate, AChangeHeldPastTheDialogsEndNeverRuns) {
  InMemoryIpHelper platform;
  ArrangeTwoAdapters(platform);
  HoldingGate gate;
  {
    OpenDialog dialog(platform, &gate);
    dialog.Click(kIdHandlerAdd);
    dialog.window().reject();
  }
  ASSERT_EQ(gate.held.size(), 1u);
  gate.Release();
  EXPECT_EQ(platform.calls[InMemoryIpHelper::Call::kCreateIpForwardEntry], 0);
}

TEST(RouteRightsHint, WhileTheDialogWaitsTheFourButtonsAreDisabledUnderABusyCursor) {
  InMemoryIpHelper platform;
  ArrangeTwoAdapters(platform);
  RouteRightsHint hint(*QApplication::instance(), true);
  OpenDialog dialog(platform);
  hint.ShowWaiting(true);
  ASSERT_NE(QApplication::overrideCursor(), nullptr);
  EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::BusyCursor);
  for (const int id : {kIdRouteAdd, kIdRouteRemove, kIdHandlerAdd, kIdHandlerRemove}) {
    EXPECT_FALSE(dialog.Control<QPushButton>(id)->isEnabled()) << "button " << id;
    EXPECT_EQ(dialog.Control<QPushButton>(id)->toolTip(), WaitingForRouteRightsToolTip());
  }
  for (const int id : {kIdOk, kIdRouteList, kIdLogClear, kIdHandlerList}) {
    EXPECT_TRUE(dialog.Control<QPushButton>(id)->isEnabled()) << "button " << id;
  }
  hint.Explain(NoAuthenticationAgentToolTip());
  hint.ShowWaiting(false);
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
  for (const int id : {kIdRouteAdd, kIdRouteRemove, kIdHandlerAdd, kIdHandlerRemove}) {
    EXPECT_TRUE(dialog.Control<QPushButton>(id)->isEnabled()) << "button " << id;
    EXPECT_EQ(dialog.Control<QPushButton>(id)->toolTip(), NoAuthenticationAgentToolTip());
  }
}

}  // namespace
}  // namespace korvel

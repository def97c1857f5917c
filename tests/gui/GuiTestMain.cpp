#include <gtest/gtest.h>

#include <QApplication>

#include "gui/GuiTestSupport.h"

namespace {

// What one test left waiting in the event loop must not reach into the next.
class PendingLookReset : public ::testing::EmptyTestEventListener {
  void OnTestEnd(const ::testing::TestInfo&) override { korvel::ForgetPendingLooks(); }
};

}  // namespace

// One application object for every test; without a display, Qt's offscreen platform.
int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
  }
  ::testing::InitGoogleTest(&argc, argv);
  QApplication application(argc, argv);
  ::testing::UnitTest::GetInstance()->listeners().Append(new PendingLookReset);
  return RUN_ALL_TESTS();
}

// The main dialog enlarged: the log takes the extra room, the other controls keep their
// distance to the right and bottom edges, and it never gets smaller than its template.
#include <gtest/gtest.h>

#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QTest>
#include <map>

#include "gui/GuiTestSupport.h"
#include "ui/qt/LogListModel.h"

namespace korvel {
namespace {

class DialogGrowth : public ::testing::Test {
 protected:
  DialogGrowth() {
    for (QWidget* control : dialog.window().findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
      opening[control] = control->geometry();
    }
    openingSize = dialog.window().size();
  }

  void Resize(QSize size) {
    dialog.window().resize(size);
    QApplication::processEvents();
  }
  QRect Place(int id) { return dialog.Control<QWidget>(id)->geometry(); }

  TwoAdapterPlatform platform;
  OpenDialog dialog{platform};
  std::map<QWidget*, QRect> opening;
  QSize openingSize;
};

TEST_F(DialogGrowth, TheLogTakesTheExtraRoomAndTheRestKeepsItsEdges) {
  const QSize extra(150, 90);
  Resize(openingSize + extra);
  ASSERT_EQ(dialog.window().size(), openingSize + extra);

  const QRect log = opening[dialog.Control<QWidget>(kIdLogView)];
  EXPECT_EQ(Place(kIdLogView), log.adjusted(0, 0, extra.width(), extra.height()));
  // OK and Clear: the same distance to the right and bottom edges as before.
  for (int id : {kIdOk, kIdLogClear}) {
    SCOPED_TRACE(id);
    EXPECT_EQ(Place(id),
              opening[dialog.Control<QWidget>(id)].translated(extra.width(), extra.height()));
  }
  // The right column (fields, labels, group boxes, route buttons) moves right, not down.
  for (auto [control, place] : opening) {
    if (control == dialog.Control<QWidget>(kIdLogView) ||
        control == dialog.Control<QWidget>(kIdOk) ||
        control == dialog.Control<QWidget>(kIdLogClear)) {
      continue;
    }
    SCOPED_TRACE(control->objectName().toStdString() + " " + control->metaObject()->className());
    EXPECT_EQ(control->geometry(), place.translated(extra.width(), 0));
  }
}

TEST_F(DialogGrowth, BackToTheOpeningSizeRestoresTheTemplatesLayout) {
  Resize(openingSize + QSize(200, 200));
  Resize(openingSize);
  for (auto [control, place] : opening) {
    EXPECT_EQ(control->geometry(), place) << control->objectName().toStdString();
  }
}

TEST_F(DialogGrowth, CannotBeMadeSmallerThanTheTemplate) {
  EXPECT_EQ(dialog.window().minimumSize(), openingSize);
  Resize(openingSize - QSize(100, 50));
  EXPECT_EQ(dialog.window().size(), openingSize);
  EXPECT_EQ(Place(kIdLogView), opening[dialog.Control<QWidget>(kIdLogView)]);
}

TEST_F(DialogGrowth, RowsCutOffAtTheOpeningSizeFitOnceTheLogIsWideEnough) {
  LogLines lines;
  lines.Append(std::string(120, 'x'));
  dialog.log().logModel().Append(std::move(lines));
  QApplication::processEvents();
  ASSERT_TRUE(dialog.log().IsCutOff(0));
  Resize(openingSize + QSize(dialog.log().fontMetrics().horizontalAdvance(QString(120, 'x')), 0));
  EXPECT_FALSE(dialog.log().IsCutOff(0));
}

}  // namespace
}  // namespace korvel

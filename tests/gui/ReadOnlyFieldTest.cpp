// The Gate field looks read-only, lying on the dialog's face as the Windows program's grey field
// does, and takes no typing, while the fields that take typing stay white.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QImage>
#include <QLineEdit>
#include <QPalette>
#include <QPixmap>
#include <QTest>

#include "gui/GuiTestSupport.h"

namespace korvel {
namespace {

class ReadOnlyField : public ::testing::Test {
 protected:
  QLineEdit& Edit(int id) { return *dialog.Control<QLineEdit>(id); }

  // The colour drawn inside an empty field, halfway across and down, away from its frame.
  static QColor InsideColour(QLineEdit& edit) {
    edit.clear();
    const QImage image = edit.grab().toImage();
    return image.pixelColor(image.width() / 2, image.height() / 2);
  }

  TwoAdapterPlatform platform;
  OpenDialog dialog{platform};
};

TEST_F(ReadOnlyField, GateIsDrawnOnTheDialogsFaceAndTheOtherFieldsOnTheFieldColour) {
  const QPalette& dialogPalette = dialog.window().palette();
  const QColor face = dialogPalette.color(QPalette::Active, QPalette::Window);
  const QColor field = dialogPalette.color(QPalette::Active, QPalette::Base);
  // Otherwise the style could not tell the two apart, and neither can this test.
  ASSERT_NE(face, field);

  EXPECT_EQ(InsideColour(Edit(kIdGate)), face);
  for (int id : {kIdCai, kIdMetric}) {
    SCOPED_TRACE(id);
    EXPECT_EQ(InsideColour(Edit(id)), field);
  }
  for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
    EXPECT_EQ(Edit(kIdGate).palette().color(group, QPalette::Base),
              dialogPalette.color(group, QPalette::Window))
        << group;
  }
}

// It still takes the focus and lets its text be selected, to be copied.
TEST_F(ReadOnlyField, GateTakesNoTypingNorPastingButLetsItsTextBeSelected) {
  QLineEdit& gate = Edit(kIdGate);
  ASSERT_EQ(gate.text(), "192.168.1.1");
  gate.setFocus(Qt::OtherFocusReason);
  ASSERT_EQ(QApplication::focusWidget(), &gate);

  QApplication::clipboard()->setText(QStringLiteral("10.9.9.9"));
  gate.setCursorPosition(3);
  QTest::keyClicks(&gate, QStringLiteral("42x"));
  QTest::keyClick(&gate, Qt::Key_Backspace);
  QTest::keyClick(&gate, Qt::Key_Delete);
  QTest::keyClick(&gate, Qt::Key_V, Qt::ControlModifier);
  QTest::keyClick(&gate, Qt::Key_X, Qt::ControlModifier);
  EXPECT_EQ(gate.text(), "192.168.1.1");
  EXPECT_EQ(QApplication::clipboard()->text(), "10.9.9.9");

  QTest::keyClick(&gate, Qt::Key_A, Qt::ControlModifier);
  EXPECT_EQ(gate.selectedText(), "192.168.1.1");
}

}  // namespace
}  // namespace korvel

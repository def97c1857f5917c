#pragma once

#include <QRect>
#include <QSize>

#include "ui/qt/DialogTemplate.h"

class QFont;

namespace korvel {

// Dialog units: a quarter of the dialog font's average character width across, an eighth of its
// height down. Sizes given in them keep their proportions whatever font the desktop uses.
class DialogUnits {
 public:
  DialogUnits(int averageCharWidth, int charHeight);

  // The base units of the font the dialog is drawn with.
  static DialogUnits ForFont(const QFont& font);

  int ToPixelsX(int units) const;
  int ToPixelsY(int units) const;
  QRect ToPixels(const UnitRect& place) const;
  QSize ToPixels(int width, int height) const;

 private:
  int averageCharWidth_;
  int charHeight_;
};

}  // namespace korvel

#include "ui/qt/DialogUnits.h"

#include <QFont>
#include <QFontMetrics>

namespace korvel {

namespace {

// value * numerator / denominator, rounded half away from zero, without overflow on the way.
int ScaleRounded(int value, int numerator, int denominator) {
  const long long product = static_cast<long long>(value) * numerator;
  const long long half = denominator / 2;
  return static_cast<int>(product >= 0 ? (product + half) / denominator
                                       : -((-product + half) / denominator));
}

}  // namespace

DialogUnits::DialogUnits(int averageCharWidth, int charHeight)
    : averageCharWidth_(averageCharWidth), charHeight_(charHeight) {}

// The font's own average character width and line height, as the desktop's font engine reports
// them for the font the dialog is drawn with.
DialogUnits DialogUnits::ForFont(const QFont& font) {
  const QFontMetrics metrics(font);
  return DialogUnits(metrics.averageCharWidth(), metrics.height());
}

int DialogUnits::ToPixelsX(int units) const {
  return ScaleRounded(units, averageCharWidth_, 4);
}

int DialogUnits::ToPixelsY(int units) const {
  return ScaleRounded(units, charHeight_, 8);
}

// Both edges are converted, so controls that touch in units touch in pixels too.
QRect DialogUnits::ToPixels(const UnitRect& place) const {
  const int left = ToPixelsX(place.x);
  const int top = ToPixelsY(place.y);
  const int right = ToPixelsX(place.x + place.width);
  const int bottom = ToPixelsY(place.y + place.height);
  return QRect(left, top, right - left, bottom - top);
}

QSize DialogUnits::ToPixels(int width, int height) const {
  return QSize(ToPixelsX(width), ToPixelsY(height));
}

}  // namespace korvel

#pragma once

#include <cstddef>
#include <span>
#include <vector>

namespace korvel {

// A control's place in the dialog's client area, in whatever unit the caller measures in.
struct LayoutRect {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;

  int right() const { return x + width; }
  int bottom() const { return y + height; }
  friend bool operator==(const LayoutRect&, const LayoutRect&) = default;
};

struct LayoutSize {
  int width = 0;
  int height = 0;
  friend bool operator==(const LayoutSize&, const LayoutSize&) = default;
};

// How the dialog grows: the template gives the smallest size and every control's place; the log
// (the growing control) takes all extra width and height. Each other control keeps its distance
// to the dialog's right edge when its own right edge lies at or beyond the log's, and to the
// bottom edge when its bottom edge does: the column right of the log moves right, and the
// buttons level with the log's foot (or below it) move down. Sizes below the template's count as
// the template's. Both views apply this one rule to the places their template gives them.
std::vector<LayoutRect> GrownLayout(std::span<const LayoutRect> templatePlaces, size_t growing,
                                    LayoutSize templateSize, LayoutSize size);

}  // namespace korvel

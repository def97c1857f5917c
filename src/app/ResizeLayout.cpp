/*
 * Computes control places for a dialog size from the template's places, not from the previous
 * result, so repeated resizing adds up no drift.
 */
#include "app/ResizeLayout.h"

#include <algorithm>

namespace korvel {

std::vector<LayoutRect> GrownLayout(std::span<const LayoutRect> templatePlaces, size_t growing,
                                    LayoutSize templateSize, LayoutSize size) {
  std::vector<LayoutRect> places(templatePlaces.begin(), templatePlaces.end());
  if (growing >= places.size()) {
    return places;
  }
  const int extraWidth = std::max(size.width - templateSize.width, 0);
  const int extraHeight = std::max(size.height - templateSize.height, 0);
  // Edges are compared with the log's template place, because the copy in places grows during the
  // loop.
  const LayoutRect log = templatePlaces[growing];
  for (size_t i = 0; i < places.size(); ++i) {
    LayoutRect& place = places[i];
    if (i == growing) {
      place.width += extraWidth;
      place.height += extraHeight;
      continue;
    }
    // With the log ending at 200, a button ending at 260 moves right by extraWidth; one ending at
    // 150 stays.
    if (place.right() >= log.right()) {
      place.x += extraWidth;
    }
    if (place.bottom() >= log.bottom()) {
      place.y += extraHeight;
    }
  }
  return places;
}

}  // namespace korvel

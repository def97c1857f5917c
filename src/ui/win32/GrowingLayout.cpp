#include "ui/win32/GrowingLayout.h"

namespace korvel {

void GrowingLayout::Capture(HWND dialog, HWND growing) {
  places_.clear();
  for (HWND child = GetWindow(dialog, GW_CHILD); child != nullptr;
       child = GetWindow(child, GW_HWNDNEXT)) {
    RECT bounds{};
    GetWindowRect(child, &bounds);
    MapWindowPoints(HWND_DESKTOP, dialog, reinterpret_cast<POINT*>(&bounds), 2);
    if (child == growing) {
      growing_ = places_.size();
    }
    places_.push_back(
        {child, {bounds.left, bounds.top, bounds.right - bounds.left, bounds.bottom - bounds.top}});
  }
  RECT client{};
  GetClientRect(dialog, &client);
  templateClient_ = {client.right, client.bottom};
  RECT window{};
  GetWindowRect(dialog, &window);
  templateWindow_ = {window.right - window.left, window.bottom - window.top};
}

void GrowingLayout::LimitTracking(MINMAXINFO& limits) const {
  // Asked for before the dialog is made, too: then there is nothing to hold to yet.
  if (templateWindow_.cx > 0) {
    limits.ptMinTrackSize = {templateWindow_.cx, templateWindow_.cy};
  }
}

void GrowingLayout::Apply(int clientWidth, int clientHeight) const {
  if (places_.empty()) {
    return;
  }
  std::vector<LayoutRect> rects;
  rects.reserve(places_.size());
  for (const Place& place : places_) {
    rects.push_back(place.rect);
  }
  const std::vector<LayoutRect> grown =
      GrownLayout(rects, growing_, templateClient_, {clientWidth, clientHeight});
  HDWP moves = BeginDeferWindowPos(static_cast<int>(places_.size()));
  for (size_t i = 0; i < places_.size() && moves != nullptr; ++i) {
    // Only the log changes size. A combo box's height is that of its open list, so the others
    // are only moved: no height read from the screen replaces the template's.
    const UINT keepSize = i == growing_ ? 0 : SWP_NOSIZE;
    moves =
        DeferWindowPos(moves, places_[i].control, nullptr, grown[i].x, grown[i].y, grown[i].width,
                       grown[i].height, SWP_NOZORDER | SWP_NOACTIVATE | keepSize);
  }
  if (moves != nullptr) {
    EndDeferWindowPos(moves);
  }
  // Group boxes and labels draw on the dialog's face: what they left behind must go.
  InvalidateRect(GetParent(places_.front().control), nullptr, TRUE);
}

}  // namespace korvel

#include "forms/caption_room.h"

#include <algorithm>
#include <cmath>

namespace forms {

int CaptionRoom(const Control& control, int height, double scale) {
  auto scaled = [scale](int v) { return static_cast<int>(std::lround(v * scale)); };
  const Rect r = ScaledRect(control.bounds(), scale);
  int limit = std::numeric_limits<int>::max();
  const Control* parent = control.parent();
  if (!parent) return limit;
  const int gap = scaled(3);
  for (auto& sibling : parent->children()) {
    if (sibling.get() == &control || sibling->kind() == Kind::TabSheet || sibling->kind() == Kind::StatusBar) continue;
    const Rect s = ScaledRect(sibling->bounds(), scale);
    if (s.left < r.left + r.width) continue;  // only what begins beyond the control's own box
    if (s.top >= r.top + height || s.top + s.height <= r.top) continue;
    limit = std::min(limit, s.left - gap);
  }
  // The parent's inner edge: a frame's border, or a page's margin inside its page control.
  const Control* box = parent->kind() == Kind::TabSheet ? parent->parent() : parent;
  if (box) {
    const bool frame = box->kind() == Kind::GroupBox || box->kind() == Kind::RadioGroup;
    limit = std::min(limit, ScaledRect(box->bounds(), scale).width - scaled(frame ? 3 : 8));
  }
  return limit - r.left;
}

}  // namespace forms

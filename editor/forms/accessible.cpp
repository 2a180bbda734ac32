/*
 * Works out a control's spoken name and description from captions, hints and positions in the
 * control tree. Accessible tries its sources in turn, and StandingLabel measures the siblings'
 * rectangles when the control has no caption itself. Nothing is stored, so names have to be asked
 * for again after a change that ChangesNames accepts.
 */
#include "forms/accessible.h"

#include <limits>

namespace forms {
namespace {

// How far above a control its label may end: the gap between a check box and the list or box
// it switches on, as the windows were laid out.
constexpr int kLabelAboveGap = 12;

// The kind check makes the cast valid. An empty caption counts as none, and the pointer refers
// into the control, so it must not outlive it.
const std::string* OwnCaption(const Control& c) {
  if (!HasCaption(c.kind())) return nullptr;
  const std::string& caption = static_cast<const CaptionedControl&>(c).caption();
  return caption.empty() ? nullptr : &caption;
}

int Right(const Rect& r) { return r.left + r.width; }
int Bottom(const Rect& r) { return r.top + r.height; }
// Edges that merely touch do not overlap: a box from 0 to 20 and one from 20 to 40 share no row.
bool SharesRow(const Rect& a, const Rect& b) { return a.top < Bottom(b) && b.top < Bottom(a); }
bool SharesColumn(const Rect& a, const Rect& b) { return a.left < Right(b) && b.left < Right(a); }

}  // namespace

const CaptionedControl* StandingLabel(const Control& control) {
  if (!control.parent() || OwnCaption(control)) return nullptr;
  const Rect& me = control.bounds();
  const bool toTheRight = control.kind() == Kind::CheckBox;
  const CaptionedControl* beside = nullptr;
  const CaptionedControl* above = nullptr;
  // One more than the limit, because the test below is strict: a gap of 12 is taken, 13 is not.
  int besideGap = std::numeric_limits<int>::max(), aboveGap = kLabelAboveGap + 1;
  for (const auto& sibling : control.parent()->children()) {
    const Control& s = *sibling;
    if (&s == &control || (s.kind() != Kind::Label && s.kind() != Kind::CheckBox) || !OwnCaption(s)) continue;
    const Rect& r = s.bounds();
    const auto* label = static_cast<const CaptionedControl*>(&s);
    if (SharesRow(r, me)) {
      const int gap = toTheRight ? r.left - Right(me) : me.left - Right(r);
      // A negative gap means the sibling overlaps or lies on the wrong side. On equal gaps the
      // earlier child stays.
      if (gap >= 0 && gap < besideGap && (!toTheRight || s.kind() == Kind::Label)) {
        beside = label;
        besideGap = gap;
      }
    } else if (SharesColumn(r, me) && Bottom(r) <= me.top && me.top - Bottom(r) < aboveGap) {
      above = label;
      aboveGap = me.top - Bottom(r);
    }
  }
  return beside ? beside : above;
}

AccessibleText Accessible(const Control& control) {
  AccessibleText text{{}, control.hint()};
  if (const std::string* caption = OwnCaption(control)) {
    text.name = *caption;
  } else if (const CaptionedControl* label = StandingLabel(control)) {
    text.name = label->caption();
  } else if (!control.hint().empty()) {
    text.name = control.hint();
  } else {
    for (const Control* c = control.parent(); c; c = c->parent())
      if (const std::string* frame = OwnCaption(*c)) {
        text.name = *frame;
        break;
      }
  }
  return text;
}

bool ChangesNames(Property property) {
  return property == Property::Caption || property == Property::Hint || property == Property::Bounds;
}

std::vector<const Control*> NamedAlongside(const Control& control) {
  if (!control.parent()) return {&control};
  std::vector<const Control*> out;
  for (const auto& sibling : control.parent()->children()) out.push_back(sibling.get());
  return out;
}

}  // namespace forms

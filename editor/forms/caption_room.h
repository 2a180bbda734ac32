#pragma once
// How far a caption may grow. The windows were laid out for a font a little narrower than the
// ones a desktop has, so a front end lets a label or a check box grow to the right into free
// space rather than cut its caption off.
#include <limits>

#include "forms/control.h"

namespace forms {

// The width, in pixels at the scale, that a control's caption may take from the control's own
// left edge when the caption is `height` scaled pixels high: up to 3 pixels (scaled) before the
// nearest sibling that begins at or beyond the control's own right edge and shares a row with
// it, and never past the parent's inner edge (3 pixels inside a group box or radio group's
// border, 8 inside the page control of a page). Pages and status bars are no obstacles. A
// control without a parent has all the room there is: std::numeric_limits<int>::max().
int CaptionRoom(const Control& control, int height, double scale);

}  // namespace forms

#pragma once
// What a screen reader says for a control, worked out once from the model's layout so that
// every front end names its controls alike.
#include <string>
#include <vector>

#include "forms/control.h"

namespace forms {

struct AccessibleText {
  std::string name;
  std::string description;
  friend bool operator==(const AccessibleText&, const AccessibleText&) = default;
};

// The control that stands for this one in the window, whose caption names it: for a control
// without a caption of its own, the nearest captioned label or check box beside it on its row
// (to its left; to its right for a check box without a caption), else the nearest one just
// above it. Null when there is none.
const CaptionedControl* StandingLabel(const Control& control);

// The name is the control's own caption where it has one, else the caption of its standing
// label, else its hint, else the caption of the nearest frame, page or window around it. The
// description is the hint.
AccessibleText Accessible(const Control& control);

// A change of a caption, a hint or a place can change the names of the control and of its
// siblings (a label names its neighbour): the controls whose names a view then renews.
bool ChangesNames(Property property);
std::vector<const Control*> NamedAlongside(const Control& control);

}  // namespace forms

#pragma once
// The order in which the Tab key walks a window's controls, worked out from the model alone so
// that every front end walks them alike.
#include <vector>

#include "forms/control.h"

namespace forms {

// Kinds a person can put the keyboard focus on (by Tab when they are a tab stop, by a click
// otherwise). A radio group is not one of them: its items are.
bool TakesFocus(Kind kind);

// The tab chain below a control (a window, usually). Within each parent the tab stops come in
// their tab order (equal orders in creation order), followed by the containers that are no
// tab stop themselves; a group box or a page stands for the chain of its children, a page
// control for itself followed by the chains of all its pages, and a radio group for its items
// in item order. Controls that take no focus, or whose tab order is negative, are left out.
// Disabled and hidden controls stay in the chain: the front end passes over them.
std::vector<const Control*> TabChain(const Control& root);

}  // namespace forms

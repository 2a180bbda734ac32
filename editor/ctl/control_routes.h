#pragma once
// Which control of the main window shows each parameter, and what a person does there to give
// it a value: type into a box, tick a box, choose an item. `set` and `sweep` change a scenario
// only this way, so the window's rules run exactly as they do for a person.
#include <span>
#include <string>
#include <string_view>

#include "ui/pakmorp.h"

namespace ctl {

enum class Reach {
  Box,          // an edit box
  SwitchedBox,  // an edit box that a check box switches on or off
  Flag,         // a check box: 0 or 1
  RunMode,      // the three run-option check boxes
  Choice,       // a combo box: the item's code
  FinalTemp,    // "Set Cooling From Final Temperature" and the final temperature box
};

// When a value switches its option off (the check box is then cleared).
enum class OffWhen { Never, Negative, NotPositive, Empty };

struct ControlRoute {
  std::string_view key;  // a freeform keyword, or the name of a window box that has none
  Reach reach;
  forms::Edit* Tmain::*box = nullptr;
  forms::CheckBox* Tmain::*check = nullptr;  // the flag, or the box's switch
  forms::ComboBox* Tmain::*choice = nullptr;
  OffWhen offWhen = OffWhen::Never;
  bool checkedMeansOff = false;       // the switch is on while unchecked (adaptive annealing)
  bool neutralWhenOff = false;        // switching off puts the window's neutral value into the box
  std::string_view unreachable = {};  // why a person could not act there, when the control is
                                      // disabled or hidden
};

std::span<const ControlRoute> AllRoutes();

// The route of key; a Failure naming the key when no control shows it, or when the traditional
// file (written) does not hold it.
const ControlRoute& RouteOf(std::string_view key, bool writeTraditional);

// Gives key the value through its control, as a person would. A Failure when a person could
// not do it; the editor's own errors (an error box) are left to the caller to notice.
void Apply(Tmain& window, const ControlRoute& route, const std::string& value);

}  // namespace ctl

#pragma once
// What a person does in the main window to give a parameter a value: type into a box, tick a
// box, choose an item. The controls come from the parameter table; `set` and `sweep` change a
// scenario only this way, so the window's rules run exactly as they do for a person.
#include <span>
#include <string>
#include <string_view>

#include "ui/parameter_table.h"

namespace ctl {

struct ControlRoute {
  std::string_view key;                    // a freeform keyword, or the name of a window box that has none
  const parameters::Parameter* parameter;  // null for a window box without a keyword
  parameters::Control control;
};

std::span<const ControlRoute> AllRoutes();

// The route of key; a Failure naming the key when no control shows it, or when the traditional
// file (written) does not hold it.
const ControlRoute& RouteOf(std::string_view key, bool writeTraditional);

// Gives key the value through its control, as a person would. A Failure when a person could
// not do it (a value longer than its box takes included); the editor's own errors (an error
// box) are left to the caller to notice.
void Apply(Tmain& window, const ControlRoute& route, const std::string& value);

}  // namespace ctl

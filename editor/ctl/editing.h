#pragma once
// What set and sweep share: a scenario read, then changed by assignments in the order given, each
// through its control as a person would make it.
#include <string>
#include <vector>

#include "ctl/arguments.h"
#include "ctl/scenario.h"

namespace ctl {

// Refuses (a Failure naming it) an assignment whose key no control shows or the written style
// does not hold, before anything is read.
void CheckAssignments(const std::vector<Assignment>& assignments, FileStyle writeStyle);

// Reads file into the scenario; a Failure when the read fails (the editor's message is shown).
void ReadOrFail(Scenario& scenario, const std::string& file, FileStyle readStyle);

// Applies the assignments in order. A Failure when one is refused, or when the editor shows an
// error on the way (its message is shown).
void ApplyAll(Scenario& scenario, const std::vector<Assignment>& assignments, FileStyle writeStyle);

// A Failure when the scenario was not written.
void SaveOrFail(Scenario& scenario, const std::string& out, FileStyle writeStyle, const std::string& what);

}  // namespace ctl

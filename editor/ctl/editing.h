#pragma once
// What set and sweep share: a scenario read, then changed by assignments in the order given, each
// through its control as a person would make it.
#include <string>
#include <vector>

#include "ctl/arguments.h"
#include "ctl/scenario.h"

namespace ctl {

// A message of the editor's, on standard error with the program's name.
void TellOnStandardError(const std::string& message);

// Refuses (a Failure naming it) an assignment whose key no control shows or the written style
// does not hold, before anything is read.
void CheckAssignments(const std::vector<Assignment>& assignments, FileStyle writeStyle);

// Reads file into the scenario (named shownAs in the messages, file when empty) and tells the
// keywords it lacks. A Failure when the read fails (the editor's message is shown), or when a
// freeform read found no keyword in a file that reads in the traditional style.
void ReadOrFail(Scenario& scenario, const std::string& file, FileStyle readStyle, const std::string& shownAs = {});

// The message for a freeform read of a file in the traditional style.
std::string TraditionalHint(const std::string& file);

// Applies the assignments in order. A Failure when one is refused, or when the editor shows an
// error on the way (its message is shown).
void ApplyAll(Scenario& scenario, const std::vector<Assignment>& assignments, FileStyle writeStyle);

// A Failure when the scenario was not written; what names the file in that message, outShown
// in the editor's messages of the write (out when empty).
void SaveOrFail(Scenario& scenario, const std::string& out, FileStyle writeStyle, const std::string& what,
                const std::string& outShown = {});

}  // namespace ctl

#include "ctl/editing.h"

#include <iostream>

#include "ctl/control_routes.h"
#include "ctl/failure.h"

namespace ctl {

void TellOnStandardError(const std::string& message) { std::cerr << "pakmorctl: " << message << '\n'; }

void CheckAssignments(const std::vector<Assignment>& assignments, FileStyle writeStyle) {
  for (const Assignment& a : assignments) RouteOf(a.key, writeStyle == FileStyle::Traditional);
}

std::string TraditionalHint(const std::string& file) {
  return file +
         ": no keyword of the freeform style found, but the file reads in the traditional style: give "
         "--traditional to read it so";
}

void ReadOrFail(Scenario& scenario, const std::string& file, FileStyle readStyle, const std::string& shownAs) {
  if (!scenario.Read(file, readStyle, shownAs)) throw Failure{};
  // Its values were not read: what a save would write are the window's defaults.
  if (scenario.LooksTraditional()) throw Failure{TraditionalHint(scenario.subject())};
  scenario.TellWarnings();
}

void ApplyAll(Scenario& scenario, const std::vector<Assignment>& assignments, FileStyle writeStyle) {
  for (const Assignment& a : assignments) {
    const int before = scenario.errors();
    scenario.setKey(a.key);
    Apply(scenario.window(), RouteOf(a.key, writeStyle == FileStyle::Traditional), a.value);
    scenario.setKey({});
    // The window would still let a person save; a command does not write what it reported as an error.
    if (scenario.errors() != before)
      throw Failure{scenario.subject() + ": " + a.key + "=" + a.value + ": the window's rule for " + a.key +
                    " failed on this value; nothing was written"};
  }
}

void SaveOrFail(Scenario& scenario, const std::string& out, FileStyle writeStyle, const std::string& what,
                const std::string& outShown) {
  const int before = scenario.messages();
  if (scenario.Save(out, writeStyle, outShown)) return;
  // The editor's messages have told why, unless it wrote nothing without a word.
  throw Failure{scenario.messages() == before ? what + " was not written" : std::string()};
}

}  // namespace ctl

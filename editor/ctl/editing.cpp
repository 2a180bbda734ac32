/*
 * Carries a command's assignments through one scenario: keys are checked against the control
 * routes before the read, then each value goes through its control, and the result is saved. An
 * editor error box throws nothing by itself, so these steps rely on returned flags and on the
 * scenario's message counts to turn it into a Failure.
 */
#include "ctl/editing.h"

#include "ctl/control_routes.h"
#include "ctl/failure.h"

namespace ctl {

void CheckAssignments(const std::vector<Assignment>& assignments, FileStyle writeStyle) {
  for (const Assignment& a : assignments) RouteOf(a.key, writeStyle == FileStyle::Traditional);
}

void ReadOrFail(Scenario& scenario, const std::string& file, FileStyle readStyle) {
  if (!scenario.Read(file, readStyle)) throw Failure{};
}

void ApplyAll(Scenario& scenario, const std::vector<Assignment>& assignments, FileStyle writeStyle) {
  for (const Assignment& a : assignments) {
    // Counted afresh for each assignment, so the Failure names the one that raised the error box.
    const int before = scenario.errors();
    Apply(scenario.window(), RouteOf(a.key, writeStyle == FileStyle::Traditional), a.value);
    if (scenario.errors() != before) throw Failure{"stopped at " + a.key + "=" + a.value + "; nothing was written"};
  }
}

void SaveOrFail(Scenario& scenario, const std::string& out, FileStyle writeStyle, const std::string& what) {
  const int before = scenario.messages();
  if (scenario.Save(out, writeStyle)) return;
  // The editor's messages have told why, unless it wrote nothing without a word.
  throw Failure{scenario.messages() == before ? what + " was not written" : std::string()};
}

}  // namespace ctl

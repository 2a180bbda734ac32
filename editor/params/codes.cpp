/*
 * Translates run-mode boxes to a code and back through one table, searched one way and indexed the
 * other; distinct rows keep the two directions inverse.
 */
#include "params/codes.h"

namespace params {

namespace {
// Index is the run-mode code.
constexpr std::array<RunModeBoxes, 7> kRunModes{{
    {true, true, false},
    {true, false, true},
    {true, true, true},
    {false, true, false},
    {false, false, true},
    {false, true, true},
    {true, false, false},
}};
}  // namespace

int RunModeFromBoxes(bool anneal, bool heuristic, bool itimp) {
  const RunModeBoxes boxes{anneal, heuristic, itimp};
  for (int code = 0; code < static_cast<int>(kRunModes.size()); ++code)
    if (kRunModes[code] == boxes) return code;
  // Reached only with no box checked: the rows hold the other seven combinations.
  return -1;
}

RunModeBoxes BoxesFromRunMode(int code) {
  if (code < 0 || code >= static_cast<int>(kRunModes.size())) return {};
  return kRunModes[code];
}

}  // namespace params

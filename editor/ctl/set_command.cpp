// pakmorctl set: change parameters as a person would in the window, then save as Save does.
#include <iostream>

#include "ctl/arguments.h"
#include "ctl/commands.h"
#include "ctl/editing.h"
#include "ctl/failure.h"
#include "params/atomic_file.h"

namespace ctl {
namespace {

// One text serves the parser, the usage failures and the command table entry, so a change in what
// Set accepts is told here once.
constexpr std::string_view kUsage =
    "usage: pakmorctl set FILE [KEY=VALUE...] [-o OUT] [--traditional] [--write-traditional]\n"
    "\n"
    "Reads FILE as show does, then gives each KEY its VALUE in the order given, through the control\n"
    "of the editor's window that shows it, so that the window's rules follow as they do for a\n"
    "person: an edit box gets VALUE typed (numbers with \".\" as the decimal point), a check box is\n"
    "ticked for 1 and cleared for 0, a list gets the item whose code is VALUE, and RUNMODE sets the\n"
    "three run-option boxes. Then it saves as the Save button does: over FILE, or as Save As does\n"
    "onto OUT with -o; in the freeform style, or the traditional one with --write-traditional.\n"
    "The save's checks may refuse it: their messages go to standard error, nothing is written and\n"
    "the exit status is 1.\n"
    "\n"
    "Through their check boxes:\n"
    "  RANDSEED, BESTSCORE   negative: the box is cleared and the file gets -1; else ticked, typed\n"
    "  COSTTHRESH            0 or less: the threshold is switched off and the file gets 0\n"
    "  THRESHPEN1/2          switch the threshold on if it is off, then are typed\n"
    "  STARTTEMP             negative: adaptive annealing (the file gets -1); else it is switched off\n"
    "                        (the box shows 1) and VALUE is typed\n"
    "  BOUNDNAME, BLOCKDEFNAME  empty: the file is not used (no line); else ticked and typed\n"
    "Window boxes without a keyword:\n"
    "  FINALTEMP=T           ticks \"Set Cooling From Final Temperature\" and types T as the final\n"
    "                        temperature: COOLFAC follows it, and later NUMTEMP changes too\n"
    "  ARCVIEW=0|1           \"ArcView Format\": the saved flags are written as 2 while it is on\n"
    "What a person cannot do is refused, naming the key: COOLFAC while adaptive annealing is on or\n"
    "FINALTEMP sets it; SAVESNAPFREQUENCY while neither snapshot flag is 1; HEURTYPE and ITIMPTYPE\n"
    "while their method is not in RUNMODE; codes outside a list; VERSION (no control shows it);\n"
    "with --write-traditional, keys that file does not hold. Exit status 0, 1 when nothing was\n"
    "written, 2 for a wrong command line.\n";

// Everything that can be judged from the command line alone is judged before the lock is taken and
// the file read. Failures leave as exceptions, so the final return is reached only after
// SaveOrFail has come back.
int Set(std::span<const std::string> arguments) {
  const Arguments args = ParseArguments(arguments, {"--traditional", "--write-traditional"}, {"-o"}, kUsage);
  if (args.operands.empty()) throw UsageFailure{"set needs a FILE", std::string(kUsage)};
  std::vector<Assignment> assignments;
  // Operand 0 is the file, so the assignments begin at 1. With none given the loop does nothing,
  // and the file is still read and saved again.
  for (std::size_t i = 1; i < args.operands.size(); ++i) {
    auto a = AssignmentOf(args.operands[i]);
    if (!a) throw UsageFailure{"not KEY=VALUE: " + args.operands[i], std::string(kUsage)};
    assignments.push_back(*a);
  }
  const FileStyle readStyle = args.has("--traditional") ? FileStyle::Traditional : FileStyle::Freeform;
  const FileStyle writeStyle = args.has("--write-traditional") ? FileStyle::Traditional : FileStyle::Freeform;
  // The keys are held against the style being written, not the one read, since it is the written
  // file that may have no place for a key.
  CheckAssignments(assignments, writeStyle);

  // An empty name means over the file read, here as in Scenario::Save, so it is handed on empty
  // and replaced by the operand just where a real name is needed.
  const std::string out = args.value("-o");
  // From the read to the replace: a second set of the file waits for this one.
  const params::ChangeLock lock(out.empty() ? args.operands[0] : out);
  // Built after the lock and so destroyed before it: the lock outlives the scenario. Messages go
  // to standard error as they come.
  Scenario scenario([](const std::string& line) { std::cerr << line << '\n'; });
  ReadOrFail(scenario, args.operands[0], readStyle);
  // Missing keywords are reported but do not stop the command.
  for (const std::string& line : WarningLines(scenario)) std::cerr << line << '\n';
  // Order matters because the window's rules act between assignments: a RUNMODE that brings in a
  // method has to stand before the HEURTYPE that needs it.
  ApplyAll(scenario, assignments, writeStyle);
  // The second argument says where to save, the last what the messages call it. For "set a.dat"
  // they are "" and "a.dat"; with "-o b.dat" both are "b.dat".
  SaveOrFail(scenario, out, writeStyle, out.empty() ? args.operands[0] : out);
  return 0;
}

}  // namespace

const Command kSetCommand{"set", "change parameters through the editor's controls and save", kUsage, Set};

}  // namespace ctl

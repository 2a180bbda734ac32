// pakmorctl set: change parameters as a person would in the window, then save as Save does.
#include <iostream>

#include "ctl/arguments.h"
#include "ctl/commands.h"
#include "ctl/console_files.h"
#include "ctl/editing.h"
#include "ctl/failure.h"
#include "params/atomic_file.h"

namespace ctl {
namespace {

constexpr std::string_view kUsage =
    "usage: pakmorctl set FILE [KEY=VALUE...] [-o OUT] [--traditional] [--write-traditional]\n"
    "\n"
    "Reads FILE as show does, then gives each KEY its VALUE in the order given, through the control\n"
    "of the editor's window that shows it, so that the window's rules follow as they do for a\n"
    "person: an edit box gets VALUE typed (numbers with \".\" as the decimal point), a check box is\n"
    "ticked for 1 and cleared for 0, a list gets the item whose code is VALUE, and RUNMODE sets the\n"
    "three run-option boxes. Then it saves as the Save button does: over FILE, or as Save As does\n"
    "onto OUT with -o (\"-\": standard output); in the freeform style, or the traditional one with\n"
    "--write-traditional. The save's checks may refuse it: their messages go to standard error,\n"
    "nothing is written and the exit status is 1. So does a value longer than its box takes (30\n"
    "characters for SCENNAME and the file names, 200 for the folders), an error the window shows\n"
    "while a value is given (its rule failed on it), and a freeform read that finds no keyword in a\n"
    "file of the traditional style (give --traditional).\n"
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

int Set(std::span<const std::string> arguments) {
  const Arguments args = ParseArguments(arguments, {"--traditional", "--write-traditional"}, {"-o"}, kUsage);
  if (args.operands.empty()) throw UsageFailure{"set needs a FILE", std::string(kUsage)};
  std::vector<Assignment> assignments;
  for (std::size_t i = 1; i < args.operands.size(); ++i) {
    auto a = AssignmentOf(args.operands[i]);
    if (!a) throw UsageFailure{"not KEY=VALUE: " + args.operands[i], std::string(kUsage)};
    assignments.push_back(*a);
  }
  const FileStyle readStyle = args.has("--traditional") ? FileStyle::Traditional : FileStyle::Freeform;
  const FileStyle writeStyle = args.has("--write-traditional") ? FileStyle::Traditional : FileStyle::Freeform;
  const std::string out = args.value("-o");
  if (args.values.count("-o") && out.empty()) throw UsageFailure{"-o needs a file name", std::string(kUsage)};
  CheckAssignments(assignments, writeStyle);

  // From the read to the replace: a second set of the file waits for this one.
  const params::ChangeLock lock(out.empty() || out == "-" ? args.operands[0] : out);
  Scenario scenario(TellOnStandardError);
  ReadOrFail(scenario, args.operands[0], readStyle);
  ApplyAll(scenario, assignments, writeStyle);
  if (out != "-") {
    SaveOrFail(scenario, out, writeStyle, out.empty() ? args.operands[0] : out);
    return 0;
  }
  // Saved aside as Save As does, then handed on whole.
  const ScratchFolder aside;
  const std::string written = (aside.path() / "input.dat").string();
  SaveOrFail(scenario, written, writeStyle, "standard output", "standard output");
  WriteStandardOutput(ReadWholeFile(written, "standard output"));
  return 0;
}

}  // namespace

const Command kSetCommand{"set", "change parameters through the editor's controls and save", kUsage, Set};

}  // namespace ctl

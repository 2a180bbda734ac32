// pakmorctl's command-line table: arguments and files in; standard output, standard error, exit
// status and every file of the folder afterwards, byte for byte.
#include <gtest/gtest.h>

#include <algorithm>

#include <string>
#include <utility>
#include <vector>

#include "ctl_run.h"
#include "fault_support.h"

namespace ctl_test {
namespace {

// Four functions build tables of cases, one table for each command, and a single parameterised
// test runs pakmorctl on a folder described in memory and compares what comes back. The expected
// scenario files mostly start from the text returned here, which is read on the first call and
// then kept; Edited and SweptExample derive variants by replacing whole lines. Folders are maps
// from path to bytes, and the last character of a path can mark a folder, a FIFO or a link. Tests
// after the tables cover Windows paths, unwritable standard output, blank files and a full disk.
const std::string& Example() {
  static const std::string bytes = Slurp(EXAMPLE_INPUT);
  return bytes;
}

// One marker with two uses: as a replacement in Edited it deletes a line, and as the bytes of a
// file in Case::changed it says that the file must no longer exist after the run. It is compared
// by value, and the leading control byte keeps it apart from the ordinary text of the cases.
const std::string kGone = "\x01gone";

// bytes with whole lines replaced (CR LF ends each); a replacement of kGone removes the line.
std::string Edited(std::string bytes, const std::vector<std::pair<std::string, std::string>>& changes) {
  // Changes are applied in the order given, each to the text the earlier ones left, so a later
  // change has to name a line as it stands by then.
  for (const auto& [from, to] : changes) {
    // The line end belongs to the text searched for; without it "NUMREPS 10" would also match the
    // start of "NUMREPS 100".
    const std::string line = from + "\r\n";
    // Only the first match is considered, and it has to start a line. Asking for "1" in
    // kTraditional finds the end of its first line "3.1" at offset 2, where the byte before is
    // '.', so the change counts as not found even though whole lines "1" come later. Name a text
    // whose first match is the line itself.
    const std::size_t at = bytes.find(line);
    if (at == std::string::npos || (at != 0 && bytes[at - 1] != '\n')) {
      // The failure is not fatal: it is recorded, the text stays as it was for this change, and
      // the remaining changes are still applied.
      ADD_FAILURE() << "no line " << from;
      continue;
    }
    // Removal takes the CR LF with it, so no blank line stays behind. An empty replacement is
    // different: it leaves an empty line in place of the old one.
    bytes.replace(at, line.size(), to == kGone ? "" : to + "\r\n");
  }
  // With no changes the text comes back byte for byte, which is how out({}) in SetCases asks for a
  // file equal to the example.
  return bytes;
}

// A scenario folder whose files all exist and read well.
Folder Complete(std::string input = Example()) {
  // The file names and folders are the ones the example scenario names, and the ids agree: species
  // 1 and planning unit 10 of the matrix are both listed. That is why check has nothing to say of
  // this folder except the record count. A bound.dat with only its header passes too. A key ending
  // in a slash is a folder, which lets the empty output folder be listed.
  return {{"input.dat", std::move(input)},
          {"input/spec.dat", "id,name\n1,koala\n"},
          {"input/pu.dat", "id,cost\n10,1\n"},
          {"input/puvspr2.dat", "species,pu,amount\n1,10,3.5\n"},
          {"input/bound.dat", "id1,id2,boundary\n"},
          {"output/", ""}};
}

// folder with the changes made, and every folder that holds a file listed as well.
Folder With(Folder folder, const Folder& changes) {
  // A change adds a file or replaces its bytes; it cannot take one away here. An entry holding
  // kGone passes through as if it were bytes and is erased later by the test Runs.
  for (const auto& [path, bytes] : changes) folder[path] = bytes;
  // Collects each folder above each entry. "runs/BLM_1/input.dat" gives "runs/BLM_1/" and then
  // "runs/", while "input.dat" has an empty parent and gives nothing. Paths must be relative: the
  // parent of "/" is "/" again, so the walk up from an absolute path would not come to an end.
  Folder parents;
  for (const auto& [path, bytes] : folder)
    for (fs::path p = fs::path(path).parent_path(); !p.empty(); p = p.parent_path()) parents[p.string() + "/"] = "";
  // merge moves in only the keys that folder does not have yet, so a folder already listed by a
  // case is neither doubled nor overwritten.
  folder.merge(parents);
  return folder;
}

// The example as show prints it, with plain LF line ends where the scenario file has CR LF. Values
// in exponent form keep a column for the sign: "BLM  1.0..." has two blanks, "BESTSCORE -1.0..."
// has one. Integers and names follow a single blank. Cases that expect a small difference should
// copy this text and replace the one line, as the missing-keyword case does.
const std::string kShownExample =
    "VERSION 0.1\n"
    "BLM  1.00000000000000E+0000\n"
    "PROP  5.00000000000000E-0001\n"
    "RANDSEED -1\n"
    "BESTSCORE -1.00000000000000E+0000\n"
    "NUMREPS 10\n"
    "NUMITNS 1000000\n"
    "STARTTEMP  1.00000000000000E+0003\n"
    "COOLFAC  9.90000000000000E-0001\n"
    "NUMTEMP 10000\n"
    "COSTTHRESH  0.00000000000000E+0000\n"
    "THRESHPEN1  1.40000000000000E+0001\n"
    "THRESHPEN2  1.00000000000000E+0000\n"
    "INPUTDIR input\n"
    "SPECNAME spec.dat\n"
    "PUNAME pu.dat\n"
    "PUVSPRNAME puvspr2.dat\n"
    "BOUNDNAME bound.dat\n"
    "SCENNAME output\n"
    "SAVERUN 0\n"
    "SAVEBEST 1\n"
    "SAVESUMMARY 1\n"
    "SAVESCEN 1\n"
    "SAVETARGMET 1\n"
    "SAVESUMSOLN 1\n"
    "SAVELOG 0\n"
    "SAVESNAPSTEPS 0\n"
    "SAVESNAPCHANGES 0\n"
    "SAVESNAPFREQUENCY 0\n"
    "OUTPUTDIR output\n"
    "RUNMODE 1\n"
    "MISSLEVEL  1.00000000000000E+0000\n"
    "ITIMPTYPE 0\n"
    "HEURTYPE 1\n"
    "CLUMPTYPE 0\n"
    "VERBOSITY 1\n";

// The traditional file of typical settings, 26 lines.
const std::string kTraditional =
    "3.1\r\n 1.00000000000000E+0000\r\n 5.00000000000000E-0001\r\n1000000\r\n 1.00000000000000E+0003\r\n"
    " 9.90000000000000E-0001\r\n10000\r\n-1\r\n-1.00000000000000E+0000\r\n10\r\n 0.00000000000000E+0000\r\n"
    " 0.00000000000000E+0000\r\n 0.00000000000000E+0000\r\n0\r\n1\r\n1\r\n1\r\n1\r\n1\r\noutput\r\ninput\r\n"
    "output\r\n1\r\n 1.00000000000000E+0000\r\n1\r\n2\r\n";

// Kept without the "pakmorctl: " prefix because the commands differ: show and set fail with it on
// standard error and put the prefix in front, while check prints it bare on standard output as one
// of its findings.
const std::string kTraditionalHint =
    "trad.dat: no keyword of the freeform style found, but the file reads in the traditional style: give "
    "--traditional to read it so\n";

// The opening line only. The program follows it with one line for each missing keyword, which the
// cases append themselves, and the run still ends with status 0 for show and set.
const std::string kMissingWarning =
    "pakmorctl: input.dat: Warning: The following variables were not found in the input file and their default "
    "values have been used.\n";

// Asks the program for its own usage text, so the cases that expect it after an error message
// follow any rewording. It also means that the wording itself is not pinned here; the help case
// checks that the text goes to standard output with status 0 and nothing on standard error. Each
// call runs the program, and these runs happen while the table is being built.
std::string SetUsage() {
  return RunCtl({"set", "--help"}, {}).out;
}

// One row of a table. The rows are filled by position, so the order of the fields is part of every
// table, and a new field belongs at the end with a default, as standardInput is.
struct Case {
  // Becomes the last part of the test's name, so it must be unique within its table and made of
  // characters googletest allows there: ASCII letters, digits and underscores.
  const char* name;
  std::vector<std::string> arguments;
  // The folder before the run. A key ending in '/' is a folder, in '|' a FIFO, and in '@' a
  // symbolic link whose bytes are its target. The test reads the last character of each key, so no
  // key may be empty.
  Folder in;
  // Compared in full, with one exception: status 2 together with an empty err means that only the
  // beginning of standard error is checked. A usage failure whose text matters therefore has to
  // spell it out, as the cases built on SetUsage do.
  std::string out, err;
  // In these tables 0 is success, including runs that only warn, 1 is a refusal, a failure or a
  // problem found by check, and 2 is a command line that is wrong in itself.
  int status;
  Folder changed;  // files written or changed; every other file must stay as it was
  // Bytes for cases that name "-" as the file. The default lets the other rows leave it out.
  std::string standardInput = {};
  // Googletest finds this function through the type and uses it to print the parameter; otherwise
  // it would dump the raw bytes of the struct in test listings and failure messages.
  friend void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }
};

// Reading and printing leave the folder alone, so the last listed field, the changed files, is
// empty in each row. A value that does not convert fails the whole command with nothing on
// standard output, while a missing keyword only warns and the rest is shown.
std::vector<Case> ShowCases() {
  return {
      {"ShowPrintsWhatTheWriterWrites", {"show", "input.dat"}, {{"input.dat", Example()}}, kShownExample, "", 0, {}},
      {"ShowJsonNumbersAndStrings",
       {"show", "--json", "input.dat"},
       {{"input.dat", Edited(Example(), {{"SCENNAME output", "SCENNAME say \"hi\"\\\t\xC3\xA9\xFF"}})}},
       "{\n  \"VERSION\": 0.1,\n  \"BLM\": 1.00000000000000E+0000,\n  \"PROP\": 5.00000000000000E-0001,\n"
       "  \"RANDSEED\": -1,\n  \"BESTSCORE\": -1.00000000000000E+0000,\n  \"NUMREPS\": 10,\n"
       "  \"NUMITNS\": 1000000,\n  \"STARTTEMP\": 1.00000000000000E+0003,\n  \"COOLFAC\": 9.90000000000000E-0001,\n"
       "  \"NUMTEMP\": 10000,\n  \"COSTTHRESH\": 0.00000000000000E+0000,\n  \"THRESHPEN1\": 1.40000000000000E+0001,\n"
       "  \"THRESHPEN2\": 1.00000000000000E+0000,\n  \"INPUTDIR\": \"input\",\n  \"SPECNAME\": \"spec.dat\",\n"
       "  \"PUNAME\": \"pu.dat\",\n  \"PUVSPRNAME\": \"puvspr2.dat\",\n  \"BOUNDNAME\": \"bound.dat\",\n"
       "  \"SCENNAME\": \"say \\\"hi\\\"\\\\\\u0009\xC3\xA9\\u00ff\",\n  \"SAVERUN\": 0,\n  \"SAVEBEST\": 1,\n"
       "  \"SAVESUMMARY\": 1,\n  \"SAVESCEN\": 1,\n  \"SAVETARGMET\": 1,\n  \"SAVESUMSOLN\": 1,\n  \"SAVELOG\": 0,\n"
       "  \"SAVESNAPSTEPS\": 0,\n  \"SAVESNAPCHANGES\": 0,\n  \"SAVESNAPFREQUENCY\": 0,\n"
       "  \"OUTPUTDIR\": \"output\",\n  \"RUNMODE\": 1,\n  \"MISSLEVEL\": 1.00000000000000E+0000,\n"
       "  \"ITIMPTYPE\": 0,\n  \"HEURTYPE\": 1,\n  \"CLUMPTYPE\": 0,\n  \"VERBOSITY\": 1\n}\n",
       "", 0, {}},
      // What the traditional file does not hold shows the window's initial texts, as a save would write it.
      {"ShowTraditional",
       {"show", "trad.dat", "--traditional"},
       {{"trad.dat", kTraditional}},
       "VERSION 0.1\nBLM  1.00000000000000E+0000\nPROP  5.00000000000000E-0001\nRANDSEED -1\n"
       "BESTSCORE -1.00000000000000E+0000\nNUMREPS 10\nNUMITNS 1000000\nSTARTTEMP  1.00000000000000E+0003\n"
       "COOLFAC  9.90000000000000E-0001\nNUMTEMP 10000\nCOSTTHRESH  0.00000000000000E+0000\n"
       "THRESHPEN1  0.00000000000000E+0000\nTHRESHPEN2  0.00000000000000E+0000\nINPUTDIR input\nSPECNAME Edit12\n"
       "PUNAME Edit15\nPUVSPRNAME Edit20\nSCENNAME output\nSAVERUN 0\nSAVEBEST 1\nSAVESUMMARY 1\nSAVESCEN 1\n"
       "SAVETARGMET 1\nSAVESUMSOLN 1\nSAVELOG 0\nSAVESNAPSTEPS 0\nSAVESNAPCHANGES 0\nSAVESNAPFREQUENCY 23\n"
       "OUTPUTDIR output\nRUNMODE 1\nMISSLEVEL  1.00000000000000E+0000\nITIMPTYPE 0\nHEURTYPE 1\nCLUMPTYPE -1\n"
       "VERBOSITY 2\n",
       "", 0, {}},
      {"ShowFreeformFileAsTraditionalFails", {"show", "input.dat", "--traditional"}, {{"input.dat", Example()}}, "",
       "pakmorctl: input.dat: Invalid numeric input.\n", 1, {}},
      {"ShowConversionError",
       {"show", "input.dat"},
       {{"input.dat", Edited(Example(), {{"NUMREPS 10", "NUMREPS ten"}})}},
       "", "pakmorctl: input.dat: NUMREPS: ' ten' is not a valid integer value.\n", 1, {}},
      {"ShowKeepsEveryByteOfTheOffendingText",
       {"show", "input.dat"},
       {{"input.dat", Edited(Example(), {{"NUMREPS 10", std::string("NUMREPS 1\0" "2", 11)}})}},
       "", "pakmorctl: input.dat: NUMREPS: ' 1\xE2\x90\x80" "2' is not a valid integer value.\n", 1, {}},
      {"ShowMissingKeywordsWarnsAndShowsWhatItHas",
       {"show", "input.dat"},
       {{"input.dat", Edited(Example(), {{"NUMREPS 10", kGone}, {"SPECNAME spec.dat", kGone}})}},
       [] {
         // Of the two keywords removed from the file only NUMREPS shows a change, from 10 to 0.
         // The line "SPECNAME spec.dat" is still expected although the file no longer holds it,
         // for the reason given below.
         std::string out = kShownExample;
         // The 10 is the length of "NUMREPS 10", so exactly that text is replaced and the line end
         // after it stays.
         out.replace(out.find("NUMREPS 10"), 10, "NUMREPS 0");
         // A missing required name keeps its field, empty in a fresh window: the writer's default.
         return out;
       }(),
       kMissingWarning + "pakmorctl: input.dat: NUMREPS\npakmorctl: input.dat: SPECNAME\n", 0, {}},
      {"ShowMissingFile", {"show", "nothing.dat"}, {}, "", "pakmorctl: nothing.dat: File not found.\n", 1, {}},
      {"ShowRefusesAFifoAtOnce", {"show", "input.dat"}, {{"input.dat|", ""}}, "",
       "pakmorctl: input.dat: File access denied.\n", 1, {}},
      {"ShowTakesOneFile", {"show"}, {}, "", "", 2, {}},
      {"ShowStandardInput", {"show", "-"}, {}, kShownExample, "", 0, {}, Example()},
      {"ShowStandardInputThatDoesNotRead", {"show", "-"}, {}, "",
       "pakmorctl: standard input: NUMREPS: ' ten' is not a valid integer value.\n", 1, {},
       Edited(Example(), {{"NUMREPS 10", "NUMREPS ten"}})},
      // Read as freeform, it would show the window's defaults as the file's values.
      {"ShowTraditionalFileAsFreeform", {"show", "trad.dat"}, {{"trad.dat", kTraditional}}, "",
       "pakmorctl: " + kTraditionalHint, 1, {}},
  };
}

// Assignments act like input to the editor's controls, so a keyword can be refused because its
// control is hidden or disabled at that moment, and the order on the command line counts:
// RUNMODE=2 comes before the HEURTYPE and ITIMPTYPE choices it opens up. Each refusal expects an
// empty list of changed files, meaning that no output appears and the input keeps its bytes, even
// where an earlier assignment was accepted.
std::vector<Case> SetCases() {
  const std::string e = Example();
  // The usual starting folder holds the scenario file alone. Set does not need the data files the
  // scenario names, unlike check.
  const Folder in{{"input.dat", e}};
  // The expected result of a run that writes out.dat. Only that file is listed, so the test also
  // demands that input.dat is unchanged. The lambda holds a reference to e and must not outlive
  // this function.
  auto out = [&e](std::vector<std::pair<std::string, std::string>> changes) {
    return Folder{{"out.dat", Edited(e, changes)}};
  };
  // Builds the usual command line: set({"BLM=2"}) gives set input.dat BLM=2 -o out.dat. Cases that
  // save in place, or put options elsewhere, write their arguments out in full.
  auto set = [](std::vector<std::string> assignments) {
    std::vector<std::string> a{"set", "input.dat"};
    a.insert(a.end(), assignments.begin(), assignments.end());
    a.insert(a.end(), {"-o", "out.dat"});
    return a;
  };
  // A file in which the cost threshold, the seed and the best score differ from the example. The
  // case using it assigns -2, -9 and -3 and expects the example back exactly: threshold 0, seed -1
  // and score -1. The negative numbers typed are thus not stored; any "off" value ends as the
  // neutral one.
  const std::string seeded = Edited(e, {{"RANDSEED -1", "RANDSEED 7"},
                                        {"COSTTHRESH  0.00000000000000E+0000", "COSTTHRESH  5.00000000000000E+0000"},
                                        {"BESTSCORE -1.00000000000000E+0000", "BESTSCORE -5.00000000000000E+0000"}});
  // A negative start temperature means adaptive annealing. This file begins with it on, for the
  // case that turns it off with 500 and the case where COOLFAC is refused because its box is
  // disabled.
  const std::string adaptive = Edited(e, {{"STARTTEMP  1.00000000000000E+0003", "STARTTEMP -5.00000000000000E+0000"}});
  // The cooling factor expected for FINALTEMP=0.001 and NUMTEMP=100 is the hundredth root of final
  // over start temperature: (0.001 / 1000)^(1/100) = 10^-0.06 = 0.870963589956081. NUMTEMP comes
  // after FINALTEMP there, so the factor has to be worked out again when NUMTEMP changes. With
  // NUMTEMP=0 the same rule divides by zero and the command stops. In the ARCVIEW row a saved
  // output is written as 2 instead of 1, while SAVEBEST, switched off, stays 0.
  return {
      {"SetEditBoxInPlace", {"set", "input.dat", "NUMREPS=20"}, in, "", "", 0,
       {{"input.dat", Edited(e, {{"NUMREPS 10", "NUMREPS 20"}})}}},
      // A name as long as a folder holds is saved in place as well as read.
      {"SetFileOfTheLongestName", {"set", std::string(255, 'n'), "NUMREPS=20"}, {{std::string(255, 'n'), e}}, "", "",
       0, {{std::string(255, 'n'), Edited(e, {{"NUMREPS 10", "NUMREPS 20"}})}}},
      {"SetEditBoxesToAnotherFile", set({"BLM=0.5", "PROP=25e-2", "SCENNAME=calib", "INPUTDIR=data"}), in, "", "", 0,
       out({{"BLM  1.00000000000000E+0000", "BLM  5.00000000000000E-0001"},
            {"PROP  5.00000000000000E-0001", "PROP  2.50000000000000E-0001"},
            {"SCENNAME output", "SCENNAME calib"},
            {"INPUTDIR input", "INPUTDIR data"}})},
      {"SetCheckBoxesAndArcView", set({"SAVERUN=1", "SAVELOG=1", "SAVEBEST=0", "ARCVIEW=1"}), in, "", "", 0,
       out({{"SAVERUN 0", "SAVERUN 2"}, {"SAVEBEST 1", "SAVEBEST 0"}, {"SAVESUMMARY 1", "SAVESUMMARY 2"},
            {"SAVESCEN 1", "SAVESCEN 2"}, {"SAVETARGMET 1", "SAVETARGMET 2"}, {"SAVESUMSOLN 1", "SAVESUMSOLN 2"},
            {"SAVELOG 0", "SAVELOG 2"}})},
      {"SetComboBoxes", set({"VERBOSITY=3", "CLUMPTYPE=2"}), in, "", "", 0,
       out({{"VERBOSITY 1", "VERBOSITY 3"}, {"CLUMPTYPE 0", "CLUMPTYPE 2"}})},
      {"SetRunModeThenItsChoices", set({"RUNMODE=2", "HEURTYPE=4", "ITIMPTYPE=3"}), in, "", "", 0,
       out({{"RUNMODE 1", "RUNMODE 2"}, {"HEURTYPE 1", "HEURTYPE 4"}, {"ITIMPTYPE 0", "ITIMPTYPE 3"}})},
      {"SetChoiceOfAMethodThatDoesNotRun", set({"HEURTYPE=4"}), in, "",
       "pakmorctl: HEURTYPE cannot be set: the heuristic can be chosen only while the heuristic runs (RUNMODE 0, 2, "
       "3 or 5)\n",
       1, {}},
      {"SetCodeOutsideTheList", set({"CLUMPTYPE=3"}), in, "",
       "pakmorctl: CLUMPTYPE cannot be set: it takes a code from 0 to 2\n", 1, {}},
      {"SetThresholdOnThroughItsBox", set({"THRESHPEN1=2", "COSTTHRESH=5"}), in, "", "", 0,
       out({{"COSTTHRESH  0.00000000000000E+0000", "COSTTHRESH  5.00000000000000E+0000"},
            {"THRESHPEN1  1.40000000000000E+0001", "THRESHPEN1  2.00000000000000E+0000"}})},
      {"SetOffValuesGiveTheWindowsNeutralOnes", set({"COSTTHRESH=-2", "RANDSEED=-9", "BESTSCORE=-3"}),
       {{"input.dat", seeded}}, "", "", 0, out({})},
      {"SetSeedThroughItsBox", set({"RANDSEED=42", "BESTSCORE=12.5"}), in, "", "", 0,
       out({{"RANDSEED -1", "RANDSEED 42"}, {"BESTSCORE -1.00000000000000E+0000", "BESTSCORE  1.25000000000000E+0001"}})},
      {"SetOptionalNames", set({"BOUNDNAME=", "BLOCKDEFNAME=blocks.dat"}), in, "", "", 0,
       out({{"BOUNDNAME bound.dat", "BLOCKDEFNAME blocks.dat"}})},
      {"SetSnapshotFrequencyOnceItShows", set({"SAVESNAPCHANGES=1", "SAVESNAPFREQUENCY=50"}), in, "", "", 0,
       out({{"SAVESNAPCHANGES 0", "SAVESNAPCHANGES 1"}, {"SAVESNAPFREQUENCY 0", "SAVESNAPFREQUENCY 50"}})},
      {"SetSnapshotFrequencyWhileHidden", set({"SAVESNAPFREQUENCY=50"}), in, "",
       "pakmorctl: SAVESNAPFREQUENCY cannot be set: the Frequency box shows only while SAVESNAPSTEPS or "
       "SAVESNAPCHANGES is 1\n",
       1, {}},
      // Without the final-temperature box the cooling factor stays; with it, it follows.
      {"SetScheduleKeepsTheCoolingFactor", set({"NUMTEMP=100", "STARTTEMP=20"}), in, "", "", 0,
       out({{"NUMTEMP 10000", "NUMTEMP 100"}, {"STARTTEMP  1.00000000000000E+0003", "STARTTEMP  2.00000000000000E+0001"}})},
      {"SetScheduleFromTheFinalTemperature", set({"FINALTEMP=0.001", "NUMTEMP=100"}), in, "", "", 0,
       out({{"COOLFAC  9.90000000000000E-0001", "COOLFAC  8.70963589956081E-0001"}, {"NUMTEMP 10000", "NUMTEMP 100"}})},
      {"SetFinalTemperatureThatCannotBeReached", set({"FINALTEMP=0.001", "NUMTEMP=0"}), in, "",
       "pakmorctl: input.dat: NUMTEMP: Floating point division by zero.\n"
       "pakmorctl: input.dat: NUMTEMP=0: the window's rule for NUMTEMP failed on this value; nothing was written\n",
       1, {}},
      {"SetAdaptiveAnnealingOn", set({"STARTTEMP=-3"}), in, "", "", 0,
       out({{"STARTTEMP  1.00000000000000E+0003", "STARTTEMP -1.00000000000000E+0000"}})},
      {"SetAdaptiveAnnealingOff", set({"STARTTEMP=500"}), {{"input.dat", adaptive}}, "", "", 0,
       out({{"STARTTEMP  1.00000000000000E+0003", "STARTTEMP  5.00000000000000E+0002"}})},
      {"SetCoolingFactorUnderAdaptiveAnnealing", set({"COOLFAC=0.9"}), {{"input.dat", adaptive}}, "",
       "pakmorctl: COOLFAC cannot be set: the Cooling Factor box is disabled while adaptive annealing is on "
       "(STARTTEMP negative) and while FINALTEMP sets the cooling factor\n",
       1, {}},
      {"SetValidationRefusesAndWritesNothing", {"set", "input.dat", "BLM=-1", "NUMREPS=-2"}, in, "",
       "pakmorctl: input.dat: Boundary modifier must be greater than or equal to 0\n"
       "pakmorctl: input.dat: repeat runs should be at least 0\n"
       "pakmorctl: input.dat: 2 errors must be corrected before saving.\n",
       1, {}},
      // A box holds one line: a line end or Ctrl-Z would make lines of its own, or end the file.
      {"SetValueWithALineEnd", set({"SCENNAME=run\r\nNUMREPS 99"}), in, "",
       "pakmorctl: SCENNAME cannot be set: an edit box holds one line (no CR, LF or Ctrl-Z)\n", 1, {}},
      {"SetValueWithCtrlZ", set({"SPECNAME=a\x1a" "b"}), in, "",
       "pakmorctl: SPECNAME cannot be set: an edit box holds one line (no CR, LF or Ctrl-Z)\n", 1, {}},
      {"SetTextThatIsNoNumber", set({"NUMITNS=many"}), in, "",
       "pakmorctl: input.dat: NUMITNS: 'many' is not a valid integer value.\n", 1, {}},
      {"SetUnknownKeyword", set({"BLM=2", "BLMX=1"}), in, "", "pakmorctl: BLMX is no parameter of the scenario file\n",
       1, {}},
      {"SetVersion", set({"VERSION=3"}), in, "",
       "pakmorctl: VERSION is shown by no control: the editor writes its own version\n", 1, {}},
      {"SetKeywordTheTraditionalFileLacks", {"set", "input.dat", "SPECNAME=s.dat", "--write-traditional"}, in, "",
       "pakmorctl: SPECNAME is not held by the traditional file\n", 1, {}},
      {"SetWritesTheTraditionalStyle",
       {"set", "input.dat", "--write-traditional", "-o", "out.dat", "THRESHPEN1=0", "THRESHPEN2=0", "VERBOSITY=2"},
       in, "", "", 0, {{"out.dat", kTraditional}}},
      {"SetReadsTheTraditionalStyle", {"set", "trad.dat", "--traditional", "--write-traditional", "NUMREPS=3"},
       {{"trad.dat", kTraditional}}, "", "", 0, {{"trad.dat", Edited(kTraditional, {{"10", "3"}})}}},
      // The warning is told and the save goes on, as in the window.
      {"SetFileWithMissingKeywords", set({"NUMREPS=4"}), {{"input.dat", Edited(e, {{"MISSLEVEL  1.00000000000000E+0000", kGone}})}},
       "", kMissingWarning + "pakmorctl: input.dat: MISSLEVEL\n", 0,
       out({{"NUMREPS 10", "NUMREPS 4"}, {"MISSLEVEL  1.00000000000000E+0000", "MISSLEVEL  0.00000000000000E+0000"}})},
      // No assignment: the file as the editor writes it, here in the other style.
      {"SetWithoutAssignmentsConvertsTheStyle", {"set", "trad.dat", "--traditional", "-o", "out.dat"},
       {{"trad.dat", kTraditional}}, "", "", 0,
       {{"out.dat", Edited(e, {{"THRESHPEN1  1.40000000000000E+0001", "THRESHPEN1  0.00000000000000E+0000"},
                               {"THRESHPEN2  1.00000000000000E+0000", "THRESHPEN2  0.00000000000000E+0000"},
                               {"SPECNAME spec.dat", "SPECNAME Edit12"}, {"PUNAME pu.dat", "PUNAME Edit15"},
                               {"PUVSPRNAME puvspr2.dat", "PUVSPRNAME Edit20"}, {"BOUNDNAME bound.dat", kGone},
                               {"SAVESNAPFREQUENCY 0", "SAVESNAPFREQUENCY 23"}, {"CLUMPTYPE 0", "CLUMPTYPE -1"},
                               {"VERBOSITY 1", "VERBOSITY 2"}})}}},
      {"SetOntoAFifoIsRefused", set({"BLM=2"}), With(in, {{"out.dat|", ""}}), "",
       "pakmorctl: out.dat: File access denied.\n", 1, {}},
      // The user's values are kept: nothing is written.
      {"SetTraditionalFileAsFreeform", {"set", "trad.dat", "BLM=2"}, {{"trad.dat", kTraditional}}, "",
       "pakmorctl: " + kTraditionalHint, 1, {}},
      {"SetToStandardOutput", {"set", "input.dat", "NUMREPS=20", "-o", "-"}, in,
       Edited(e, {{"NUMREPS 10", "NUMREPS 20"}}), "", 0, {}},
      {"SetEmptyOutputName", {"set", "input.dat", "NUMREPS=20", "-o", ""}, in, "",
       "pakmorctl: -o needs a file name\n" + SetUsage(), 2, {}},
      // 30 characters fit the box, 31 do not: nothing is cut short.
      {"SetNameThatFitsItsBox", set({"SPECNAME=" + std::string(30, 's')}), in, "", "", 0,
       out({{"SPECNAME spec.dat", "SPECNAME " + std::string(30, 's')}})},
      {"SetNameLongerThanItsBox", set({"PUVSPRNAME=" + std::string(31, 'm')}), in, "",
       "pakmorctl: PUVSPRNAME cannot be set: its box takes 30 characters, the value has 31\n", 1, {}},
      {"SetFolderLongerThanItsBox", set({"INPUTDIR=" + std::string(201, 'd')}), in, "",
       "pakmorctl: INPUTDIR cannot be set: its box takes 200 characters, the value has 201\n", 1, {}},
      // The window would still let a person save; the command stops and says why.
      {"SetValueWhoseRuleFails", set({"COOLFAC=1.5"}), in, "",
       "pakmorctl: input.dat: COOLFAC: Floating point overflow.\n"
       "pakmorctl: input.dat: COOLFAC=1.5: the window's rule for COOLFAC failed on this value; nothing was written\n",
       1, {}},
      {"SetHelp", {"set", "--help"}, {}, SetUsage(), "", 0, {}},
      {"Version", {"--version"}, {}, "pakmorctl " TARSEL_TOOLS_VERSION "\n", "", 0, {}},
      {"SetAssignmentWithoutEquals", {"set", "input.dat", "BLM"}, in, "",
       "pakmorctl: not KEY=VALUE: BLM\n" + SetUsage(), 2, {}},
      {"SetUnknownOption", {"set", "input.dat", "--quiet"}, in, "", "pakmorctl: unknown option --quiet\n" + SetUsage(),
       2, {}},
  };
}

// The start of each line check prints about the matrix of a scenario at the top of the folder. A
// case with its scenario in a subfolder has that folder in the path and writes the prefix itself.
const std::string kMatrix = "PUVSPRNAME: input/puvspr2.dat: ";
// What check prints for the matrix in Complete. A single record is sorted both ways at once, so
// both orders are named and no conversion is suggested. This line alone, with status 0, is the
// result for a folder without problems.
const std::string kOneRecord =
    "PUVSPRNAME: input/puvspr2.dat: 1 record, 1 planning unit, 1 species, in planning-unit order and in species "
    "order\n";

// The scenario folder of the worked example and what check says of it.
std::vector<Case> CheckCases() {
  // With takes its folder by value, so each row alters its own copy and the rows stay independent
  // of one another.
  const Folder complete = Complete();
  return {
      {"CheckCompleteFolder", {"check", "input.dat"}, complete, kOneRecord, "", 0, {}},
      {"CheckMissingFilesAndFolders", {"check", "input.dat"},
       {{"input.dat", Example()}, {"input/spec.dat", "x\n"}},
       "PUNAME: input/pu.dat: File not found.\nPUVSPRNAME: input/puvspr2.dat: File not found.\n"
       "BOUNDNAME: input/bound.dat: File not found.\nOUTPUTDIR: output: no such folder\n",
       "", 1, {}},
      {"CheckWithoutInputFolder", {"check", "input.dat"}, {{"input.dat", Example()}, {"output/", ""}},
       "INPUTDIR: input: no such folder\n", "", 1, {}},
      {"CheckUnreadableFiles", {"check", "scen/input.dat"},
       {{"scen/input.dat", Example()}, {"scen/input/spec.dat/", ""}, {"scen/input/pu.dat|", ""},
        {"scen/input/puvspr2.dat", "1,2,3\n"}, {"scen/input/bound.dat", ""}, {"scen/output", "a file"}},
       "SPECNAME: scen/input/spec.dat: File access denied.\nPUNAME: scen/input/pu.dat: File access denied.\n"
       "PUVSPRNAME: scen/input/puvspr2.dat: 1 record, 1 planning unit, 1 species, in planning-unit order and in "
       "species order; no header line (zorbel's order conversions take the first line for one)\n"
       "OUTPUTDIR: scen/output: not a folder\n",
       "", 1, {}},
      {"CheckTabularMatrix", {"check", "input.dat"},
       With(complete, {{"input/puvspr2.dat", "PUID,koala,glider\n10,0,3.5\n"}}),
       "PUVSPRNAME: input/puvspr2.dat: looks like a tabular matrix (a column per species); convert it to the "
       "relational layout with zorbel 1\n",
       "", 1, {}},
      // A spreadsheet's UTF-8 export puts a byte order mark before the header.
      {"CheckRelationalMatrixWithAByteOrderMark", {"check", "input.dat"},
       With(complete, {{"input/puvspr2.dat", "\xEF\xBB\xBFspecies,pu,amount\n1,10,3.5\n"}}), kOneRecord, "", 0, {}},
      {"CheckMatrixOfNoKnownLayout", {"check", "input.dat"}, With(complete, {{"input/puvspr2.dat", "hello\n"}}),
       "PUVSPRNAME: input/puvspr2.dat: not in the relational layout (a header species,pu,amount or three numbers a "
       "line)\n",
       "", 1, {}},
      {"CheckReadAndValidation", {"check", "input.dat"},
       With(complete, {{"input.dat", Edited(Example(), {{"BLM  1.00000000000000E+0000", "BLM -1"},
                                                         {"CLUMPTYPE 0", kGone}})}}),
       "CLUMPTYPE: missing from input.dat (the editor uses a default value)\n"
       "input.dat: Boundary modifier must be greater than or equal to 0\n" + kOneRecord,
       "", 1, {}},
      // Every line is read: the first passing says nothing of the rest.
      {"CheckMatrixLineByLine", {"check", "input.dat"},
       With(complete, {{"input/puvspr2.dat", "species,pu,amount\n1,10,30,7\nkoala,10,3\n1,10\n\n2,10,x\n"
                                             "3,99999999999,1\n1,10,2e3\n"}}),
       kMatrix + "1 record, 1 planning unit, 1 species, in planning-unit order and in species order\n" +
           kMatrix + "line 2: more than three fields\n" +
           kMatrix + "line 3: species id 'koala' is not a whole number\n" +
           kMatrix + "line 4: 2 fields, not three\n" + kMatrix + "line 5: 0 fields, not three\n" +
           kMatrix + "line 6: amount 'x' is not a number\n" + kMatrix + "and 1 more faulty lines\n",
       "", 1, {}},
      {"CheckMatrixInTheFieldOrderOfZorbel4", {"check", "input.dat"},
       With(complete, {{"input/puvspr2.dat", "pu,species,amount\n10,2,3.5\n10,1,1\n"}}),
       kMatrix + "2 records, 1 planning unit, 2 species, in planning-unit order (zorbel 3 puts it in species order)\n" +
           kMatrix + "the header names the fields in the order pu,species,amount: zorbel 4 converts it to "
                     "species,pu,amount in planning-unit order\n" +
           kMatrix + "1 species ids that SPECNAME's input/spec.dat does not list: 2\n",
       "", 1, {}},
      // A pair twice, found in a run of one planning unit, in a run of one species, and in a file
      // in neither order; ids the other two files do not list.
      {"CheckDuplicatePairsInPlanningUnitOrder", {"check", "input.dat"},
       With(complete, {{"input/puvspr2.dat", "species,pu,amount\n1,10,1\n1,11,1\n3,11,1\n1,11,2\n"}}),
       kMatrix + "4 records, 2 planning units, 2 species, in planning-unit order (zorbel 3 puts it in species "
                 "order)\n" +
           kMatrix + "line 5: species 1 and planning unit 11 appear twice (first on line 3)\n" +
           kMatrix + "1 planning-unit ids that PUNAME's input/pu.dat does not list: 11\n" +
           kMatrix + "1 species ids that SPECNAME's input/spec.dat does not list: 3\n",
       "", 1, {}},
      {"CheckDuplicatePairsInSpeciesOrder", {"check", "input.dat"},
       With(complete, {{"input/pu.dat", "id,cost\n10,1\n11,1\n"},
                       {"input/puvspr2.dat", "species,pu,amount\n1,11,1\n1,10,1\n1,11,1\n"}}),
       kMatrix + "3 records, 2 planning units, 1 species, in species order (zorbel 2 puts it in planning-unit "
                 "order)\n" +
           kMatrix + "line 4: species 1 and planning unit 11 appear twice (first on line 2)\n",
       "", 1, {}},
      {"CheckDuplicatePairsInNeitherOrder", {"check", "input.dat"},
       With(complete, {{"input/pu.dat", "id,cost\n10,1\n11,1\n"}, {"input/spec.dat", "id,name\n1,a\n2,b\n"},
                       {"input/puvspr2.dat", "species,pu,amount\n2,10,1\n1,11,1\n1,10,1\n2,10,5\n"}}),
       kMatrix + "4 records, 2 planning units, 2 species, in neither order (zorbel 2 puts it in planning-unit "
                 "order, zorbel 3 in species order)\n" +
           kMatrix + "line 5: species 2 and planning unit 10 appear twice (first on line 2)\n",
       "", 1, {}},
      {"CheckMatrixWithoutHeader", {"check", "input.dat"},
       With(complete, {{"input/puvspr2.dat", "1;10;0.5\r\n1;10;2\r\n"}}),
       kMatrix + "2 records, 1 planning unit, 1 species, in planning-unit order and in species order; no header "
                 "line (zorbel's order conversions take the first line for one)\n" +
           kMatrix + "line 2: species 1 and planning unit 10 appear twice (first on line 1)\n",
       "", 1, {}},
      {"CheckIdListWithoutIdColumn", {"check", "input.dat"}, With(complete, {{"input/pu.dat", "cost\n1\n"}}),
       "PUNAME: input/pu.dat: no id column in its first line, so the matrix's ids are not compared with it\n" +
           kOneRecord,
       "", 0, {}},
      {"CheckEmptyFolderBox", {"check", "input.dat"},
       With(complete, {{"input.dat", Edited(Example(), {{"INPUTDIR input", "INPUTDIR"}})}}),
       "INPUTDIR is 0, which is what an empty box is written as: no folder of that name\n", "", 1, {}},
      {"CheckTraditionalFileAsFreeform", {"check", "trad.dat"}, {{"trad.dat", kTraditional}}, kTraditionalHint,
       "", 1, {}},
      // The traditional file holds no file names: the window's initial texts are looked for.
      {"CheckTraditionalFile", {"check", "trad.dat", "--traditional"}, With(complete, {{"trad.dat", kTraditional}}),
       "SPECNAME: input/Edit12: File not found.\nPUNAME: input/Edit15: File not found.\n"
       "PUVSPRNAME: input/Edit20: File not found.\n",
       "", 1, {}},
      {"CheckStandardInput", {"check", "-"}, complete, kOneRecord, "", 0, {}, Example()},
      {"CheckFileThatDoesNotRead", {"check", "input.dat"},
       {{"input.dat", Edited(Example(), {{"PROP  5.00000000000000E-0001", "PROP half"}})}},
       "input.dat: PROP: ' half' is not a valid floating point value.\n", "", 1, {}},
  };
}

// The example's folders as a scenario folder inside runs/NAME sees them.
std::string SweptExample(const std::string& folder, std::vector<std::pair<std::string, std::string>> changes) {
  // The folder's name is added to the scenario name because all runs share one output folder:
  // BLM_0.1 gives output_BLM_0.1 and BLM_1 gives output_BLM_1. The argument was taken by value, so
  // adding to it does not touch the caller's list.
  changes.push_back({"SCENNAME output", "SCENNAME output_" + folder});
  // Two steps up lead from runs/NAME back to the folder of input.dat. That fits only sweeps
  // written one level deep; the case that goes into runs/deeper needs three steps and spells its
  // paths out.
  changes.push_back({"INPUTDIR input", "INPUTDIR ../../input"});
  changes.push_back({"OUTPUTDIR output", "OUTPUTDIR ../../output"});
  // The caller's own changes come first in the list, so they are made before the three lines above
  // and must not touch those same three lines.
  return Edited(Example(), changes);
}

std::vector<Case> SweepCases() {
  const Folder in{{"input.dat", Example()}};
  // These are the whole lines before and after a change to 0.1. The example already has BLM 1, so
  // the BLM_1 folders need no change for that key. The folder names and sweep.csv keep the value
  // as typed, 0.1, while the scenario file has the long form.
  const std::string blm01 = "BLM  1.00000000000000E-0001", blm1 = "BLM  1.00000000000000E+0000";
  // In the length case, output_BLM_0.1-NUMITNS_1000000 has 7 + 23 = 30 characters and just fits,
  // but with 0.125 it has 32 and is refused. The forced cases show what --force covers: it
  // replaces input.dat inside an existing folder and leaves other files there alone, but it does
  // not turn a file into a folder or write into a FIFO.
  return {
      {"SweepOneKey", {"sweep", "input.dat", "BLM=0.1,1", "--into", "runs"}, in,
       "runs/BLM_0.1/input.dat\nruns/BLM_1/input.dat\n", "", 0,
       {{"runs/", ""},
        {"runs/BLM_0.1/", ""},
        {"runs/BLM_0.1/input.dat", SweptExample("BLM_0.1", {{blm1, blm01}})},
        {"runs/BLM_1/", ""},
        {"runs/BLM_1/input.dat", SweptExample("BLM_1", {})},
        {"runs/sweep.csv", "folder,SCENNAME,BLM\nBLM_0.1,output_BLM_0.1,0.1\nBLM_1,output_BLM_1,1\n"}}},
      {"SweepTwoKeysFirstChangesSlowest",
       {"sweep", "input.dat", "BLM=0.1,1", "NUMITNS=1000,5", "--into", "runs"},
       With(in, {{"runs/notes.txt", "kept"}}),
       "runs/BLM_0.1-NUMITNS_1000/input.dat\nruns/BLM_0.1-NUMITNS_5/input.dat\nruns/BLM_1-NUMITNS_1000/input.dat\n"
       "runs/BLM_1-NUMITNS_5/input.dat\n",
       "", 0,
       {{"runs/BLM_0.1-NUMITNS_1000/", ""},
        {"runs/BLM_0.1-NUMITNS_1000/input.dat",
         SweptExample("BLM_0.1-NUMITNS_1000", {{blm1, blm01}, {"NUMITNS 1000000", "NUMITNS 1000"}})},
        {"runs/BLM_0.1-NUMITNS_5/", ""},
        {"runs/BLM_0.1-NUMITNS_5/input.dat",
         SweptExample("BLM_0.1-NUMITNS_5", {{blm1, blm01}, {"NUMITNS 1000000", "NUMITNS 5"}})},
        {"runs/BLM_1-NUMITNS_1000/", ""},
        {"runs/BLM_1-NUMITNS_1000/input.dat", SweptExample("BLM_1-NUMITNS_1000", {{"NUMITNS 1000000", "NUMITNS 1000"}})},
        {"runs/BLM_1-NUMITNS_5/", ""},
        {"runs/BLM_1-NUMITNS_5/input.dat", SweptExample("BLM_1-NUMITNS_5", {{"NUMITNS 1000000", "NUMITNS 5"}})},
        {"runs/sweep.csv",
         "folder,SCENNAME,BLM,NUMITNS\nBLM_0.1-NUMITNS_1000,output_BLM_0.1-NUMITNS_1000,0.1,1000\n"
         "BLM_0.1-NUMITNS_5,output_BLM_0.1-NUMITNS_5,0.1,5\nBLM_1-NUMITNS_1000,output_BLM_1-NUMITNS_1000,1,1000\n"
         "BLM_1-NUMITNS_5,output_BLM_1-NUMITNS_5,1,5\n"}}},
      // Absolute folders are kept; relative ones still name the folders FILE names.
      {"SweepRebasesOnlyRelativeFolders", {"sweep", "scen/input.dat", "NUMREPS=3", "--into", "runs/deeper"},
       {{"scen/input.dat", Edited(Example(), {{"OUTPUTDIR output", "OUTPUTDIR /var/tmp/out"}, {"INPUTDIR input", "INPUTDIR ../data/"}})}},
       "runs/deeper/NUMREPS_3/input.dat\n", "", 0,
       {{"runs/", ""},
        {"runs/deeper/", ""},
        {"runs/deeper/NUMREPS_3/", ""},
        {"runs/deeper/NUMREPS_3/input.dat",
         Edited(Example(), {{"NUMREPS 10", "NUMREPS 3"}, {"SCENNAME output", "SCENNAME output_NUMREPS_3"},
                            {"INPUTDIR input", "INPUTDIR ../../../data/"}, {"OUTPUTDIR output", "OUTPUTDIR /var/tmp/out"}})},
        {"runs/deeper/sweep.csv", "folder,SCENNAME,NUMREPS\nNUMREPS_3,output_NUMREPS_3,3\n"}}},
      // 30 characters pass, 31 do not.
      {"SweepNameTooLong", {"sweep", "input.dat", "BLM=0.1,0.125", "NUMITNS=1000000", "--into", "runs"}, in, "",
       "pakmorctl: runs/BLM_0.125-NUMITNS_1000000/input.dat: SCENNAME output_BLM_0.125-NUMITNS_1000000 would pass "
       "its 30 characters\n",
       1, {}},
      {"SweepCombinationRefusedWritesNothing", {"sweep", "input.dat", "BLM=1,-1", "--into", "runs"}, in, "",
       "pakmorctl: runs/BLM_-1/input.dat: Boundary modifier must be greater than or equal to 0\n"
       "pakmorctl: runs/BLM_-1/input.dat: 1 errors must be corrected before saving.\n",
       1, {}},
      {"SweepExistingFolder", {"sweep", "input.dat", "BLM=0.1,1", "--into", "runs"},
       With(in, {{"runs/BLM_1/input.dat", "old"}}), "",
       "pakmorctl: runs/BLM_1 exists (--force writes over it)\n", 1, {}},
      {"SweepExistingFolderForced", {"sweep", "input.dat", "BLM=1", "--into", "runs", "--force"},
       With(in, {{"runs/BLM_1/input.dat", "old"}, {"runs/BLM_1/keep.txt", "mine"}}), "runs/BLM_1/input.dat\n", "", 0,
       {{"runs/BLM_1/input.dat", SweptExample("BLM_1", {})},
        {"runs/sweep.csv", "folder,SCENNAME,BLM\nBLM_1,output_BLM_1,1\n"}}},
      // What --force cannot write over is found before the first folder is written.
      {"SweepForcedOntoAFileWhereAFolderGoes", {"sweep", "input.dat", "BLM=1,2", "--into", "runs", "--force"},
       With(in, {{"runs/BLM_1/", ""}, {"runs/BLM_2", "a file"}}), "", "pakmorctl: runs/BLM_2 is not a folder\n", 1, {}},
      {"SweepForcedOntoAFifo", {"sweep", "input.dat", "BLM=1,2", "--into", "runs", "--force"},
       With(in, {{"runs/BLM_2/input.dat|", ""}}), "", "pakmorctl: runs/BLM_2/input.dat: File access denied.\n", 1, {}},
      // The link is replaced by the new file; the template it pointed to stays as it was.
      {"SweepForcedOntoALink", {"sweep", "input.dat", "BLM=1", "--into", "runs", "--force"},
       With(in, {{"template.dat", "mine"}, {"runs/BLM_1/input.dat@", "../../template.dat"}}),
       "runs/BLM_1/input.dat\n", "", 0,
       {{"runs/BLM_1/input.dat@", kGone}, {"runs/BLM_1/input.dat", SweptExample("BLM_1", {})},
        {"runs/sweep.csv", "folder,SCENNAME,BLM\nBLM_1,output_BLM_1,1\n"}}},
      {"SweepValueThatMakesNoFolder", {"sweep", "input.dat", "INPUTDIR=a/b", "--into", "runs"}, in, "",
       "pakmorctl: INPUTDIR=a/b: the value cannot be part of a folder name\n", 1, {}},
      {"SweepWithoutInto", {"sweep", "input.dat", "BLM=1"}, in, "", "", 2, {}},
  };
}

// The fixture needs no state or set-up: RunCtl receives the whole starting folder with each case
// and returns the folder as the run left it.
class Cli : public ::testing::TestWithParam<Case> {};

// The Windows build (run through PAKMORCTL_RUNNER) writes its paths with '\\', in what it
// prints and in the folders a sweep rebases; both sides are compared with one separator there.
std::string Separated(std::string text) {
  // Without a runner the text is returned as it is, so a stray backslash still fails the native
  // build. With one, every backslash is replaced, including the escapes in the JSON case, which is
  // why the expected and the actual text must both go through here.
  if (Runner()) std::replace(text.begin(), text.end(), '\\', '/');
  return text;
}

// Runs one row and compares status, both streams and the folder. The checks are EXPECTs, so one
// failing run shows all its differences at once.
TEST_P(Cli, Runs) {
  const Case& c = GetParam();
  // Cases that cannot be set up for the Windows build are skipped before the program starts. Only
  // the starting folder is looked at, since that is where the special entries have to be created.
  if (Runner())
    for (const auto& [path, bytes] : c.in) {
      // GTEST_SKIP returns from the test body, so it ends the loop and the test together.
      if (path.back() == '|') GTEST_SKIP() << "Windows has no FIFOs";
      // Wine shows the host's symbolic link as the file it points to, which no Windows does.
      if (path.back() == '@') GTEST_SKIP() << "a host symbolic link under Wine";
    }
  // The null argument stands where the full-disk test passes /dev/full; here standard output is
  // captured and compared below.
  const Outcome got = RunCtl(c.arguments, c.in, nullptr, c.standardInput);
  EXPECT_EQ(got.status, c.status);
  EXPECT_EQ(Separated(got.out), Separated(c.out));
  // A usage failure's text is the command's usage: only its first line is pinned where none is given.
  if (c.status == 2 && c.err.empty())
    EXPECT_EQ(got.err.rfind("pakmorctl: ", 0), 0u) << got.err;
  else
    EXPECT_EQ(Separated(got.err), Separated(c.err));
  // The expected folder is the starting one with the changes laid over it. The comparison is of
  // whole maps, so a file left behind by the program fails the test just as a missing or altered
  // one does.
  Folder written = got.folder, expected = With(c.in, c.changed);
  // Must come after With, which has by then listed the parent folders. When runs/BLM_1/input.dat@
  // is erased, runs/BLM_1/ is still expected.
  std::erase_if(expected, [](const auto& entry) { return entry.second == kGone; });
  // Only the bytes are adjusted, because they can hold rebased folders such as ../../input written
  // with the other separator. The paths are keys of the map and are compared as they are.
  for (Folder* f : {&written, &expected})
    for (auto& [path, bytes] : *f) bytes = Separated(bytes);
  EXPECT_EQ(written, expected);
}

// What only the Windows build is given: a path with '\\' and "..", and a name beyond ASCII.
TEST(WindowsPaths, ShowAndSetTakeThemAsTheyAre) {
  // With no runner the native build is under test, and there a backslash is an ordinary character
  // of a file name, so sub\..\input.dat would name a file that is not in the folder.
  if (!Runner()) GTEST_SKIP() << "for the Windows build (PAKMORCTL_RUNNER)";
  // The name is given as UTF-8 bytes, independent of the encoding of the source. Each hex escape
  // ends at the next character that is no hex digit, here the t and the dot.
  const std::string name = "\xc3\xa9t\xc3\xa9.dat";  // "été.dat"
  // The plain name sets the standard: its status is checked, and the other two spellings must
  // print the same text.
  const Outcome plain = RunCtl({"show", "input.dat"}, {{"input.dat", Example()}});
  // The path goes down into sub and back up, so it names the same input.dat as the plain run.
  const Outcome backslashed = RunCtl({"show", "sub\\..\\input.dat"}, {{"input.dat", Example()}, {"sub/", ""}});
  const Outcome named = RunCtl({"show", name}, {{name, Example()}});
  EXPECT_EQ(plain.status, 0) << plain.err;
  EXPECT_EQ(backslashed.out, plain.out) << backslashed.err;
  EXPECT_EQ(named.out, plain.out) << named.err;
  // Reads one name beyond ASCII and writes another that also has a blank in it. The blank ends the
  // hex escape too: without it \xa92 would be taken as one escape.
  const Outcome set = RunCtl({"set", name, "NUMREPS=3", "-o", "\xc3\xa9 2.dat"}, {{name, Example()}});
  EXPECT_EQ(set.status, 0) << set.err;
  // Looks for the new file under its exact UTF-8 name, so a file saved under a garbled name would
  // not count.
  EXPECT_EQ(set.folder.count("\xc3\xa9 2.dat"), 1u);
}

// The lambda takes the test's name from the case, giving for example
// Show/Cli.Runs/ShowMissingFile, so a single row can be picked with a filter. The prefix keeps the
// four tables apart.
INSTANTIATE_TEST_SUITE_P(Show, Cli, ::testing::ValuesIn(ShowCases()), [](const auto& i) { return i.param.name; });
INSTANTIATE_TEST_SUITE_P(Set, Cli, ::testing::ValuesIn(SetCases()), [](const auto& i) { return i.param.name; });
INSTANTIATE_TEST_SUITE_P(Check, Cli, ::testing::ValuesIn(CheckCases()), [](const auto& i) { return i.param.name; });
INSTANTIATE_TEST_SUITE_P(Sweep, Cli, ::testing::ValuesIn(SweepCases()), [](const auto& i) { return i.param.name; });

// Output that cannot be written is a failure, whichever command prints it.
TEST(StandardOutput, AFullDiskIsAFailure) {
  // One command line for each kind of output: the shown text, the JSON, the usage, a scenario file
  // sent to standard output, and the report of check.
  for (const std::vector<std::string>& arguments :
       {std::vector<std::string>{"show", "input.dat"}, {"show", "input.dat", "--json"}, {"set", "--help"},
        {"set", "input.dat", "-o", "-"}, {"check", "input.dat"}}) {
    // Each write to /dev/full fails with "no space left", so the program has to notice the error
    // itself and may not trust that printing worked.
    const Outcome got = RunCtl(arguments, {{"input.dat", Example()}}, "/dev/full");
    EXPECT_EQ(got.status, 1) << arguments[0];
    // The message is the telling part for check. This folder lacks the input folder, so check
    // would end with status 1 anyway, but then with its findings on standard output and nothing on
    // standard error.
    EXPECT_EQ(got.err, "pakmorctl: cannot write standard output\n") << arguments[0];
  }
}

// A file of blanks alone holds no values to lose, though the traditional reader takes it: set
// writes the editor's file from it, where a traditional file is refused.
TEST(SetBlankFile, IsWrittenAsTheEditorWritesIt) {
  // Two forms of a file without values: one with no bytes at all, and one with only line ends and
  // blanks.
  for (const std::string blank : {"", "\r\n  \r\n"}) {
    // The command has no --traditional, so this is the same freeform reading that refuses
    // kTraditional with a hint.
    const Outcome got = RunCtl({"set", "blank.dat", "-o", "out.dat"}, {{"blank.dat", blank}});
    EXPECT_EQ(got.status, 0) << got.err;
    // Only the first line is pinned: rfind with position 0 tests for a prefix. If out.dat was not
    // written, at throws and googletest reports that as a failure.
    EXPECT_EQ(got.folder.at("out.dat").rfind("Input file for Annealing program.\r\n", 0), 0u);
  }
}

// A sweep that meets a full disk leaves no part of its work, not even the folders it made.
TEST(SweepOnAFullDisk, LeavesNothing) {
  // Runs twice, since there are two things to undo: folders the sweep had to create on the way,
  // and new entries in a folder that already held a file of the user's.
  for (const bool existing : {false, true}) {
    // Declared before the disk, so it is destroyed after it. The order matters because the mount
    // point lies inside this scratch folder.
    Scratch scratch;
    std::string why;
    const auto disk = fault_support::SmallDisk::Mount(scratch.work() / "disk", "512k", why);
    // Where a small disk cannot be mounted the test is skipped, with the reason that Mount left in
    // why.
    if (!disk) GTEST_SKIP() << why;
    Spill(disk->path() / "input.dat", Example());
    if (existing) Spill(disk->path() / "runs" / "notes.txt", "kept");
    // Taken before the disk is filled up, so it holds only the user's files.
    const Folder before = Snapshot(disk->path());
    // The input is already in place, so the space left is for the sweep alone. It has to be too
    // little for all sixteen folders; if the scenario files or the number of values shrink, check
    // that the sweep still runs out.
    disk->LeaveFree(16 * 1024);
    // Into a folder of folders that do not exist yet, or into one that does.
    std::vector<std::string> argv{PAKMORCTL, "sweep", "input.dat", "BLM=0", "--into", existing ? "runs" : "runs/a/b"};
    // Extends the fourth argument from BLM=0 to BLM=0,1,2 and so on up to 15, which makes 16
    // combinations. The index 3 depends on the order of the list above.
    for (int v = 1; v < 16; ++v) argv[3] += "," + std::to_string(v);
    // Run directly in the mounted disk instead of through RunCtl, because the files must lie on
    // that disk and be looked at there afterwards.
    const fault_support::Outcome got = fault_support::RunProgram(argv, disk->path().string());
    EXPECT_EQ(got.status, 1) << existing;
    // Searches for part of the message because the path at which the space runs out is not fixed.
    EXPECT_NE(got.err.find("Disk full. (nothing was written)"), std::string::npos) << got.err;
    // A successful sweep prints the path of each file it wrote; after a rollback there is none to
    // name.
    EXPECT_EQ(got.out, "");
    // The filler takes up the disk and is not part of the first snapshot, so it has to go before
    // the two are compared.
    fs::remove(disk->path() / "filler");
    // In the first pass neither runs nor the folders a and b inside it may remain; in the second,
    // runs must still be there with notes.txt as it was.
    EXPECT_EQ(Snapshot(disk->path()), before) << existing;
  }
}

}  // namespace
}  // namespace ctl_test

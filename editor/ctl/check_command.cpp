// pakmorctl check: what the editor would say about a scenario file, and what it cannot see: the
// files and folders the scenario names.
#include <algorithm>
#include <filesystem>
#include <iostream>

#include "ctl/arguments.h"
#include "ctl/commands.h"
#include "ctl/console_files.h"
#include "ctl/editing.h"
#include "ctl/matrix_check.h"
#include "ctl/failure.h"
#include "ctl/scenario.h"
#include "forms/platform.h"
#include "params/error.h"
#include "params/line_reader.h"
#include "params/codes.h"
#include "ui/parameter_table.h"

namespace ctl {
namespace {

namespace fs = std::filesystem;

// Loads a scenario into a Tmain window, runs the scenario's validation, then looks on disk for the
// folders and input files whose names the window's fields now hold. Messages from the scenario and
// from the disk checks gather in one Findings object, which Check prints once, just before it
// returns, so the lines keep the order in which they were found. The matrix is read after the
// other input files, because its ids are compared with lists taken from them. Faults decide the
// exit status, notes do not.
constexpr std::string_view kUsage =
    "usage: pakmorctl check FILE [--traditional]\n"
    "\n"
    "Reads FILE (\"-\": standard input) as the editor does (the freeform style, or the traditional\n"
    "style with --traditional) and runs the save's checks without writing; then looks at what the\n"
    "scenario names: SPECNAME, PUNAME and PUVSPRNAME, and BOUNDNAME and BLOCKDEFNAME when the file\n"
    "uses them, must be readable files in INPUTDIR, and OUTPUTDIR a writable folder. The PUVSPRNAME\n"
    "file is read whole: a header species,pu,amount (or none), three fields a line, whole-number ids\n"
    "within 32 bits, numeric amounts, no species and planning unit twice, and ids that the PUNAME and\n"
    "SPECNAME files list (in their id column); it tells the counts, the order (by planning unit, by\n"
    "species or neither), the first few faults with their line numbers and the zorbel conversion\n"
    "that fits. Relative folders are taken from FILE's folder. Prints one line per finding on\n"
    "standard output; exit status 0 when none is a fault, 1 otherwise.\n";

// What check prints: faults, which give status 1, and notes, which do not.
class Findings {
 public:
  void add(std::string line) {
    lines_.push_back(std::move(line));
    ++faults_;
  }
  void note(std::string line) { lines_.push_back(std::move(line)); }
  // Takes back the latest line and its count together, so the latest call must have been add.
  // After a note, the note would vanish and an earlier fault would stop counting; on an empty list
  // pop_back is undefined.
  void dropLast() {
    lines_.pop_back();
    --faults_;
  }
  bool faultless() const { return faults_ == 0; }
  void print() const {
    for (const std::string& l : lines_) std::cout << l << '\n';
  }

 private:
  std::vector<std::string> lines_;
  int faults_ = 0;
};

std::string Shown(const fs::path& p) { return p.string(); }

// A folder of the scenario: absolute as written, or taken from the scenario file's folder.
fs::path FolderOf(const fs::path& fileFolder, const std::string& dir) {
  const fs::path d(dir);
  // The root-directory test matters on Windows, where a path such as \data has no drive and so is
  // not absolute, yet must not be put under the file's folder. With the file in /work, "input"
  // becomes /work/input and /data stays /data.
  return d.is_absolute() || d.has_root_directory() ? d : fileFolder / d;
}

// True only for a usable folder; each other state adds exactly one fault, so the caller can skip
// what depends on the folder without reporting it again.
bool CheckFolder(Findings& findings, std::string_view key, const std::string& dir, const fs::path& folder,
                 bool writable) {
  const std::string where = std::string(key) + ": " + Shown(folder) + ": ";
  switch (FolderStateOf(folder, writable)) {
    case FolderState::Missing:
      // Tested only once the folder is known to be missing, so a real folder with that name still
      // passes.
      if (dir == params::kEmptyDirectory)
        findings.add(std::string(key) + " is 0, which is what an empty box is written as: no folder of that name");
      else
        findings.add(where + "no such folder");
      return false;
    case FolderState::NotAFolder: findings.add(where + "not a folder"); return false;
    case FolderState::NotWritable: findings.add(where + "the folder is not writable"); return false;
    case FolderState::Usable: return true;
  }
  return false;
}

// Opens the file as the editor opens one (a regular file, without waiting); false, with the
// finding, when it cannot be read.
bool Readable(Findings& findings, std::string_view key, const fs::path& file) {
  try {
    // Constructing the reader is the whole test; no line is read here, and the reader is gone
    // again on return.
    params::LineReader reader(file.string());
    return true;
  } catch (const params::Error& e) {
    findings.add(std::string(key) + ": " + Shown(file) + ": " + forms::ErrorBoxText(e.what()));
    return false;
  }
}

const std::string& TextOf(Tmain& w, const parameters::Parameter* p) {
  // The field must hold a pointer to a std::string member, or std::get throws. The result refers
  // into the window itself, so it follows later changes there and must not outlive it.
  return w.*std::get<std::string Tmain::*>(p->field);
}

// The files the scenario reads: the names the freeform file writes under "Input Files", each
// with the check box that switches it on, where it has one.
std::vector<const parameters::FreeformLine*> InputFileLines() {
  std::vector<const parameters::FreeformLine*> out;
  bool inSection = false;
  for (const parameters::FreeformLine& l : parameters::kFreeformLayout) {
    if (!l.parameter) {
      // Only an empty line after the heading ends the walk. Empty lines before it are passed over,
      // and a further line of plain text inside the section does not end it.
      if (inSection && l.text.empty()) break;
      inSection = inSection || l.text == "Input Files";
    } else if (inSection && l.parameter->width == params::kShortText) {
      // The pointers lead into kFreeformLayout itself, not to copies, which lets the caller
      // compare each line's parameter by address.
      out.push_back(&l);
    }
  }
  return out;
}

void CheckNamedFiles(Findings& findings, Tmain& w, const fs::path& fileFolder) {
  constexpr const parameters::Parameter* kInputDir = parameters::ParameterOf("INPUTDIR");
  constexpr const parameters::Parameter* kOutputDir = parameters::ParameterOf("OUTPUTDIR");
  constexpr const parameters::Parameter* kMatrix = parameters::ParameterOf("PUVSPRNAME");
  constexpr const parameters::Parameter* kPlanningUnits = parameters::ParameterOf("PUNAME");
  constexpr const parameters::Parameter* kSpecies = parameters::ParameterOf("SPECNAME");
  const fs::path input = FolderOf(fileFolder, TextOf(w, kInputDir));
  if (CheckFolder(findings, kInputDir->keyword, TextOf(w, kInputDir), input, false)) {
    ListedFiles listed;
    std::optional<fs::path> matrix;
    std::vector<std::string> uncompared;
    for (const parameters::FreeformLine* l : InputFileLines()) {
      // A line without a check box is always looked at; one whose box is off is skipped, so a
      // leftover name for an unused file gives no fault.
      if (l->onlyWhen && !(w.*l->onlyWhen)->checked()) continue;
      const fs::path file = input / TextOf(w, l->parameter);
      if (!Readable(findings, l->parameter->keyword, file)) continue;
      // Only remembered here: the id lists may come later in the layout, and CheckMatrix needs
      // them both.
      if (l->parameter == kMatrix) matrix = file;
      for (auto [list, ids, named] : {std::tuple{kPlanningUnits, &listed.planningUnits, &listed.planningUnitFile},
                                      std::tuple{kSpecies, &listed.species, &listed.speciesFile}}) {
        if (l->parameter != list) continue;
        *ids = ListedIds(file);
        *named = std::string(list->keyword) + "'s " + Shown(file);
        // A list without an id column is no fault. The remark waits in uncompared and is printed
        // only if there is a readable matrix it could concern.
        if (!*ids)
          uncompared.push_back(std::string(list->keyword) + ": " + Shown(file) +
                               ": no id column in its first line, so the matrix's ids are not compared with it");
      }
    }
    if (matrix) {
      for (std::string& note : uncompared) findings.note(std::move(note));
      const std::string where = std::string(kMatrix->keyword) + ": " + Shown(*matrix) + ": ";
      const MatrixReport report = CheckMatrix(*matrix, listed);
      if (!report.summary.empty()) findings.note(where + report.summary);
      for (const std::string& fault : report.faults) findings.add(where + fault);
    }
  }
  // Checked even when the input folder failed, so one run reports on both; the result is not
  // needed, as nothing follows from it.
  CheckFolder(findings, kOutputDir->keyword, TextOf(w, kOutputDir), FolderOf(fileFolder, TextOf(w, kOutputDir)), true);
}

int Check(std::span<const std::string> arguments) {
  const Arguments args = ParseArguments(arguments, {"--traditional"}, {}, kUsage);
  if (args.operands.size() != 1) throw UsageFailure{"check takes one FILE", std::string(kUsage)};
  const InputFile input(args.operands[0]);
  Findings findings;
  // The callback holds a reference to findings, which must therefore be declared before the
  // scenario and outlive it.
  Scenario scenario([&findings](const std::string& message) { findings.add(message); });
  if (scenario.Read(input.path(), args.has("--traditional") ? FileStyle::Traditional : FileStyle::Freeform,
                    input.shown())) {
    if (scenario.LooksTraditional()) {
      findings.add(TraditionalHint(input.shown()));
      findings.print();
      // Stops before the missing keywords and the validation, so a file in the other style gives
      // the hint rather than a list of faults that follow from reading it wrongly.
      return kFailed;
    }
    for (const std::string& keyword : scenario.MissingKeywords())
      findings.add(keyword + ": missing from " + input.shown() + " (the editor uses a default value)");
    const int errors = scenario.errors();
    // A refusal ends with the count of the problems just listed: no finding of its own.
    if (!scenario.Validate() && scenario.errors() == errors) findings.dropLast();
    // Standard input has no folder, so the empty path leaves relative folders to be taken from the
    // current directory.
    const fs::path fileFolder = input.isStandardInput() ? fs::path() : fs::path(input.path()).parent_path();
    if (!scenario.Written().empty()) CheckNamedFiles(findings, scenario.window(), fileFolder);
  }
  findings.print();
  return findings.faultless() ? 0 : kFailed;
}

}  // namespace

// Check has internal linkage, so other source files reach it through this object.
const Command kCheckCommand{"check", "check a scenario file and the files and folders it names", kUsage, Check};

}  // namespace ctl

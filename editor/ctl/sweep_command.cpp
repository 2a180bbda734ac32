// pakmorctl sweep: one scenario folder per combination of values, each made as set makes it.
#include <filesystem>
#include <iostream>
#include <set>

#include "ctl/arguments.h"
#include "ctl/commands.h"
#include "ctl/console_files.h"
#include "ctl/control_routes.h"
#include "ctl/editing.h"
#include "ctl/failure.h"
#include "params/atomic_file.h"
#include "params/text_fields.h"

namespace ctl {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kUsage =
    "usage: pakmorctl sweep FILE KEY=V1,V2,... [KEY2=V1,V2,...] --into DIR [--force]\n"
    "                       [--traditional] [--write-traditional]\n"
    "\n"
    "Writes one scenario folder per combination of the values, DIR/KEY_V1/input.dat, or with two\n"
    "keys DIR/KEY_V1-KEY2_V1/input.dat and so on (the first key changes slowest). Each input.dat is\n"
    "made from FILE as `pakmorctl set` makes it with those assignments, and then:\n"
    "  SCENNAME gets \"_\" and the folder's name appended (refused if it would pass 30 characters);\n"
    "  relative INPUTDIR and OUTPUTDIR are rewritten relative to the new folder, so that they name\n"
    "  the same folders as in FILE (absolute ones are kept).\n"
    "DIR/sweep.csv lists each folder, its scenario name and its values. Every combination is made\n"
    "first, and the whole sweep is written into a hidden folder beside its place and moved there at\n"
    "the end: when anything fails, nothing is written. An existing folder (or sweep.csv) is not\n"
    "overwritten unless --force is given; other files in it are left alone, and an input.dat that is\n"
    "a symbolic link is replaced, not what it points to. Prints each input.dat written. Exit status\n"
    "0, 1 when nothing was written, 2 for a wrong command line.\n";

// One KEY=V1,V2 operand, its values in the order typed. That order decides the order of the
// folders and of the rows in sweep.csv.
struct Sweep {
  std::string key;
  std::vector<std::string> values;
};

// Filled in two stages: CombinationsOf sets the folder and the assignments, then the loop in
// SweepCommand adds the scenario name and the finished file's bytes. Holding the bytes here lets
// every file be made before one is written.
struct Combination {
  std::string folder;
  std::vector<Assignment> assignments;
  std::string scenarioName;
  std::string bytes;
};

// There is no quoting, so a value cannot hold a comma. Empty pieces are kept for CheckFolderPart
// to refuse: "1,,2" gives "1", "" and "2", and an empty list gives one empty value.
std::vector<std::string> SplitValues(const std::string& list) {
  std::vector<std::string> values;
  std::size_t start = 0;
  for (;;) {
    const std::size_t comma = list.find(',', start);
    values.push_back(list.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
    if (comma == std::string::npos) return values;
    start = comma + 1;
  }
}

// A value must make a name of one folder.
void CheckFolderPart(const std::string& key, const std::string& value) {
  if (value.empty()) throw Failure{key + ": an empty value makes no folder name"};
  // The value ends up inside a folder name such as KEY_V1, where a slash would make nested folders
  // and a NUL would cut the path short in a system call.
  if (value.find('/') != std::string::npos || value.find('\0') != std::string::npos || value == "." || value == "..")
    throw Failure{key + "=" + value + ": the value cannot be part of a folder name"};
}

// Turns the operands after the file into sweeps. An operand of the wrong form is a usage failure;
// a well-formed one with a repeated key or an unusable value is a plain Failure.
std::vector<Sweep> SweepsOf(const std::vector<std::string>& operands, FileStyle writeStyle) {
  std::vector<Sweep> sweeps;
  std::set<std::string> keys;
  for (std::size_t i = 1; i < operands.size(); ++i) {
    auto a = AssignmentOf(operands[i]);
    if (!a) throw UsageFailure{"not KEY=V1,V2,...: " + operands[i], std::string(kUsage)};
    if (!keys.insert(a->key).second) throw Failure{a->key + " is swept twice"};
    // The route itself is dropped. Looking it up now lets an error from the lookup come before any
    // file is read.
    RouteOf(a->key, writeStyle == FileStyle::Traditional);
    Sweep s{a->key, SplitValues(a->value)};
    std::set<std::string> seen;
    for (const std::string& v : s.values) {
      CheckFolderPart(s.key, v);
      // Equal values would give two combinations the same folder. Values are compared as text, so
      // 1 and 1.0 are different and each gets its own folder.
      if (!seen.insert(v).second) throw Failure{s.key + "=" + v + " is given twice"};
    }
    sweeps.push_back(std::move(s));
  }
  if (sweeps.empty()) throw UsageFailure{"sweep needs at least one KEY=V1,V2,...", std::string(kUsage)};
  return sweeps;
}

// Every combination, the first key changing slowest.
std::vector<Combination> CombinationsOf(const std::vector<Sweep>& sweeps) {
  // Starts from one empty combination, so the first key has something to extend. For A=1,2 and
  // B=x,y the list grows to A_1, A_2 and then to A_1-B_x, A_1-B_y, A_2-B_x, A_2-B_y.
  std::vector<Combination> out{Combination{}};
  for (const Sweep& s : sweeps) {
    std::vector<Combination> next;
    for (const Combination& c : out) {
      for (const std::string& v : s.values) {
        Combination n = c;
        n.folder += (n.folder.empty() ? "" : "-") + s.key + "_" + v;
        n.assignments.push_back({s.key, v});
        next.push_back(std::move(n));
      }
    }
    out = std::move(next);
  }
  // The limit is held against the joined name, in bytes, because several short parts can add up to
  // a name that is too long.
  for (const Combination& c : out)
    if (c.folder.size() > 255) throw Failure{"the folder name " + c.folder + " is too long"};
  return out;
}

// A relative folder of FILE, said relative to the new scenario folder instead.
std::string Rebased(const std::string& dir, const fs::path& fileFolder, const fs::path& newFolder) {
  // On Windows "\\x" names a folder of the current drive, not of the scenario's folder.
  if (dir.empty() || fs::path(dir).is_absolute() || fs::path(dir).has_root_directory()) return dir;
  // Works on the text of the paths, so the folder need not exist. With FILE in /p and the new
  // folder /p/runs/K_1, "in" becomes /p/in and then ../../in.
  fs::path target = (fileFolder / dir).lexically_normal();
  // A trailing slash leaves an empty last part after normalising; taking the parent removes it
  // before the paths are compared.
  if (!target.has_filename() && target.has_parent_path()) target = target.parent_path();
  fs::path relative = target.lexically_relative(newFolder);
  // No relative path exists between, say, two Windows drives. The result is then empty and the
  // full target is used instead.
  std::string out = relative.empty() ? target.string() : relative.string();
  // A trailing slash in the original text is put back, since it was taken off for the comparison.
  if (dir.back() == '/' && out.back() != '/') out += '/';
  return out;
}

// Sets the key through its control, as a person would; the text must fit the field whole.
void Retype(Scenario& s, std::string_view key, const std::string& text, std::size_t width, const std::string& why) {
  // Measured in bytes before the control is touched, so a text that is too long is refused instead
  // of being cut.
  if (text.size() > width) throw Failure{why};
  Apply(s.window(), RouteOf(key, false), text);
}

// The save's own refusal of a folder, FIFO or device, told before anything is written.
void RefuseIfNoRegularFile(const fs::path& file) {
  // exists and is_regular_file both follow symbolic links, so a link to a regular file passes, as
  // does a name that leads nowhere.
  if (fs::exists(file) && !fs::is_regular_file(file)) throw Failure{file.string() + ": File access denied."};
}

std::string CsvField(const std::string& text) {
  // Quotes are added only where a comma, a quote or a line end would break the row. Inner quotes
  // are doubled: a"b becomes "a""b".
  if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
  std::string out = "\"";
  for (char c : text) out += c == '"' ? std::string("\"\"") : std::string(1, c);
  return out + "\"";
}

// The columns line up because CombinationsOf appended each combination's assignments in the order
// of the sweeps. Call it once the scenario names are filled in, or that column is blank.
std::string IndexOf(const std::vector<Sweep>& sweeps, const std::vector<Combination>& combinations) {
  std::string csv = "folder,SCENNAME";
  for (const Sweep& s : sweeps) csv.append(",").append(CsvField(s.key));
  csv += '\n';
  for (const Combination& c : combinations) {
    csv.append(CsvField(c.folder)).append(",").append(CsvField(c.scenarioName));
    for (const Assignment& a : c.assignments) csv.append(",").append(CsvField(a.value));
    csv += '\n';
  }
  return csv;
}

// Runs in three stages: check the command line and the target places, make every file in memory,
// then write them together. A failure in the first two leaves DIR untouched.
int SweepCommand(std::span<const std::string> arguments) {
  const Arguments args =
      ParseArguments(arguments, {"--force", "--traditional", "--write-traditional"}, {"--into"}, kUsage);
  if (args.operands.empty()) throw UsageFailure{"sweep needs a FILE", std::string(kUsage)};
  const std::string into = args.value("--into");
  if (into.empty()) throw UsageFailure{"sweep needs --into DIR", std::string(kUsage)};
  const std::string& file = args.operands[0];
  const FileStyle readStyle = args.has("--traditional") ? FileStyle::Traditional : FileStyle::Freeform;
  const FileStyle writeStyle = args.has("--write-traditional") ? FileStyle::Traditional : FileStyle::Freeform;
  const std::vector<Sweep> sweeps = SweepsOf(args.operands, writeStyle);
  std::vector<Combination> combinations = CombinationsOf(sweeps);

  const fs::path dir(into);
  if (fs::exists(dir) && !fs::is_directory(dir)) throw Failure{into + " is not a folder"};
  if (!args.has("--force")) {
    // symlink_status looks at the link itself, so even a link that points nowhere counts as
    // something that exists.
    for (const Combination& c : combinations)
      if (fs::exists(fs::symlink_status(dir / c.folder)))
        throw Failure{(dir / c.folder).string() + " exists (--force writes over it)"};
    if (fs::exists(fs::symlink_status(dir / "sweep.csv")))
      throw Failure{(dir / "sweep.csv").string() + " exists (--force writes over it)"};
  } else {
    // What --force writes over must be replaceable, or the sweep would stop after its first folders.
    for (const Combination& c : combinations) {
      // Unlike the check without --force, this one follows links, so a link to a folder is
      // accepted as the folder.
      if (fs::exists(dir / c.folder) && !fs::is_directory(dir / c.folder))
        throw Failure{(dir / c.folder).string() + " is not a folder"};
      RefuseIfNoRegularFile(dir / c.folder / "input.dat");
    }
    RefuseIfNoRegularFile(dir / "sweep.csv");
  }

  // The template holds still while it is read once per combination.
  const params::ChangeLock lock(file);
  // The read's messages are told once, not once per combination.
  {
    Scenario first(TellOnStandardError);
    ReadOrFail(first, file, readStyle);
  }

  // Rebased compares paths as text, so both sides are made absolute with links resolved first.
  // absolute comes before parent_path because a bare "input.dat" has no parent, and
  // weakly_canonical allows for a sweep folder that does not exist yet.
  const fs::path fileFolder = fs::weakly_canonical(fs::absolute(file).parent_path());
  const fs::path sweepFolder = fs::weakly_canonical(fs::absolute(dir));
  const ScratchFolder aside;
  const std::string savedAside = (aside.path() / "input.dat").string();
  // Each combination starts from a fresh Scenario and a fresh read, so the side effects of one set
  // of assignments cannot reach the next.
  for (Combination& c : combinations) {
    const std::string folder = c.folder;
    const std::string target = (dir / c.folder / "input.dat").string();
    Scenario s(TellOnStandardError);
    // The file read is the template, but the messages name the input.dat to be made, which tells
    // the user which combination they concern.
    if (!s.Read(file, readStyle, target)) throw Failure{};
    try {
      ApplyAll(s, c.assignments, writeStyle);
    } catch (const Failure& f) {
      // A refusal names the key; the combination it belongs to is named too.
      const bool named = f.message.empty() || f.message.rfind(target + ": ", 0) == 0;
      // The status is kept, an empty message stays empty, and a message that already begins with
      // the target is not given it twice.
      throw Failure{named ? f.message : target + ": " + f.message, f.status};
    }
    Tmain& w = s.window();
    // Read from the box after the assignments, so a swept SCENNAME is the base. "base" in folder
    // COSTTHRESH_5 becomes "base_COSTTHRESH_5", 17 characters.
    c.scenarioName = w.Edit16->text() + "_" + folder;
    Retype(s, "SCENNAME", c.scenarioName, params::kShortText,
           target + ": SCENNAME " + c.scenarioName + " would pass its " + std::to_string(params::kShortText) +
               " characters");
    const fs::path newFolder = sweepFolder / folder;
    // These boxes too are read after the assignments, so a swept folder is also taken as relative
    // to FILE's folder.
    for (auto [key, box] : {std::pair{"INPUTDIR", w.Edit17}, std::pair{"OUTPUTDIR", w.Edit18}}) {
      const std::string rebased = Rebased(box->text(), fileFolder, newFolder);
      Retype(
          s, key, rebased, params::kLongText,
          target + ": " + key + " " + rebased + " would pass its " + std::to_string(params::kLongText) + " characters");
    }
    SaveOrFail(s, savedAside, writeStyle, target, target);
    // The same scratch file serves every combination, so its bytes must be taken before the next
    // save replaces them.
    c.bytes = ReadWholeFile(savedAside, target);
  }
  std::vector<FileToWrite> files;
  for (const Combination& c : combinations) files.push_back({fs::path(c.folder) / "input.dat", c.bytes});
  files.push_back({"sweep.csv", IndexOf(sweeps, combinations)});
  // The files go over in one call with paths relative to DIR. The names are printed afterwards, so
  // a failed write lists nothing.
  WriteWhole(dir, files);
  for (const Combination& c : combinations) std::cout << (dir / c.folder / "input.dat").string() << '\n';
  return 0;
}

}  // namespace

const Command kSweepCommand{"sweep", "write one scenario folder per combination of values", kUsage, SweepCommand};

}  // namespace ctl

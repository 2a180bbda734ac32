// pakmorctl check: what the editor would say about a scenario file, and what it cannot see: the
// files and folders the scenario names.
#ifdef _WIN32
#include <windows.h>
#else
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <iostream>

#include "ctl/arguments.h"
#include "ctl/commands.h"
#include "ctl/failure.h"
#include "ctl/scenario.h"
#include "forms/platform.h"
#include "params/error.h"
#include "params/line_reader.h"
#include "params/numbers.h"

namespace ctl {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kUsage =
    "usage: pakmorctl check FILE\n"
    "\n"
    "Reads FILE as the editor does (the freeform style) and runs the save's checks without\n"
    "writing; then looks at what the scenario names: SPECNAME, PUNAME and PUVSPRNAME, and\n"
    "BOUNDNAME and BLOCKDEFNAME when the file uses them, must be readable files in INPUTDIR; the\n"
    "PUVSPRNAME file must be in the relational layout (a header species,pu,amount or three numbers\n"
    "a line; a tabular matrix is converted with zorbel 1); OUTPUTDIR must be a writable folder.\n"
    "Relative folders are taken from FILE's folder. Prints one line per finding on standard output;\n"
    "exit status 0 when there is none, 1 otherwise.\n";

class Findings {
 public:
  void add(std::string line) { lines_.push_back(std::move(line)); }
  void dropLast() { lines_.pop_back(); }
  bool empty() const { return lines_.empty(); }
  void print() const {
    for (const std::string& l : lines_) std::cout << l << '\n';
  }

 private:
  std::vector<std::string> lines_;
};

std::string Shown(const fs::path& p) { return p.string(); }

// A folder of the scenario: absolute as written, or taken from the scenario file's folder.
fs::path FolderOf(const fs::path& fileFolder, const std::string& dir) {
  const fs::path d(dir);
  return d.is_absolute() || d.has_root_directory() ? d : fileFolder / d;
}

#ifdef _WIN32
// Windows has no search permission on folders: a folder is writable when a file may be made in it.
bool CheckFolder(Findings& findings, std::string_view key, const fs::path& folder, bool writable) {
  const std::string where = std::string(key) + ": " + Shown(folder) + ": ";
  const std::u8string bytes = folder.generic_u8string();
  const DWORD attributes = ::GetFileAttributesW(folder.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    findings.add(where + "no such folder");
    return false;
  }
  if (!(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
    findings.add(where + "not a folder");
    return false;
  }
  const std::wstring probe = (folder / ".pakmorctl-check.tmp").wstring();
  const HANDLE h = ::CreateFileW(probe.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                 FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
  if (h != INVALID_HANDLE_VALUE) ::CloseHandle(h);
  if (writable && h == INVALID_HANDLE_VALUE && ::GetLastError() != ERROR_FILE_EXISTS) {
    findings.add(where + "the folder is not writable");
    return false;
  }
  return true;
}
#else
bool CheckFolder(Findings& findings, std::string_view key, const fs::path& folder, bool writable) {
  struct stat st;
  const std::string where = std::string(key) + ": " + Shown(folder) + ": ";
  if (::stat(folder.c_str(), &st) != 0) {
    findings.add(where + "no such folder");
    return false;
  }
  if (!S_ISDIR(st.st_mode)) {
    findings.add(where + "not a folder");
    return false;
  }
  if (writable && ::access(folder.c_str(), W_OK | X_OK) != 0) {
    findings.add(where + "the folder is not writable");
    return false;
  }
  return true;
}
#endif

// Opens the file as the editor opens one (a regular file, without waiting); its first line, or
// nothing when it cannot be read or is empty.
std::optional<std::string> FirstLine(Findings& findings, std::string_view key, const fs::path& file) {
  try {
    params::LineReader reader(file.string());
    std::string line;
    if (!reader.readLine(line)) return std::string();
    return line;
  } catch (const params::Error& e) {
    findings.add(std::string(key) + ": " + Shown(file) + ": " + forms::ErrorBoxText(e.what()));
    return std::nullopt;
  }
}

std::vector<std::string> Cells(const std::string& line) {
  std::vector<std::string> cells;
  std::string cell;
  for (char c : line + ',') {
    if (c == ',' || c == ';' || c == '\t' || c == ' ') {
      if (!cell.empty()) cells.push_back(cell);
      cell.clear();
    } else {
      cell += c;
    }
  }
  return cells;
}

bool SameWord(const std::string& a, std::string_view b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                    [](char x, char y) { return std::tolower(static_cast<unsigned char>(x)) == y; });
}

void CheckMatrixLayout(Findings& findings, const fs::path& file, const std::string& firstLine) {
  const std::string where = "PUVSPRNAME: " + Shown(file) + ": ";
  // A spreadsheet's UTF-8 export begins with a byte order mark; the header is the same header.
  constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
  const std::vector<std::string> cells =
      Cells(firstLine.rfind(kByteOrderMark, 0) == 0 ? firstLine.substr(kByteOrderMark.size()) : firstLine);
  if (cells.empty()) {
    findings.add(where + "the first line is empty; the relational layout begins with species,pu,amount or a record");
    return;
  }
  if (cells.size() == 3) {
    if (SameWord(cells[0], "species") && SameWord(cells[1], "pu") && SameWord(cells[2], "amount")) return;
    if (std::all_of(cells.begin(), cells.end(),
                    [](const std::string& c) { return params::TraditionalRealToken(c).has_value(); }))
      return;
  }
  if (cells.size() >= 2)
    findings.add(where +
                 "looks like a tabular matrix (a column per species); convert it to the relational layout "
                 "with zorbel 1");
  else
    findings.add(where + "not in the relational layout (a header species,pu,amount or three numbers a line)");
}

void CheckNamedFiles(Findings& findings, Tmain& w, const fs::path& fileFolder) {
  const fs::path input = FolderOf(fileFolder, w.indir);
  if (CheckFolder(findings, "INPUTDIR", input, false)) {
    const std::pair<std::string_view, const std::string*> named[] = {
        {"SPECNAME", &w.specname},
        {"PUNAME", &w.puname},
        {"PUVSPRNAME", &w.puvsprname},
        {"BOUNDNAME", w.CheckBox13->checked() ? &w.boundaryname : nullptr},
        {"BLOCKDEFNAME", w.CheckBox12->checked() ? &w.blockdefname : nullptr},
    };
    for (const auto& [key, name] : named) {
      if (!name) continue;
      const fs::path file = input / *name;
      const std::optional<std::string> first = FirstLine(findings, key, file);
      if (first && key == "PUVSPRNAME") CheckMatrixLayout(findings, file, *first);
    }
  }
  CheckFolder(findings, "OUTPUTDIR", FolderOf(fileFolder, w.outdir), true);
}

int Check(std::span<const std::string> arguments) {
  const Arguments args = ParseArguments(arguments, {}, {}, kUsage);
  if (args.operands.size() != 1) throw UsageFailure{"check takes one FILE", std::string(kUsage)};
  const std::string& file = args.operands[0];
  Findings findings;
  Scenario scenario([&findings, &file](const std::string& message) { findings.add(file + ": " + message); });
  if (scenario.Read(file, FileStyle::Freeform)) {
    for (const std::string& keyword : scenario.MissingKeywords())
      findings.add(keyword + ": missing from " + file + " (the editor uses a default value)");
    const int errors = scenario.errors();
    // A refusal ends with the count of the problems just listed: no finding of its own.
    if (!scenario.Validate() && scenario.errors() == errors) findings.dropLast();
    if (!scenario.Written().empty()) CheckNamedFiles(findings, scenario.window(), fs::path(file).parent_path());
  }
  findings.print();
  return findings.empty() ? 0 : kFailed;
}

}  // namespace

const Command kCheckCommand{"check", "check a scenario file and the files and folders it names", kUsage, Check};

}  // namespace ctl

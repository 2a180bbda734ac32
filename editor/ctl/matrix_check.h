#pragma once
// check's reading of the planning-unit-versus-species matrix: every line of it, in one pass (a
// second and third only for a matrix in neither order), with memory that does not grow with
// the file apart from the sets of planning-unit and species ids it holds.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

namespace ctl {

using IdSet = std::unordered_set<std::int32_t>;

// The ids a planning-unit or species file lists: its "id" column (named in its header line).
// nullopt when it cannot be read or has no such column.
std::optional<IdSet> ListedIds(const std::filesystem::path& file);

// The ids listed in the files named by PUNAME and SPECNAME, where they could be read.
struct ListedFiles {
  std::optional<IdSet> planningUnits, species;
  std::string planningUnitFile, speciesFile;  // as messages name them
};

struct MatrixReport {
  std::vector<std::string> faults;  // what is wrong, each a line
  std::string summary;              // the counts and the order; empty when the layout is not relational
};

// Reads the whole matrix at file; messages name it as shown. A file that cannot be opened is
// the caller's to report.
MatrixReport CheckMatrix(const std::filesystem::path& file, const ListedFiles& listed);

}  // namespace ctl

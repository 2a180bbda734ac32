#pragma once
// The table of every control's accessible name and description (accessible_names.tsv beside
// this file, read by a person): the headless windows, the Qt widgets and the browser page are
// each held against it.
#include <fstream>
#include <functional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "forms/controls.h"
#include "forms/window.h"

namespace testing_support {

// One line of the table: "Memo1" for a control, "RadioGroup1/0" for a radio group's first item.
struct AccessibleRow {
  std::string window, control, name, description;
  friend bool operator==(const AccessibleRow&, const AccessibleRow&) = default;
};

inline std::vector<AccessibleRow> ReadAccessibleNames(const std::string& path = ACCESSIBLE_NAMES_FILE) {
  std::ifstream in(path);
  if (!in) throw std::runtime_error("cannot read " + path);
  std::vector<AccessibleRow> rows;
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::vector<std::string> f;
    std::stringstream s(line);
    for (std::string field; std::getline(s, field, '\t');) f.push_back(field);
    f.resize(4);
    rows.push_back({f[0], f[1], f[2], f[3]});
  }
  return rows;
}

inline std::string AccessibleNamesText(const std::vector<AccessibleRow>& rows) {
  std::string out = "# window\tcontrol\tname\tdescription\n";
  for (const auto& r : rows) out += r.window + "\t" + r.control + "\t" + r.name + "\t" + r.description + "\n";
  return out;
}

// The controls a person can reach, in creation order, each radio group followed by its items;
// `named` gives the row of one control (item -1) or of one radio item.
inline void ForEachNamedControl(forms::Control& root,
                                const std::function<void(forms::Control&, int item, const std::string& row)>& named) {
  using forms::Kind;
  switch (root.kind()) {
    case Kind::Button:
    case Kind::Edit:
    case Kind::CheckBox:
    case Kind::ComboBox:
    case Kind::Memo:
    case Kind::DirectoryList: named(root, -1, root.name()); break;
    case Kind::RadioGroup: {
      named(root, -1, root.name());
      const auto& items = static_cast<forms::RadioGroup&>(root).items();
      for (std::size_t i = 0; i < items.size(); ++i)
        named(root, static_cast<int>(i), root.name() + "/" + std::to_string(i));
      break;
    }
    default: break;
  }
  for (auto& child : root.children()) ForEachNamedControl(*child, named);
}

}  // namespace testing_support

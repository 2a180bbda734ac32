/*
 * Builds the folder list by walking from the current folder up to the root and then reading its
 * subfolders from disk. Opening an entry runs setDirectory through userAction, while highlighting
 * only moves the mark.
 */
#include "forms/directory_list.h"

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <system_error>

#include "params/io_error.h"

namespace forms {
namespace fs = std::filesystem;

std::string NormalDirectoryPath(const std::string& path) {
  // Normalising works on the text alone, so "/a/link/../b" becomes "/a/b" without following the
  // link.
  fs::path p = fs::absolute(fs::path(path)).lexically_normal();
  std::string s = p.string();
  while (s.size() > 1 && s.back() == '/') s.pop_back();
  return s;
}

void DirectoryList::setDirectory(const std::string& path) {
  std::string dir = NormalDirectoryPath(path);
  // Setting the current folder again returns without rereading the disk, so subfolders created
  // since do not appear.
  if (dir == directory_ && !entries_.empty()) return;

  std::vector<Entry> entries;
  fs::path p(dir);
  std::vector<fs::path> chain;
  for (fs::path q = p;; q = q.parent_path()) {
    chain.push_back(q);
    if (q == q.root_path() || q.parent_path() == q) break;
  }
  std::reverse(chain.begin(), chain.end());
  int depth = 0;
  for (auto& q : chain) {
    std::string label = q == q.root_path() ? q.string() : q.filename().string();
    entries.push_back({label, q.string(), depth++, true});
  }

  std::error_code ec;
  // No skip_permission_denied: a folder that cannot be listed is an error, not an empty list.
  fs::directory_iterator it(p, ec);
  if (ec) params::ThrowIoError(ec.value(), dir);
  std::vector<std::string> subfolders;
  for (; it != fs::directory_iterator(); it.increment(ec)) {
    if (ec) params::ThrowIoError(ec.value(), dir);
    std::error_code typeError;
    // A link to a folder counts as a folder; an entry whose type cannot be read is left out.
    if (it->is_directory(typeError)) subfolders.push_back(it->path().filename().string());
  }
  std::sort(subfolders.begin(), subfolders.end());
  // For "/home/user" the chain takes depths 0 to 2, so its subfolders all get depth 3.
  for (auto& name : subfolders) entries.push_back({name, (p / name).string(), depth, false});

  // Members change only after the listing is built, so an error thrown above leaves the old folder
  // and entries intact.
  directory_ = dir;
  entries_ = std::move(entries);
  highlighted_ = -1;
  for (std::size_t i = 0; i < entries_.size(); ++i)
    if (entries_[i].path == directory_) highlighted_ = static_cast<int>(i);
  notify(Property::Directory);
  if (onChange) onChange();
}

void DirectoryList::userHighlight(int index) {
  if (index < 0 || index >= static_cast<int>(entries_.size()) || index == highlighted_) return;
  highlighted_ = index;
  notify(Property::Highlight);
}

void DirectoryList::userOpen(int index) {
  if (index < 0 || index >= static_cast<int>(entries_.size())) return;
  // Copied because setDirectory replaces entries_, which holds the original path.
  std::string target = entries_[index].path;
  userAction([this, target] { setDirectory(target); });
}

}  // namespace forms

/*
 * Turns one folder path into the whole list of entries, and moves the highlight over it.
 * setDirectory gathers the new entries in locals and stores them only at the end, so a listing
 * that throws leaves the old folder and entries in place. userOpen comes back to setDirectory
 * through the event boundary, while userHighlight changes neither the folder nor the entries.
 */
#include "forms/directory_list.h"

#include <algorithm>
#include <filesystem>

#include "params/env.h"

namespace forms {
namespace fs = std::filesystem;
namespace {

// Paths are UTF-8 bytes with '/' between folders wherever the editor runs.
fs::path PathOf(const std::string& bytes) { return fs::path(std::u8string(bytes.begin(), bytes.end())); }
std::string BytesOf(const fs::path& path) {
  const std::u8string s = path.generic_u8string();
  return std::string(s.begin(), s.end());
}
char ToUpperAscii(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

}  // namespace

std::string NormalDirectoryPath(const std::string& path) { return params::FullPath(path); }

void DirectoryList::setDirectory(const std::string& path) {
  std::string dir = NormalDirectoryPath(path);
  // The same folder is not listed again, so subfolders made since then do not appear.
  if (dir == directory_ && !entries_.empty()) return;

  std::vector<Entry> entries;
  fs::path p = PathOf(dir);
  std::vector<fs::path> chain;
  // Climbs from the folder to its root: "/a/b" gives "/a/b", "/a", "/", reversed below so that
  // depths run 0, 1, 2 and the subfolders get 3.
  for (fs::path q = p;; q = q.parent_path()) {
    chain.push_back(q);
    if (q == q.root_path() || q.parent_path() == q) break;
  }
  std::reverse(chain.begin(), chain.end());
  int depth = 0;
  for (auto& q : chain) {
    std::string label = BytesOf(q == q.root_path() ? q : q.filename());
    entries.push_back({label, BytesOf(q), depth++, true});
  }

  // A folder that cannot be listed is an error, not an empty list.
  std::vector<std::string> subfolders;
  for (const params::FolderEntry& entry : params::CurrentEnv().listFolder(dir))
    if (entry.folder) subfolders.push_back(entry.name);
  std::sort(subfolders.begin(), subfolders.end());
  for (auto& name : subfolders) entries.push_back({name, BytesOf(p / PathOf(name)), depth, false});

  // The other drives, before or after the current one as they come (a drive letter in either case).
  const auto letter = [](const std::string& r) { return r.empty() ? '\0' : ToUpperAscii(r[0]); };
  const std::string& root = entries.front().path;
  std::vector<Entry> before;
  for (const std::string& drive : params::CurrentEnv().driveRoots()) {
    if (letter(drive) == letter(root) && drive.substr(1) == root.substr(1)) continue;
    Entry e{drive, drive, 0, false};
    if (letter(drive) < letter(root))
      before.push_back(std::move(e));
    else
      entries.push_back(std::move(e));
  }
  entries.insert(entries.begin(), before.begin(), before.end());

  directory_ = dir;
  entries_ = std::move(entries);
  highlighted_ = -1;
  // Searched only now, since drives inserted at the front shift the indexes.
  for (std::size_t i = 0; i < entries_.size(); ++i)
    if (entries_[i].path == directory_) highlighted_ = static_cast<int>(i);
  // The new state is complete here, so the view and the handler may read it.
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
  // A copy, because setDirectory replaces the entries this path comes from.
  std::string target = entries_[index].path;
  userAction([this, target] { setDirectory(target); });
}

}  // namespace forms

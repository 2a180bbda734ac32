#pragma once
// A list of folders: one entry for each folder from the root down to the current one, then one
// for each subfolder of the current folder; where the system has drives, the roots of the
// others stand beside the current one's, in their order. Opening an entry (double click or Enter) makes it
// the current folder; setting the folder from code does the same. Either raises onChange
// unless the folder stays the same.
#include <string>
#include <vector>

#include "forms/controls.h"

namespace forms {

class DirectoryList : public Control {
 public:
  struct Entry {
    std::string label;  // the folder's own name ("/" for the root)
    std::string path;   // its full path
    int depth = 0;      // indentation level
    bool open = false;  // on the way from the root to the current folder (the current one included)
  };

  DirectoryList(Control* parent, std::string name) : Control(parent, std::move(name), Kind::DirectoryList) {}

  // Full path without a trailing separator (the root keeps its "/").
  const std::string& directory() const { return directory_; }
  // Goes to the folder (relative paths count from the process's current folder); throws the
  // I/O error when the folder cannot be entered or listed.
  void setDirectory(const std::string& path);
  const std::vector<Entry>& entries() const { return entries_; }
  int highlighted() const { return highlighted_; }
  void userHighlight(int index);
  void userOpen(int index);  // double click, or Enter on the highlighted entry
  Handler onChange;

 private:
  std::string directory_;
  std::vector<Entry> entries_;
  int highlighted_ = -1;
};

// The form in which the list keeps a folder: absolute, normalised, no trailing separator.
std::string NormalDirectoryPath(const std::string& path);

}  // namespace forms

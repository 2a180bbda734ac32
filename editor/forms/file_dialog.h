#pragma once
// A file dialog owned by a window: its settings persist between runs, as the editor expects.
#include <string>
#include <vector>

#include "forms/platform.h"

namespace forms {

class FileDialog {
 public:
  using Mode = FileDialogRequest::Mode;
  FileDialog(Platform& platform, std::string name, Mode mode) : platform_(platform), name_(std::move(name)) {
    request_.mode = mode;
  }

  const std::string& name() const { return name_; }
  const FileDialogRequest& settings() const { return request_; }
  void setTitle(std::string title) { request_.title = std::move(title); }
  // "(*.dat)|*.dat|(*.txt)|*.txt|All|*.*": pairs of shown text and pattern.
  void setFilter(const std::string& filter);
  void setDefaultExtension(std::string ext) { request_.defaultExtension = std::move(ext); }
  void setFileName(std::string name) { request_.fileName = std::move(name); }
  const std::string& fileName() const { return request_.fileName; }
  void setInitialDirectory(std::string dir) { request_.initialDirectory = std::move(dir); }

  // Runs the dialog modally; on OK the chosen full path becomes fileName() and the result is true.
  bool execute();

 private:
  Platform& platform_;
  std::string name_;
  FileDialogRequest request_;
};

}  // namespace forms

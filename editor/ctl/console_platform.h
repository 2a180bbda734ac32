#pragma once
// The editor's platform on a console: every box becomes a line for the command's sink (standard
// error, or the findings of check), file dialogs take the paths the command queued, and no
// window is ever drawn.
#include <deque>
#include <functional>
#include <optional>
#include <string>

#include "forms/platform.h"

namespace ctl {

class ConsolePlatform : public forms::Platform {
 public:
  using Sink = std::function<void(const std::string&)>;
  explicit ConsolePlatform(Sink sink) : sink_(std::move(sink)) {}

  // Answers of the next file dialogs, in order; a dialog with none left is cancelled.
  std::deque<std::string> fileChoices;
  // Called when a window is shown without blocking (the warning window after a read).
  std::function<void(forms::Window&)> onShown;
  std::string cwd = ".";

  int errors() const { return errors_; }
  int informations() const { return informations_; }

  void informationBox(const std::string& title, const std::string& text) override;
  // No command expects a question; it is told and answered No, which keeps everything as it is.
  bool confirmationBox(const std::string& text, forms::DefaultAnswer defaultAnswer) override;
  void errorBox(const std::string& title, const std::string& text) override;
  std::optional<std::string> runFileDialog(const forms::FileDialogRequest& request) override;
  void showModal(forms::Window& window) override;
  void showNonModal(forms::Window& window) override;
  std::string currentDirectory() override { return cwd; }
  // Values on the command line are read as in the files, with "." whatever the region.
  char decimalSeparator() override { return '.'; }

 private:
  Sink sink_;
  int errors_ = 0;
  int informations_ = 0;
};

}  // namespace ctl

#pragma once
// The platform of the editor for people: Qt message boxes and file dialogs, and modal and
// non-modal display of the windows that a WindowView renders.
#include <optional>
#include <string>
#include <vector>

#include "forms/platform.h"
#include "forms/view_registry.h"

class QWidget;

namespace pakmor_qt {

class WindowView;

// Views register themselves so that showing a model window shows its widgets.
class QtPlatform : public forms::Platform, public forms::ViewRegistry<WindowView> {
 public:
  void informationBox(const std::string& title, const std::string& text) override;
  bool confirmationBox(const std::string& text, forms::DefaultAnswer defaultAnswer) override;
  void errorBox(const std::string& title, const std::string& text) override;
  std::optional<std::string> runFileDialog(const forms::FileDialogRequest& request) override;
  void showModal(forms::Window& window) override;
  void showNonModal(forms::Window& window) override;
  std::string currentDirectory() override;
  char decimalSeparator() override;

  // Parent for boxes and dialogs: the modal window in front, else the active or a shown view.
  QWidget* dialogParent() const;
};

// What the dialog shows for one filter and the Qt name filter behind it: the pattern in
// parentheses, with ";" lists as blanks and "*.*" (every file) as "*".
std::string QtNameFilter(const forms::FileFilter& filter);
// "*.dat" -> "dat": the suffix the dialog adds to a name typed without one.
std::string QtDefaultSuffix(const std::string& defaultExtension);

}  // namespace pakmor_qt

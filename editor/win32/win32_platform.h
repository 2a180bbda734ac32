#pragma once
// The kit's platform on Windows: message boxes, the system's file dialogs, modal windows with
// a nested message loop, the current folder and the user's decimal separator. Every box and
// dialog is modal to the whole editor: its other windows take no input while it shows.
#include <windows.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "forms/platform.h"
#include "forms/view_registry.h"

namespace pakmor_win32 {

class WindowView;

// The filter string of the system's file dialogs: shown text, pattern, each ending in a null,
// and one more null at the end.
std::wstring DialogFilter(const std::vector<forms::FileFilter>& filters);
// "*.dat" and ".dat" are both "dat" to the dialogs.
std::wstring DialogDefaultExtension(const std::string& defaultExtension);

class Win32Platform : public forms::Platform, public forms::ViewRegistry<WindowView> {
 public:
  void informationBox(const std::string& title, const std::string& text) override;
  bool confirmationBox(const std::string& text, forms::DefaultAnswer defaultAnswer) override;
  void errorBox(const std::string& title, const std::string& text) override;
  std::optional<std::string> runFileDialog(const forms::FileDialogRequest& request) override;
  void showModal(forms::Window& window) override;
  void showNonModal(forms::Window& window) override;
  std::string currentDirectory() override;
  char decimalSeparator() override;

  // Runs the message loop until `done` holds or the program ends (true then): the one loop
  // of the program and of each modal window.
  bool runLoop(const std::function<bool()>& done);
  // The window a box or dialog belongs to: the modal one in front, else the active one.
  HWND dialogParent() const;

  // Disables every shown window of the editor but `except` while it lives.
  class ModalScope {
   public:
    ModalScope(Win32Platform& platform, HWND except);
    ~ModalScope();
    ModalScope(const ModalScope&) = delete;
    ModalScope& operator=(const ModalScope&) = delete;

   private:
    std::vector<HWND> disabled_;
  };

 private:
  int box(const std::string& title, const std::string& text, UINT style);
  std::vector<HWND> modal_;  // the modal windows in front, innermost last
  friend class WindowView;
};

}  // namespace pakmor_win32

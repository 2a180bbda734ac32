#pragma once
// The platform of the editor in a browser page: boxes and file dialogs drawn by the page script,
// which the C++ waits for (the stack is suspended until the page answers), and the modal run of
// a window as a nested pull of the page's events until the window is hidden.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "forms/platform.h"
#include "forms/view_registry.h"

namespace pakmor_web {

class WebView;

class WebPlatform : public forms::Platform, public forms::ViewRegistry<WebView> {
 public:
  void informationBox(const std::string& title, const std::string& text) override;
  bool confirmationBox(const std::string& text, forms::DefaultAnswer defaultAnswer) override;
  void errorBox(const std::string& title, const std::string& text) override;
  std::optional<std::string> runFileDialog(const forms::FileDialogRequest& request) override;
  void showModal(forms::Window& window) override;
  void showNonModal(forms::Window& window) override;
  std::string currentDirectory() override;
  char decimalSeparator() override;

  // Handles one event of the page; a modal run calls it until its window is hidden.
  std::function<void()> handleNextEvent;
  // How deep modal runs are nested; the page's start-over waits for 0.
  int modalDepth() const { return modalDepth_; }

  // The page names a window by its name.
  WebView* viewFor(const std::string& windowName) const;

 private:
  int modalDepth_ = 0;
};

// The request as the page's dialog reads it.
std::string FileDialogRequestJson(const forms::FileDialogRequest& request);

}  // namespace pakmor_web

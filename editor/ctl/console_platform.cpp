/*
 * Answers the editor's dialogs without waiting for anyone: texts go to the sink, file dialogs use
 * up queued paths, and a modal window is closed at once so that its caller goes on.
 */
#include "ctl/console_platform.h"

#include "forms/window.h"

namespace ctl {

void ConsolePlatform::informationBox(const std::string&, const std::string& text) {
  ++informations_;
  sink_(text);
}

bool ConsolePlatform::confirmationBox(const std::string& text, forms::DefaultAnswer) {
  // Question and answer share one line, and neither counter moves.
  sink_(text + " No");
  return false;
}

void ConsolePlatform::errorBox(const std::string&, const std::string& text) {
  ++errors_;
  sink_(text);
}

std::optional<std::string> ConsolePlatform::runFileDialog(const forms::FileDialogRequest&) {
  if (fileChoices.empty()) return std::nullopt;
  std::string path = std::move(fileChoices.front());
  fileChoices.pop_front();
  return path;
}

void ConsolePlatform::showModal(forms::Window& window) { window.close(); }

void ConsolePlatform::showNonModal(forms::Window& window) {
  if (onShown) onShown(window);
}

}  // namespace ctl

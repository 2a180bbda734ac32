/*
 * Turns exceptions that leave a handler into error boxes: dispatch guards a person's action,
 * LastGuard a front end's own handlers, with standard error as its fallback.
 */
#include "forms/application.h"

#include <cstdio>
#include <exception>

namespace forms {

std::string ErrorBoxText(const std::string& message) {
  // Letters and digits sort above "." and get a full stop; "!" and ")" do not. The cast keeps
  // bytes from 0x80 up from comparing as negative.
  if (!message.empty() && static_cast<unsigned char>(message.back()) > static_cast<unsigned char>('.'))
    return message + ".";
  return message;
}

void Application::showError(const std::string& message) { platform_.errorBox(title_, ErrorBoxText(message)); }

void Application::dispatch(const std::function<void()>& action) {
  try {
    action();
  } catch (const std::exception& e) {
    showError(e.what());
  } catch (...) {
    showError("Unknown error");
  }
}

void LastGuard(Application* app, const std::function<void()>& action) noexcept {
  try {
    action();
  } catch (const std::exception& e) {
    try {
      if (app)
        app->showError(e.what());
      else
        std::fprintf(stderr, "pakmor: %s\n", e.what());
    } catch (...) {
      std::fprintf(stderr, "pakmor: %s\n", e.what());
    }
  } catch (...) {
    std::fprintf(stderr, "pakmor: unknown error in the user interface\n");
  }
}

}  // namespace forms

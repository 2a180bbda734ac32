/*
 * Turns exceptions that escape a dispatched action into error boxes, so they go no further.
 */
#include "forms/application.h"

#include <exception>

namespace forms {

std::string ErrorBoxText(const std::string& message) {
  // Compared as unsigned, a UTF-8 byte above 127 also ranks after '.', so "é" gains a period while
  // "!" stays bare.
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

}  // namespace forms

#pragma once
#include <functional>
#include <string>

#include "forms/platform.h"

namespace forms {

// The application object: its title, its platform, and the event boundary where an error that
// leaves a handler is caught and shown in the error box.
class Application {
 public:
  explicit Application(Platform& platform) : platform_(platform) {}
  Platform& platform() { return platform_; }
  const std::string& title() const { return title_; }
  void setTitle(std::string title) { title_ = std::move(title); }

  // Runs a person's action; an exception that leaves it is shown in the error box.
  void dispatch(const std::function<void()>& action);
  void showError(const std::string& message);
  void informationBox(const std::string& text) { platform_.informationBox(title_, text); }
  bool confirmationBox(const std::string& text, DefaultAnswer defaultAnswer = DefaultAnswer::Yes) {
    return platform_.confirmationBox(text, defaultAnswer);
  }

 private:
  Platform& platform_;
  std::string title_;
};

}  // namespace forms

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

// The last guard of a front end's handlers, where nothing may unwind into the toolkit or the
// system: the user* calls already catch at the event boundary, so an error arriving here is a
// fault of the front end itself. It is shown in app's error box (on standard error without an
// application, or when the box itself fails).
void LastGuard(Application* app, const std::function<void()>& action) noexcept;

}  // namespace forms

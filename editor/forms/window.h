#pragma once
#include <exception>
#include <functional>
#include <string>
#include <vector>

#include "forms/control.h"
#include "forms/controls.h"

namespace forms {

class Application;

// While it lives, an error that leaves its scope marks the control as the one to take the person
// to after the error box (Window::focusAfterEvent). It catches nothing.
class FocusOnError {
 public:
  explicit FocusOnError(Control& control) : control_(control), errors_(std::uncaught_exceptions()) {}
  ~FocusOnError();
  FocusOnError(const FocusOnError&) = delete;
  FocusOnError& operator=(const FocusOnError&) = delete;

 private:
  Control& control_;
  int errors_;
};

class Window : public CaptionedControl {
 public:
  Window(Application* app, std::string name);
  Application* application() const { return app_; }

  // Outer size in bounds(), as laid out on a desktop whose sizeable frame has borders of 4 and
  // a caption of 19 pixels; with a fixed screen place the left and top are the screen place of
  // that frame, otherwise the platform chooses where the window opens.
  bool fixedScreenPosition() const { return fixedScreenPosition_; }
  // The inside of that frame, where the controls are: what a front end sizes, leaving the frame
  // to its own desktop. Its left and top are those of bounds().
  static constexpr int kFrameWidth = 2 * 4;
  static constexpr int kFrameHeight = 2 * 4 + 19;
  Rect clientBounds() const;
  void setFixedScreenPosition(bool on) { fixedScreenPosition_ = on; }

  // Keys that press a button of this window exactly as a click on it does (so nothing while
  // the button is disabled or hidden). Keys are named as "Ctrl+S", "Ctrl+Shift+S": modifiers
  // in the order Ctrl, Shift, Alt, then the key.
  struct Shortcut {
    std::string keys;
    Button* button = nullptr;
  };
  void addShortcut(std::string keys, Button& button);
  const std::vector<Shortcut>& shortcuts() const { return shortcuts_; }
  // A person presses these keys in this window; false when no shortcut has them.
  bool userShortcut(const std::string& keys);

  bool shown() const { return shown_; }
  bool modal() const { return modal_; }

  Handler onShow;
  // Asked when a person closes the window with its close box; false keeps it open.
  std::function<bool()> onCloseQuery;

  // Runs onShow, then shows the window without blocking; an error of onShow is shown in the
  // error box and the window is still shown (the start of the program).
  void showFirst();
  // Shows the window without blocking (or brings it to the front), running onShow when it was hidden.
  void show();
  // Runs onShow and then shows the window modally: returns once it is closed.
  void showModal();
  void close();      // hides the window; a modal show returns
  void userClose();  // the close box: asks onCloseQuery, then closes

  // The control whose value the running event found wrong, to take the person to once the event
  // has ended (after its boxes); the first one marked in an event counts.
  void focusAfterEvent(Control& control);
  // Called when a person's action (or the show at start) has ended: takes the person to the
  // control marked, if any.
  void endOfEvent();

  // Called by controls on this window when a property changes; the view listens here.
  void propertyChanged(Control& control, Property property);
  std::function<void(Control&, Property)> onPropertyChanged;
  // The view listens here for the window being shown or hidden.
  std::function<void(Window&)> onShownChanged;

 private:
  void setShown(bool on);
  Application* app_;
  std::vector<Shortcut> shortcuts_;
  Control* focusAfterEvent_ = nullptr;
  bool fixedScreenPosition_ = false;
  bool shown_ = false;
  bool modal_ = false;
};

}  // namespace forms

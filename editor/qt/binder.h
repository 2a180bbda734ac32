#pragma once
// One binder per control of a window: it makes the control's widget, mirrors each property
// change of the model into it (the view blocks the widget's signals meanwhile), and forwards
// the widget's user signals, and only those, to the kit's user* calls. Properties that concern
// the window as a whole (the tab order, hints shown through a parent) stay with the view.
#include <QRect>
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

#include "forms/control.h"

namespace pakmor_qt {

class WindowView;

class Binder {
 public:
  Binder(forms::Control& control, WindowView& view) : control_(control), view_(view) {}
  virtual ~Binder() = default;
  Binder(const Binder&) = delete;
  Binder& operator=(const Binder&) = delete;

  // Makes the widget as a child of the parent control's widget (the kit window: the view).
  virtual QWidget* create(QWidget* parent) = 0;
  virtual void mirror(forms::Property property) = 0;  // model -> widget, signals blocked
  virtual void forward() = 0;                         // widget's user signals -> user* calls
  // Called once the control's children have their widgets (a page joins its page control).
  virtual void placeInParent() {}
  // The widgets the Tab key stops at for this control, in order.
  virtual std::vector<QWidget*> focusStops() const { return {widget_}; }

  forms::Control& control() const { return control_; }
  QWidget* widget() const { return widget_; }

 protected:
  // What every kind mirrors alike: enabled, visible, hint, font and colour, place.
  void mirrorCommon(forms::Property property);
  void mirrorFont();
  QRect place() const;
  // Runs a person's action and then puts the widget back in line with the model, which may
  // have refused or changed what the person did. Nothing that is thrown gets back into Qt.
  template <class F>
  void userAction(F&& action) {
    guarded([&] {
      action();
      resync();
    });
  }
  void guarded(const std::function<void()>& action);
  // Puts the widget back in line with the property a person edits.
  void resync();

  forms::Control& control_;
  WindowView& view_;
  QWidget* widget_ = nullptr;  // set by create()
};

std::unique_ptr<Binder> MakeBinder(forms::Control& control, WindowView& view);

}  // namespace pakmor_qt

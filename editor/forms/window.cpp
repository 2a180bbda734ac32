/*
 * Keeps a window's shown and modal state, and the control to focus once an event has ended. The
 * ways of showing run onShow before the window appears, and setShown tells the view only of real
 * changes. A failing event marks its control through FocusOnError, and endOfEvent later moves the
 * focus there.
 */
#include "forms/window.h"

#include <utility>

#include "forms/application.h"

namespace forms {

Window::Window(Application* app, std::string name)
    : CaptionedControl(nullptr, std::move(name), Kind::Window), app_(app) {}

Rect Window::clientBounds() const {
  const Rect& r = bounds();
  return {r.left, r.top, r.width - kFrameWidth, r.height - kFrameHeight};
}

void Window::addShortcut(std::string keys, Button& button) { shortcuts_.push_back({std::move(keys), &button}); }

bool Window::userShortcut(const std::string& keys) {
  for (const Shortcut& s : shortcuts_) {
    if (s.keys != keys) continue;
    s.button->userClick();
    return true;
  }
  return false;
}

FocusOnError::~FocusOnError() {
  // Compared with the count at construction: a guard made while one error unwinds fires only at
  // two.
  if (std::uncaught_exceptions() > errors_)
    if (Window* w = control_.window()) w->focusAfterEvent(control_);
}

void Window::focusAfterEvent(Control& control) {
  if (!focusAfterEvent_) focusAfterEvent_ = &control;
}

void Window::endOfEvent() {
  // Cleared before focusing, so the mark serves one event only.
  Control* target = std::exchange(focusAfterEvent_, nullptr);
  if (target) target->focus();
}

void Window::propertyChanged(Control& control, Property property) {
  if (onPropertyChanged) onPropertyChanged(control, property);
}

void Window::setShown(bool on) {
  if (shown_ == on) return;
  shown_ = on;
  if (!on) modal_ = false;
  if (onShownChanged) onShownChanged(*this);
}

void Window::showFirst() {
  if (app_)
    app_->dispatch([this] {
      if (onShow) onShow();
    });
  else if (onShow)
    onShow();
  setShown(true);
  if (app_) app_->platform().showNonModal(*this);
  endOfEvent();
}

void Window::show() {
  bool wasShown = shown_;
  if (!wasShown && onShow) onShow();
  setShown(true);
  if (app_) app_->platform().showNonModal(*this);
}

void Window::showModal() {
  if (onShow) onShow();
  // Set before setShown, so that its listener already sees a modal window.
  modal_ = true;
  setShown(true);
  if (app_) app_->platform().showModal(*this);
  // Does nothing when close() has already hidden the window.
  setShown(false);
}

void Window::close() { setShown(false); }

void Window::userClose() {
  userAction([this] {
    if (onCloseQuery && !onCloseQuery()) return;
    close();
  });
}

}  // namespace forms

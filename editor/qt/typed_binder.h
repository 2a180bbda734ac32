#pragma once
// What the binders of every family share: the binder that knows its model and widget types,
// scaling, fitting a caption, and the maker of each family (binder.cpp picks among them).
#include <QRect>
#include <QWidget>

#include <memory>
#include <utility>

#include "forms/control.h"
#include "qt/binder.h"
#include "qt/qt_text.h"

namespace pakmor_qt {

// A binder that knows its kind, its model and widget types. By default it makes a plain widget of its
// type, and forwards nothing (the kinds a person cannot change).
template <forms::Kind K, class Model, class Widget>
class TypedBinder : public Binder {
 public:
  static constexpr forms::Kind kKind = K;
  TypedBinder(forms::Control& control, WindowView& view) : Binder(control, view) {}
  QWidget* create(QWidget* parent) override { return make(parent); }
  void forward() override {}

 protected:
  Model& model() const { return static_cast<Model&>(control_); }
  Widget* w() const { return static_cast<Widget*>(widget_); }
  template <class W = Widget, class... Args>
  W* make(Args&&... args) {
    auto* made = new W(std::forward<Args>(args)...);
    widget_ = made;
    return made;
  }
};

// A binder whose caption is fitted to its room (check boxes, labels): a new caption, font or
// place fits it again.
template <forms::Kind K, class Model, class Widget>
class CaptionBinder : public TypedBinder<K, Model, Widget> {
 public:
  using TypedBinder<K, Model, Widget>::TypedBinder;

 protected:
  // The caption's properties; false for any other.
  bool mirrorCaption(forms::Property p) {
    switch (p) {
      case forms::Property::Caption: this->w()->setText(ToQString(this->model().caption())); break;
      case forms::Property::Font: this->mirrorFont(); break;
      case forms::Property::Bounds: break;
      default: return false;
    }
    fit();
    return true;
  }
  virtual void fit() = 0;
};

// The binder among these whose kind is the control's; null when none is.
template <class... Binders>
std::unique_ptr<Binder> MakeOneOf(forms::Control& control, WindowView& view) {
  std::unique_ptr<Binder> made;
  ((control.kind() == Binders::kKind ? void(made = std::make_unique<Binders>(control, view)) : void()), ...);
  return made;
}

int Scaled(const WindowView& view, int pixels);

// The places were laid out for a narrower font. A caption is never cut off: its control grows
// to the right as far as the next control on its rows (or its parent's edge) allows, and only
// beyond that is its font set a little narrower.
void FitCaption(QWidget& w, const forms::Control& control, const WindowView& view, const QRect& r, bool toText);

// The families: what a person presses or ticks (buttons, check boxes, radio groups), where a
// person types (edit boxes, combo boxes, memos), what frames and names the others (windows,
// pages, group boxes, labels, status bars), and the folder list.
std::unique_ptr<Binder> MakeButtonBinder(forms::Control& control, WindowView& view);
std::unique_ptr<Binder> MakeTextBinder(forms::Control& control, WindowView& view);
std::unique_ptr<Binder> MakeFrameBinder(forms::Control& control, WindowView& view);
std::unique_ptr<Binder> MakeDirectoryListBinder(forms::Control& control, WindowView& view);

}  // namespace pakmor_qt

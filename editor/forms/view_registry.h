#pragma once
// The views a front end has made of the kit's windows, kept by its platform: showing a window
// shows the view that renders it. Each front end's view registers itself while it lives.
#include <stdexcept>
#include <string>
#include <vector>

#include "forms/window.h"

namespace forms {

template <class View>
class ViewRegistry {
 public:
  void registerView(View& view) { views_.push_back(&view); }
  void unregisterView(View& view) { std::erase(views_, &view); }
  View* viewFor(const Window& window) const {
    for (View* v : views_)
      if (&v->model() == &window) return v;
    return nullptr;
  }
  // The view of a window that must have one: a window shown modally without one is a fault.
  View& viewOf(const Window& window) const {
    if (View* v = viewFor(window)) return *v;
    throw std::logic_error("no view for window " + window.name());
  }
  const std::vector<View*>& views() const { return views_; }

 protected:
  std::vector<View*> views_;
};

}  // namespace forms

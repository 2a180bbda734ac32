/*
 * Keeps the state of a tree of controls and reports changes to the window at its root. A setter
 * stores the new value and then calls notify, which hands the property to the window; in a tree
 * without a window the change is silent. A person's actions come in through userAction, which asks
 * canAct, runs the action inside the application's dispatch where there is one, and then ends the
 * event on the window.
 */
#include "forms/control.h"

#include <cmath>

#include "forms/application.h"
#include "forms/window.h"

namespace forms {

// Scales the edges, not the width, so that neighbours which touch still touch. At 1.5, left 1 and
// width 1 give edges 2 and 3, so width 1; rounding the width alone would give 2 and overlap the
// next box.
Rect ScaledRect(const Rect& r, double scale) {
  auto s = [scale](int v) { return static_cast<int>(std::lround(v * scale)); };
  const int left = s(r.left), top = s(r.top);
  return {left, top, s(r.left + r.width) - left, s(r.top + r.height) - top};
}

const char* KindName(Kind kind) {
  switch (kind) {
    case Kind::Window: return "window";
    case Kind::Button: return "button";
    case Kind::Edit: return "edit";
    case Kind::CheckBox: return "checkbox";
    case Kind::ComboBox: return "combobox";
    case Kind::RadioGroup: return "radiogroup";
    case Kind::Label: return "label";
    case Kind::Memo: return "memo";
    case Kind::PageControl: return "pagecontrol";
    case Kind::TabSheet: return "tabsheet";
    case Kind::GroupBox: return "groupbox";
    case Kind::StatusBar: return "statusbar";
    case Kind::DirectoryList: return "directorylist";
  }
  return "unknown";
}

bool HasCaption(Kind kind) {
  switch (kind) {
    case Kind::Window:
    case Kind::Button:
    case Kind::CheckBox:
    case Kind::Label:
    case Kind::GroupBox:
    case Kind::RadioGroup:
    case Kind::TabSheet: return true;
    default: return false;
  }
}

std::optional<Property> UserEditedProperty(Kind kind) {
  switch (kind) {
    case Kind::Edit:
    case Kind::Memo: return Property::Text;
    case Kind::CheckBox: return Property::Checked;
    case Kind::ComboBox:
    case Kind::RadioGroup: return Property::ItemIndex;
    case Kind::PageControl: return Property::ActivePage;
    case Kind::DirectoryList: return Property::Highlight;
    default: return std::nullopt;
  }
}

Control::Control(Control* parent, std::string name, Kind kind)
    : parent_(parent), root_(parent ? parent->root_ : this), name_(std::move(name)), kind_(kind) {
  // The font is copied once, at construction; a later setFont on the parent does not reach
  // children that already exist.
  if (parent_) font_ = parent_->font_;
}

Control::~Control() = default;

Window* Control::window() { return root_->kind_ == Kind::Window ? static_cast<Window*>(root_) : nullptr; }

// Searches depth first from this control itself, so with duplicate names the first one met wins.
Control* Control::find(const std::string& name) {
  if (name_ == name) return this;
  for (auto& child : children_)
    if (Control* hit = child->find(name)) return hit;
  return nullptr;
}

void Control::notify(Property p) {
  if (Window* w = window()) w->propertyChanged(*this, p);
}

void Control::userAction(const std::function<void()>& action) {
  if (!canAct()) return;
  Window* w = window();
  if (w && w->application())
    w->application()->dispatch(action);
  else
    action();
  // Also runs after an action whose error dispatch has caught and shown.
  if (w) w->endOfEvent();
}

void Control::focus() {
  // Opens each tab page around the control, from the innermost outwards, before the focus is
  // reported, so that the control is not left on a hidden page.
  for (Control* c = this; c->parent_; c = c->parent_) {
    if (c->kind_ != Kind::TabSheet || c->parent_->kind_ != Kind::PageControl) continue;
    auto& pages = static_cast<PageControl&>(*c->parent_);
    const std::vector<TabSheet*> sheets = pages.pages();
    for (std::size_t i = 0; i < sheets.size(); ++i)
      if (sheets[i] == c) pages.setActivePage(static_cast<int>(i));
  }
  notify(Property::Focus);
}

void Control::setEnabled(bool on) {
  // Setting the value already held reports nothing, which keeps a view that writes back what it
  // was told from starting a loop. The other setters here do the same.
  if (enabled_ == on) return;
  enabled_ = on;
  notify(Property::Enabled);
}

void Control::setVisible(bool on) {
  if (visible_ == on) return;
  visible_ = on;
  notify(Property::Visible);
}

void Control::setHint(std::string text) {
  if (hint_ == text) return;
  hint_ = std::move(text);
  notify(Property::Hint);
}

void Control::setShowHint(std::optional<bool> on) {
  if (showHint_ == on) return;
  showHint_ = on;
  notify(Property::ShowHint);
}

bool Control::effectiveShowHint() const {
  // The nearest control with a setting of its own decides; with none up to the root, hints are
  // off.
  for (const Control* c = this; c; c = c->parent_)
    if (c->showHint_) return *c->showHint_;
  return false;
}

std::string Control::shownHint() const { return effectiveShowHint() ? hint_ : std::string(); }

void Control::setFont(Font font) {
  if (font_ == font) return;
  font_ = font;
  notify(Property::Font);
}

void Control::setBounds(Rect r) {
  if (bounds_ == r) return;
  bounds_ = r;
  notify(Property::Bounds);
}

void Control::setTabOrder(int order) {
  if (tabOrder_ == order) return;
  tabOrder_ = order;
  notify(Property::TabOrder);
}

bool Control::canAct() const {
  for (const Control* c = this; c; c = c->parent_) {
    if (!c->enabled_) return false;
    // A hidden parent blocks its children as a disabled one does, but a window's own visibility is
    // not counted.
    if (!c->visible_ && c->kind_ != Kind::Window) return false;
  }
  return true;
}

void CaptionedControl::setCaption(std::string text) {
  if (caption_ == text) return;
  caption_ = std::move(text);
  notify(Property::Caption);
}

}  // namespace forms

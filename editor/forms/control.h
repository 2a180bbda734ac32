#pragma once
// Base of every control of the window kit: the properties the editor's windows use, and the hook
// through which a view (the Qt front end) mirrors each change. Events follow the editor's rules:
// code that sets a property raises an event only where the concrete control says so.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace forms {

// clang-format off
enum class Kind {
  Window, Button, Edit, CheckBox, ComboBox, RadioGroup, Label, Memo,
  PageControl, TabSheet, GroupBox, StatusBar, DirectoryList
};

// The kind's name in lower case ("checkbox", "tabsheet"), as front ends and dumps write it.
const char* KindName(Kind kind);
// Kinds whose controls are CaptionedControl.
bool HasCaption(Kind kind);

// What changed, so that a view updates only that.
enum class Property {
  Caption, Text, Enabled, Visible, ReadOnly, Checked, ItemIndex, Items,
  Hint, ShowHint, Font, Bounds, TabOrder, ActivePage, Directory, Highlight,
  Focus  // no state: a request that the view put the keyboard focus in the control
};
// clang-format on

struct Rect {
  int left = 0, top = 0, width = 0, height = 0;
  friend bool operator==(const Rect&, const Rect&) = default;
};

// A rectangle of the layout (laid out at 96 dots per inch) in pixels at a scale: each edge is
// rounded on its own, so that neighbours that touch in the layout still touch.
Rect ScaledRect(const Rect& r, double scale);

// The property a person changes by using a control of this kind (typing, clicking, choosing),
// which a view puts back in line with the model after the action: a handler may have refused
// or changed it. None for kinds a person cannot change.
std::optional<Property> UserEditedProperty(Kind kind);

enum class Color { WindowText, Black, Maroon };

struct Font {
  int pointSize = 8;
  bool bold = false;
  bool italic = false;
  Color color = Color::WindowText;
  friend bool operator==(const Font&, const Font&) = default;
};

class Window;

class Control {
 public:
  Control(Control* parent, std::string name, Kind kind);
  virtual ~Control();
  Control(const Control&) = delete;
  Control& operator=(const Control&) = delete;

  const std::string& name() const { return name_; }
  Kind kind() const { return kind_; }
  Control* parent() const { return parent_; }
  const std::vector<std::unique_ptr<Control>>& children() const { return children_; }
  Window* window();                        // the window this control sits on (itself for a window)
  Control* find(const std::string& name);  // this control or a descendant by name

  // Creates a child control owned by this one.
  template <class T, class... Args>
  T& add(std::string name, Args&&... args) {
    auto child = std::make_unique<T>(this, std::move(name), std::forward<Args>(args)...);
    T& ref = *child;
    children_.push_back(std::move(child));
    return ref;
  }

  bool enabled() const { return enabled_; }
  void setEnabled(bool on);
  bool visible() const { return visible_; }
  void setVisible(bool on);
  const std::string& hint() const { return hint_; }
  void setHint(std::string text);
  // nullopt takes the parent's setting (the window's is off unless set).
  std::optional<bool> showHint() const { return showHint_; }
  void setShowHint(std::optional<bool> on);
  bool effectiveShowHint() const;
  // The hint a view shows when the mouse rests on the control; empty for none.
  std::string shownHint() const;
  const Font& font() const { return font_; }
  void setFont(Font font);
  const Rect& bounds() const { return bounds_; }
  void setBounds(Rect r);
  int tabOrder() const { return tabOrder_; }  // -1: not a tab stop
  void setTabOrder(int order);

  // Enabled and visible here and in every parent: what a user can act on.
  bool canAct() const;

  // Takes the person to this control: each page that holds it becomes its page control's
  // active page, and the view puts the keyboard focus in it.
  void focus();

 protected:
  void notify(Property p);
  // The entry of every person's action: nothing when the control cannot act, else the action
  // runs at the event boundary of the window's application (directly without one).
  void userAction(const std::function<void()>& action);

 private:
  Control* parent_;
  Control* root_;  // the top of the parent chain, which never changes: every property set asks for it
  std::string name_;
  Kind kind_;
  std::vector<std::unique_ptr<Control>> children_;
  bool enabled_ = true;
  bool visible_ = true;
  std::string hint_;
  std::optional<bool> showHint_;
  Font font_;
  Rect bounds_;
  int tabOrder_ = -1;
};

// A control that shows a caption of its own (a button, a check box, a label, a frame, a page,
// a window). Setting the caption raises no event.
class CaptionedControl : public Control {
 public:
  using Control::Control;
  const std::string& caption() const { return caption_; }
  void setCaption(std::string text);

 private:
  std::string caption_;
};

}  // namespace forms

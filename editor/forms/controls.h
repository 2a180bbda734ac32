#pragma once
// The standard controls. Code that sets a different text raises an edit box's change event;
// code that changes a check box raises its click event; item indexes, enabled states,
// visibility and captions raise nothing. The user* calls are what a person does; they enter
// through the application's event boundary, where an error that leaves a handler is shown.
#include <functional>
#include <string>
#include <vector>

#include "forms/control.h"

namespace forms {

using Handler = std::function<void()>;

class Button : public CaptionedControl {
 public:
  Button(Control* parent, std::string name) : CaptionedControl(parent, std::move(name), Kind::Button) {}
  Handler onClick;
  void click();      // code's click: runs the handler, errors propagate
  void userClick();  // a person presses the button
 private:
};

class Edit : public Control {
 public:
  Edit(Control* parent, std::string name) : Control(parent, std::move(name), Kind::Edit) {}
  const std::string& text() const { return text_; }
  void setText(std::string text);  // raises onChange only when the text differs
  bool readOnly() const { return readOnly_; }
  void setReadOnly(bool on);
  Handler onChange;
  void userSetText(std::string text);  // a person edits the box to this text
 private:
  std::string text_;
  bool readOnly_ = false;
};

class CheckBox : public CaptionedControl {
 public:
  CheckBox(Control* parent, std::string name) : CaptionedControl(parent, std::move(name), Kind::CheckBox) {}
  bool checked() const { return checked_; }
  void setChecked(bool on);  // raises onClick only when the state changes
  Handler onClick;
  void userClick();  // a person clicks the box (or presses Space): toggles it
 private:
  bool checked_ = false;
};

// A drop-down list whose text field also accepts typing.
class ComboBox : public Control {
 public:
  ComboBox(Control* parent, std::string name) : Control(parent, std::move(name), Kind::ComboBox) {}
  const std::vector<std::string>& items() const { return items_; }
  void setItems(std::vector<std::string> items);
  int itemIndex() const { return itemIndex_; }
  // No event. An index outside the items selects nothing and empties the text field.
  void setItemIndex(int index);
  const std::string& text() const { return text_; }
  // No event. The item whose text equals it exactly becomes selected, else none.
  void setText(std::string text);
  Handler onChange;  // raised by the user only
  void userSelect(int index);
  void userSetText(std::string text);

 private:
  std::vector<std::string> items_;
  int itemIndex_ = -1;
  std::string text_;
};

// A captioned frame of mutually exclusive options.
class RadioGroup : public CaptionedControl {
 public:
  RadioGroup(Control* parent, std::string name) : CaptionedControl(parent, std::move(name), Kind::RadioGroup) {}
  const std::vector<std::string>& items() const { return items_; }
  void setItems(std::vector<std::string> items);
  int itemIndex() const { return itemIndex_; }
  void setItemIndex(int index);  // no event
  Handler onClick;
  void userSelect(int index);  // raises onClick when the selection changes
 private:
  std::vector<std::string> items_;
  int itemIndex_ = -1;
};

class Label : public CaptionedControl {
 public:
  Label(Control* parent, std::string name) : CaptionedControl(parent, std::move(name), Kind::Label) {}
  bool autoSize() const { return autoSize_; }
  void setAutoSize(bool on) { autoSize_ = on; }
  bool wordWrap() const { return wordWrap_; }
  void setWordWrap(bool on) { wordWrap_ = on; }

 private:
  bool autoSize_ = false;
  bool wordWrap_ = false;
};

// Multi-line edit box. Its text keeps its line breaks as CR LF, as the files want them.
class Memo : public Control {
 public:
  Memo(Control* parent, std::string name) : Control(parent, std::move(name), Kind::Memo) {}
  const std::string& text() const { return text_; }
  void setText(std::string text);  // raises onChange only when the text differs
  std::vector<std::string> lines() const;
  // The text as a view shows it: each line break (CR LF, or a lone CR) as one "\n".
  std::string displayText() const;
  // What a view's text stands for in the model: each "\n" a CR LF line break.
  static std::string textFromDisplay(const std::string& shown);
  void clear();
  void addLine(const std::string& line);
  bool verticalScrollBar() const { return verticalScrollBar_; }
  void setVerticalScrollBar(bool on) { verticalScrollBar_ = on; }
  Handler onChange;
  void userSetText(std::string text);

 private:
  std::string text_;
  bool verticalScrollBar_ = false;
};

class TabSheet : public CaptionedControl {
 public:
  TabSheet(Control* parent, std::string name) : CaptionedControl(parent, std::move(name), Kind::TabSheet) {}
};

class PageControl : public Control {
 public:
  PageControl(Control* parent, std::string name) : Control(parent, std::move(name), Kind::PageControl) {}
  TabSheet& addPage(std::string name, std::string caption);
  std::vector<TabSheet*> pages() const;
  int activePage() const { return activePage_; }
  void setActivePage(int index);
  void userSelectPage(int index) { setActivePage(index); }

 private:
  int activePage_ = 0;
};

class GroupBox : public CaptionedControl {
 public:
  GroupBox(Control* parent, std::string name) : CaptionedControl(parent, std::move(name), Kind::GroupBox) {}
};

// A bar with one plain text area along the window's bottom edge.
class StatusBar : public Control {
 public:
  StatusBar(Control* parent, std::string name) : Control(parent, std::move(name), Kind::StatusBar) {}
  const std::string& text() const { return text_; }
  void setText(std::string text);  // no event
 private:
  std::string text_;
};

}  // namespace forms

/*
 * Implements the state changes and events of the standard controls. Setters store through assign,
 * notify the view, and then raise a handler where the control has one for code changes. The user
 * calls mostly wrap the same setters in userAction, so both routes keep the same rules, and add
 * the handler themselves where the setter is silent.
 */
#include "forms/controls.h"

namespace forms {
namespace {

// Returns whether the field changed, which callers use to decide on notifying; value is moved from
// only in that case.
template <class S>
bool assign(S& field, S value) {
  if (field == value) return false;
  field = std::move(value);
  return true;
}

}  // namespace

void Button::click() {
  if (onClick) onClick();
}
void Button::userClick() {
  userAction([this] { click(); });
}

// The equality test also ends recursion: an onChange handler that sets the text already present
// returns here at once.
void Edit::setText(std::string text) {
  if (!assign(text_, std::move(text))) return;
  notify(Property::Text);
  if (onChange) onChange();
}
void Edit::setReadOnly(bool on) {
  if (assign(readOnly_, on)) notify(Property::ReadOnly);
}
void Edit::userSetText(std::string text) {
  if (readOnly_) return;
  userAction([this, &text] { setText(std::move(text)); });
}

void CheckBox::setChecked(bool on) {
  if (!assign(checked_, on)) return;
  notify(Property::Checked);
  if (onClick) onClick();
}
void CheckBox::userClick() {
  userAction([this] { setChecked(!checked_); });
}

// The view gets the new items before the index that refers to them. Reapplying the index refreshes
// the text: index 2 with only two new items becomes -1 with empty text, and typed text that
// matched no item is cleared too.
void ComboBox::setItems(std::vector<std::string> items) {
  items_ = std::move(items);
  notify(Property::Items);
  setItemIndex(itemIndex_);
}
void ComboBox::setItemIndex(int index) {
  bool valid = index >= 0 && index < static_cast<int>(items_.size());
  int newIndex = valid ? index : -1;
  std::string newText = valid ? items_[index] : std::string();
  // Both are compared because the same index can name a different text after setItems, and index
  // -1 can go with typed text.
  if (newIndex == itemIndex_ && newText == text_) return;
  bool textChanged = assign(text_, std::move(newText));
  itemIndex_ = newIndex;
  notify(Property::ItemIndex);
  if (textChanged) notify(Property::Text);
}
// The match is sought before text is moved away; among equal items the first is selected. Both
// fields are updated before either notification, so a view never reads a mismatched pair.
void ComboBox::setText(std::string text) {
  int match = -1;
  for (std::size_t i = 0; i < items_.size(); ++i)
    if (items_[i] == text) {
      match = static_cast<int>(i);
      break;
    }
  bool textChanged = assign(text_, std::move(text));
  bool indexChanged = assign(itemIndex_, match);
  if (indexChanged) notify(Property::ItemIndex);
  if (textChanged) notify(Property::Text);
}
// Choosing the item already selected still raises onChange, unlike RadioGroup, which ignores it.
void ComboBox::userSelect(int index) {
  if (index < 0 || index >= static_cast<int>(items_.size())) return;
  userAction([this, index] {
    setItemIndex(index);
    if (onChange) onChange();
  });
}
void ComboBox::userSetText(std::string text) {
  userAction([this, &text] {
    setText(std::move(text));
    if (onChange) onChange();
  });
}

void RadioGroup::setItems(std::vector<std::string> items) {
  items_ = std::move(items);
  notify(Property::Items);
}
// An index outside the items becomes -1, no selection.
void RadioGroup::setItemIndex(int index) {
  if (index < -1 || index >= static_cast<int>(items_.size())) index = -1;
  if (assign(itemIndex_, index)) notify(Property::ItemIndex);
}
void RadioGroup::userSelect(int index) {
  if (index < 0 || index >= static_cast<int>(items_.size()) || index == itemIndex_) return;
  userAction([this, index] {
    setItemIndex(index);
    if (onClick) onClick();
  });
}

void Memo::setText(std::string text) {
  if (!assign(text_, std::move(text))) return;
  notify(Property::Text);
  if (onChange) onChange();
}
// "a\r\n\r\nb" gives "a", "" and "b", while "a\r\n" gives just "a". Only CR LF splits; a lone CR
// stays inside its line.
std::vector<std::string> Memo::lines() const {
  std::vector<std::string> out;
  if (text_.empty()) return out;
  std::size_t start = 0;
  for (;;) {
    std::size_t end = text_.find("\r\n", start);
    if (end == std::string::npos) {
      out.push_back(text_.substr(start));
      break;
    }
    out.push_back(text_.substr(start, end - start));
    start = end + 2;
    if (start == text_.size()) break;  // a last line break opens no new line
  }
  return out;
}
std::string Memo::displayText() const {
  std::string out;
  out.reserve(text_.size());
  for (std::size_t i = 0; i < text_.size(); ++i) {
    if (text_[i] == '\r') {
      out += '\n';
      // Skips the LF of a CR LF pair, which would otherwise show as a second break.
      if (i + 1 < text_.size() && text_[i + 1] == '\n') ++i;
    } else {
      out += text_[i];
    }
  }
  return out;
}
// Expects bare "\n" breaks, as displayText produces; a CR already present would be doubled.
std::string Memo::textFromDisplay(const std::string& shown) {
  std::string out;
  out.reserve(shown.size() + shown.size() / 16);
  for (char c : shown) {
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}
void Memo::clear() { setText(std::string()); }
// An unfinished last line is closed first: "a" plus "b" becomes "a\r\nb\r\n". The whole text goes
// through setText once, so onChange is raised once.
void Memo::addLine(const std::string& line) {
  std::string t = text_;
  if (!t.empty() && (t.size() < 2 || t.compare(t.size() - 2, 2, "\r\n") != 0)) t += "\r\n";
  t += line;
  t += "\r\n";
  setText(std::move(t));
}
void Memo::userSetText(std::string text) {
  userAction([this, &text] { setText(std::move(text)); });
}

TabSheet& PageControl::addPage(std::string name, std::string caption) {
  TabSheet& page = add<TabSheet>(std::move(name));
  page.setCaption(std::move(caption));
  return page;
}
// Page indexes count tab sheets only, in creation order; other children are passed over.
std::vector<TabSheet*> PageControl::pages() const {
  std::vector<TabSheet*> out;
  for (auto& c : children())
    if (c->kind() == Kind::TabSheet) out.push_back(static_cast<TabSheet*>(c.get()));
  return out;
}
// An index out of range leaves the current page as it is.
void PageControl::setActivePage(int index) {
  if (index < 0 || index >= static_cast<int>(pages().size())) return;
  if (assign(activePage_, index)) notify(Property::ActivePage);
}

void StatusBar::setText(std::string text) {
  if (assign(text_, std::move(text))) notify(Property::Text);
}

}  // namespace forms

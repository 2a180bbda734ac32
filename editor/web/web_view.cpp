/*
 * Mirrors one window of the kit in the page and feeds the person's actions back into it. The
 * constructor creates the page's elements, sends their state and then hooks the model's callbacks,
 * so later changes flow through apply to page::Set. In the other direction the host passes a page
 * event to userAction, which finds the control, calls its user* method through Act and sends the
 * edited property again. The model holds the truth throughout, and the page is overwritten from
 * it. A view must be destroyed before its window, because it keeps references and pointers into
 * it.
 */
#include "web/web_view.h"

#include <algorithm>
#include <cstdio>
#include <exception>

#include "forms/accessible.h"
#include "forms/application.h"
#include "forms/controls.h"
#include "forms/caption_room.h"
#include "forms/directory_list.h"
#include "forms/tab_chain.h"
#include "web/json.h"
#include "web/page_bridge.h"
#include "web/web_platform.h"

namespace pakmor_web {
namespace {

using forms::Kind;
using forms::Property;

// The order is left, top, width, height, as in [2,24,296,174].
std::string RectJson(const forms::Rect& r) {
  return "[" + std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.width) + "," +
         std::to_string(r.height) + "]";
}

const char* ColorName(forms::Color c) {
  switch (c) {
    case forms::Color::Black: return "#000000";
    case forms::Color::Maroon: return "#800000";
    case forms::Color::WindowText: break;
  }
  // An empty string stands for the window text color, which has no fixed value here.
  return "";
}

// The focus order of a window from the kit, as [name, item] pairs: a radio group's items each
// take a place of their own.
std::string TabChainJson(const forms::Window& window) {
  std::string out = "[";
  auto entry = [&out](const forms::Control& c, int item) {
    // The text starts as a lone bracket, so a length above 1 means an entry is already there and
    // needs a comma.
    if (out.size() > 1) out += ',';
    out += "[" + JsonString(c.name()) + "," + std::to_string(item) + "]";
  };
  for (const forms::Control* c : forms::TabChain(window)) {
    if (c->kind() == Kind::RadioGroup) {
      // A group G with three items gives ["G",0], ["G",1], ["G",2]; a group without items takes no
      // place in the chain.
      const auto& items = static_cast<const forms::RadioGroup&>(*c).items();
      for (std::size_t i = 0; i < items.size(); ++i) entry(*c, static_cast<int>(i));
    } else {
      // -1 marks a control that takes its place as a whole, since real items count from 0.
      entry(*c, -1);
    }
  }
  return out + "]";
}

}  // namespace

// Leaves 2 units at the left, right and bottom and 24 at the top: a 300 by 200 page control gives
// {2, 24, 296, 174}. The position is relative to the page control, and a very small one gives zero
// sizes instead of negative ones.
forms::Rect SheetArea(const forms::Rect& pc) { return {2, 24, std::max(0, pc.width - 4), std::max(0, pc.height - 26)}; }

WebView::WebView(forms::Window& model, WebPlatform& platform) : model_(model), platform_(platform) {
  // The elements must exist before any property is sent to them, so the whole tree is built first.
  build(model_, "");
  for (forms::Control* c : order_) applyAll(*c);
  for (const forms::Control* c : order_) nameForReaders(*c);
  // Until this point apply sends no names, so the first pass over the properties does not send
  // them repeatedly; the loop above has just named the controls once.
  named_ = true;
  sendTabChain();
  std::vector<std::string> keys;
  for (const auto& shortcut : model_.shortcuts()) keys.push_back(shortcut.keys);
  send(model_, "shortcuts", JsonStrings(keys));
  // Hooked after the first full pass, which has already sent the current state. Both callbacks
  // capture this, so the destructor has to clear them.
  model_.onPropertyChanged = [this](forms::Control& c, Property p) { apply(c, p); };
  model_.onShownChanged = [this](forms::Window&) { shownChanged(); };
  platform_.registerView(*this);
}

WebView::~WebView() {
  // Unregistering comes first, so viewFor no longer finds the view while it is taken down. The
  // model is still used here, which is why the host drops its views before the program.
  platform_.unregisterView(*this);
  model_.onPropertyChanged = nullptr;
  model_.onShownChanged = nullptr;
  page::RemoveWindow(model_.name());
}

void WebView::send(const forms::Control& control, const char* property, const std::string& json) {
  page::Set(model_.name(), control.name(), property, json);
}

// Creates a parent before its children, so the page can place a child in an element it already
// knows. The window's direct children get an empty parent name, as the window itself does; deeper
// ones get their parent's name. order_ keeps the same sequence, with the window first.
void WebView::build(forms::Control& control, const std::string& parent) {
  page::Create(model_.name(), control.name(), forms::KindName(control.kind()), parent);
  order_.push_back(&control);
  for (auto& child : control.children()) build(*child, control.kind() == Kind::Window ? "" : control.name());
}

// Items go before ItemIndex, so an index arrives after the list it points into. Highlight is not
// listed because Directory sends it, and the tab chain comes from the constructor.
void WebView::applyAll(forms::Control& control) {
  for (Property p : {Property::Caption, Property::Items, Property::Text, Property::ItemIndex, Property::Checked,
                     Property::ReadOnly, Property::Enabled, Property::Visible, Property::Font, Property::Bounds,
                     Property::Hint, Property::ActivePage, Property::Directory})
    apply(control, p);
}

void WebView::nameForReaders(const forms::Control& control) {
  const forms::AccessibleText text = forms::Accessible(control);
  send(control, "accessible",
       "{\"name\":" + JsonString(text.name) + ",\"description\":" + JsonString(text.description) + "}");
}

void WebView::apply(forms::Control& c, Property property) {
  // One change can alter what other controls are called for a screen reader, so their names are
  // sent again as well.
  if (named_ && forms::ChangesNames(property))
    for (const forms::Control* other : forms::NamedAlongside(c)) nameForReaders(*other);
  switch (property) {
    case Property::Caption:
      if (forms::HasCaption(c.kind()))
        send(c, "caption", JsonString(static_cast<forms::CaptionedControl&>(c).caption()));
      // A label also sends its autoSize and wordWrap flags, in that order, so they reach the page
      // along with the caption.
      if (c.kind() == Kind::Label) {
        auto& l = static_cast<forms::Label&>(c);
        send(c, "wrap",
             std::string("[") + (l.autoSize() ? "true" : "false") + "," + (l.wordWrap() ? "true" : "false") + "]");
      }
      break;
    case Property::Text:
      switch (c.kind()) {
        case Kind::Edit: send(c, "text", JsonString(static_cast<forms::Edit&>(c).text())); break;
        // A memo is shown in its display form; Act converts what comes back with textFromDisplay.
        case Kind::Memo: send(c, "text", JsonString(static_cast<forms::Memo&>(c).displayText())); break;
        case Kind::ComboBox: send(c, "text", JsonString(static_cast<forms::ComboBox&>(c).text())); break;
        case Kind::StatusBar: send(c, "text", JsonString(static_cast<forms::StatusBar&>(c).text())); break;
        default: break;
      }
      break;
    case Property::Items:
      if (c.kind() == Kind::ComboBox) send(c, "items", JsonStrings(static_cast<forms::ComboBox&>(c).items()));
      if (c.kind() == Kind::RadioGroup) {
        send(c, "items", JsonStrings(static_cast<forms::RadioGroup&>(c).items()));
        // New items can leave the page with an outdated selection, and they change the number of
        // places in the tab chain, so both are sent again.
        apply(c, Property::ItemIndex);
        sendTabChain();
      }
      break;
    case Property::ItemIndex:
      if (c.kind() == Kind::ComboBox) {
        auto& m = static_cast<forms::ComboBox&>(c);
        send(c, "itemIndex", std::to_string(m.itemIndex()));
        // The choice also determines the text a combo box shows, so the two go out together.
        send(c, "text", JsonString(m.text()));
      }
      if (c.kind() == Kind::RadioGroup)
        send(c, "itemIndex", std::to_string(static_cast<forms::RadioGroup&>(c).itemIndex()));
      break;
    case Property::Checked:
      if (c.kind() == Kind::CheckBox) send(c, "checked", static_cast<forms::CheckBox&>(c).checked() ? "true" : "false");
      break;
    case Property::ReadOnly:
      if (c.kind() == Kind::Edit) send(c, "readOnly", static_cast<forms::Edit&>(c).readOnly() ? "true" : "false");
      break;
    case Property::Enabled:
      if (c.kind() != Kind::Window) send(c, "enabled", c.enabled() ? "true" : "false");
      break;
    case Property::Visible:
      if (c.kind() != Kind::Window) send(c, "visible", c.visible() ? "true" : "false");
      break;
    case Property::Hint:
    // Either property ends in the same pass, which sends the hint as shown, not the stored one.
    case Property::ShowHint: applyHints(c); break;
    case Property::Font: {
      const forms::Font& f = c.font();
      send(c, "font",
           "{\"size\":" + std::to_string(f.pointSize) + ",\"bold\":" + (f.bold ? "true" : "false") +
               ",\"italic\":" + (f.italic ? "true" : "false") + ",\"color\":\"" + ColorName(f.color) + "\"}");
      break;
    }
    case Property::Bounds:
      if (c.kind() == Kind::Window) {
        auto& w = static_cast<forms::Window&>(c);
        // A window sends an object with its outer and client rectangles, whereas other controls
        // send a bare rectangle.
        send(c, "bounds",
             "{\"rect\":" + RectJson(c.bounds()) + ",\"client\":" + RectJson(w.clientBounds()) +
                 ",\"fixed\":" + (w.fixedScreenPosition() ? "true" : "false") + "}");
      } else {
        send(c, "bounds", RectJson(c.bounds()));
        // The room for the caption is worked out from the height, so it is sent again whenever the
        // bounds are.
        if (c.kind() == Kind::Label || c.kind() == Kind::CheckBox)
          send(c, "room", std::to_string(forms::CaptionRoom(c, c.bounds().height, 1.0)));
        if (c.kind() == Kind::PageControl) send(c, "sheetArea", RectJson(SheetArea(c.bounds())));
      }
      break;
    case Property::TabOrder: sendTabChain(); break;
    // A momentary request, not a state: it is left out of applyAll, and no message takes the focus
    // away.
    case Property::Focus: send(c, "focus", "true"); break;
    case Property::ActivePage:
      if (c.kind() == Kind::PageControl)
        send(c, "activePage", std::to_string(static_cast<forms::PageControl&>(c).activePage()));
      break;
    case Property::Directory:
      if (c.kind() == Kind::DirectoryList) {
        auto& m = static_cast<forms::DirectoryList&>(c);
        std::string entries = "[";
        for (std::size_t i = 0; i < m.entries().size(); ++i) {
          const auto& e = m.entries()[i];
          if (i) entries += ',';
          entries += "{\"label\":" + JsonString(e.label) + ",\"path\":" + JsonString(e.path) +
                     ",\"depth\":" + std::to_string(e.depth) + ",\"open\":" + (e.open ? "true" : "false") + "}";
        }
        send(c, "entries", entries + "]");
        // The highlight is an index into the entries, so it must follow a new list.
        apply(c, Property::Highlight);
      }
      break;
    case Property::Highlight:
      if (c.kind() == Kind::DirectoryList)
        send(c, "highlight", std::to_string(static_cast<forms::DirectoryList&>(c).highlighted()));
      break;
  }
}

void WebView::applyHints(forms::Control& control) {
  send(control, "hint", JsonString(control.shownHint()));
  // Goes down the whole subtree, so a change of hints on a parent also reaches the controls inside
  // it.
  for (auto& child : control.children()) applyHints(*child);
}

void WebView::sendTabChain() { send(model_, "tabChain", TabChainJson(model_)); }

// Returns early on showing because the view does not know whether the run is modal; WebPlatform
// sends that flag with its own ShowWindow.
void WebView::shownChanged() {
  // The platform shows a window, modally or not; hiding is the model's alone.
  if (model_.shown()) return;
  page::HideWindow(model_.name());
}

namespace {

// The kit's user* call for the action; each enters at the application's event boundary.
void Act(forms::Control& c, const std::string& action, int number, const std::string& text) {
  // An action that does not fit the control's kind falls through without effect, so a stray event
  // changes nothing.
  switch (c.kind()) {
    case Kind::Button:
      if (action == "click") static_cast<forms::Button&>(c).userClick();
      break;
    case Kind::Edit:
      if (action == "text") static_cast<forms::Edit&>(c).userSetText(text);
      break;
    case Kind::CheckBox:
      if (action == "click") static_cast<forms::CheckBox&>(c).userClick();
      break;
    case Kind::ComboBox: {
      auto& m = static_cast<forms::ComboBox&>(c);
      if (action == "select") m.userSelect(number);
      if (action == "text") m.userSetText(text);
      break;
    }
    case Kind::RadioGroup:
      if (action == "select") static_cast<forms::RadioGroup&>(c).userSelect(number);
      break;
    case Kind::Memo: {
      auto& m = static_cast<forms::Memo&>(c);
      // Converted back before comparing, so that text differing merely in its display form does
      // not count as an edit.
      std::string model = forms::Memo::textFromDisplay(text);
      if (action == "text" && model != m.text()) m.userSetText(std::move(model));
      break;
    }
    case Kind::PageControl:
      if (action == "page") static_cast<forms::PageControl&>(c).userSelectPage(number);
      break;
    case Kind::DirectoryList: {
      auto& m = static_cast<forms::DirectoryList&>(c);
      if (action == "highlight") m.userHighlight(number);
      // A negative number means the highlighted row: with row 3 highlighted, -1 opens row 3 and 5
      // opens row 5.
      if (action == "open") m.userOpen(number < 0 ? m.highlighted() : number);
      break;
    }
    default: break;
  }
}

}  // namespace

void WebView::userAction(const std::string& name, const std::string& action, int number, const std::string& text) {
  try {
    // Closing and shortcuts belong to the window, so they are handled before a control is looked
    // up by name.
    if (action == "close") {
      // A close event that arrives after the window was hidden is dropped.
      if (model_.shown()) model_.userClose();
      return;
    }
    if (action == "shortcut") {
      model_.userShortcut(text);
      return;
    }
    forms::Control* c = model_.find(name);
    if (!c) return;
    // A handler may open a modal window here, and then this call returns after that window's whole
    // run; the view has to outlive it.
    Act(*c, action, number, text);
    // A handler may have refused or changed what the person did: show the model's state again.
    if (auto edited = forms::UserEditedProperty(c->kind())) apply(*c, *edited);
  } catch (const std::exception& e) {
    // The kit's user* calls catch at the event boundary; this is the view's own last guard.
    try {
      // Showing the error needs the application and can itself throw, in which case the message
      // goes to standard error below.
      if (model_.application()) model_.application()->showError(e.what());
    } catch (...) {
      std::fprintf(stderr, "pakmor: %s\n", e.what());
    }
  } catch (...) {
    // Something thrown that is not a std::exception carries no message to show.
    std::fprintf(stderr, "pakmor: unknown error in the page\n");
  }
}

// Describes the window from the model, without asking the page, for the host's reply to a geometry
// query.
std::string WebView::geometryJson() const {
  std::string out = "{\"window\":" + JsonString(model_.name()) + ",\"bounds\":" + RectJson(model_.bounds()) +
                    ",\"client\":" + RectJson(model_.clientBounds()) +
                    ",\"shown\":" + (model_.shown() ? "true" : "false") + ",\"controls\":[";
  bool first = true;
  for (const forms::Control* c : order_) {
    // The window is in order_ too but has its own fields above; skipping it is why a flag, not an
    // index, decides on the comma.
    if (c == &model_) continue;
    if (!first) out += ',';
    first = false;
    // Reported as in build: a direct child of the window has an empty parent name.
    const forms::Control* parent = c->parent();
    out += "{\"name\":" + JsonString(c->name()) + ",\"kind\":\"" + forms::KindName(c->kind()) +
           "\",\"parent\":" + JsonString(parent && parent != &model_ ? parent->name() : "") +
           ",\"bounds\":" + RectJson(c->bounds()) + ",\"visible\":" + (c->visible() ? "true" : "false");
    if (c->kind() == Kind::PageControl) out += ",\"sheetArea\":" + RectJson(SheetArea(c->bounds()));
    if (c->kind() == Kind::Label) {
      auto* l = static_cast<const forms::Label*>(c);
      out += std::string(",\"autoSize\":") + (l->autoSize() ? "true" : "false");
    }
    out += ",\"hint\":" + JsonString(c->shownHint()) + ",\"tabOrder\":" + std::to_string(c->tabOrder()) + "}";
  }
  // Built by the same function as the chain sent to the page, so the two agree for the same model
  // state.
  return out + "],\"tabChain\":" + TabChainJson(model_) + "}";
}

}  // namespace pakmor_web

#include "win32/window_view.h"

#include <commctrl.h>

#include <algorithm>
#include <cmath>
#include <utility>

#include "forms/accessible.h"
#include "forms/application.h"
#include "forms/caption_room.h"
#include "forms/controls.h"
#include "forms/directory_list.h"
#include "forms/tab_chain.h"
#include "win32/accessible_names.h"
#include "win32/win32_platform.h"
#include "win32/win32_text.h"

namespace pakmor_win32 {

using forms::Kind;
using forms::Property;

// A control's native windows: `hwnd` shows it; `panel` holds a frame's or a page control's
// children (with the frame or the tab control at its bottom); `items` are a radio group's
// buttons; `edit` is a combo box's text field.
struct WindowView::Native {
  forms::Control* control = nullptr;
  HWND hwnd = nullptr;
  HWND panel = nullptr;
  HWND edit = nullptr;
  std::vector<HWND> items;
  std::vector<forms::TabSheet*> tabs;  // a page control's shown pages, in tab order
  std::size_t tabTools = 0;            // the tooltip's tools on those tabs
  bool deferred = false;               // a page whose controls are made when it is first shown
  HWND outer() const { return panel ? panel : hwnd; }
  HWND container() const { return panel ? panel : hwnd; }
};

namespace {

constexpr wchar_t kWindowClass[] = L"PakmorWindow";
constexpr wchar_t kPanelClass[] = L"PakmorPanel";

std::wstring TextOf(HWND hwnd) {
  std::wstring text(static_cast<std::size_t>(::GetWindowTextLengthW(hwnd)) + 1, L'\0');
  text.resize(static_cast<std::size_t>(::GetWindowTextW(hwnd, text.data(), static_cast<int>(text.size()))));
  return text;
}

// The native edit keeps CR LF; the model's display form has "\n" for each line break.
std::wstring ToNativeLines(const std::string& display) {
  std::wstring wide = Wide(display), out;
  for (wchar_t c : wide) {
    if (c == L'\n') out += L'\r';
    out += c;
  }
  return out;
}

std::string FromNativeLines(const std::wstring& native) {
  std::wstring out;
  for (std::size_t i = 0; i < native.size(); ++i)
    if (!(native[i] == L'\r' && i + 1 < native.size() && native[i + 1] == L'\n')) out += native[i];
  return Utf8(out);
}

LRESULT CALLBACK ViewProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE) {
    auto* create = reinterpret_cast<CREATESTRUCTW*>(lParam);
    ::SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
  }
  auto* view = reinterpret_cast<WindowView*>(::GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  if (!view) return ::DefWindowProcW(hwnd, message, wParam, lParam);
  LRESULT result = 0;
  view->safely([&] { result = view->handle(hwnd, message, wParam, lParam); });
  return result;
}

// The wheel turns a combo box only while it has the focus; otherwise nothing takes it.
LRESULT CALLBACK FocusWheelProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR combo) {
  if (message == WM_MOUSEWHEEL) {
    const HWND box = reinterpret_cast<HWND>(combo);
    const HWND focus = ::GetFocus();
    if (focus != box && !::IsChild(box, focus)) return 0;
    // The text field has the focus and so the wheel; the box itself turns to the next item.
    if (hwnd != box) return ::SendMessageW(box, WM_MOUSEWHEEL, wParam, lParam);
  }
  return ::DefSubclassProc(hwnd, message, wParam, lParam);
}

// A frame draws only its border and caption; the inside is the dialog colour like its parent's.
LRESULT CALLBACK FrameProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR) {
  if (message == WM_ERASEBKGND) {
    RECT r;
    ::GetClientRect(hwnd, &r);
    ::FillRect(reinterpret_cast<HDC>(wParam), &r, ::GetSysColorBrush(COLOR_BTNFACE));
    return 1;
  }
  return ::DefSubclassProc(hwnd, message, wParam, lParam);
}

// Children join a parent's siblings at the bottom; the frame or tab control of a panel goes
// below them again, so that they show through it.
void ToBottom(HWND hwnd) { ::SetWindowPos(hwnd, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE); }

void RegisterClasses() {
  static bool done = false;
  if (done) return;
  done = true;
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = ViewProc;
  wc.hInstance = ::GetModuleHandleW(nullptr);
  wc.hCursor = ::LoadCursorW(nullptr, MAKEINTRESOURCEW(32512));  // IDC_ARROW
  wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  wc.lpszClassName = kPanelClass;
  ::RegisterClassExW(&wc);
  wc.lpszClassName = kWindowClass;
  wc.hIcon = ::LoadIconW(wc.hInstance, MAKEINTRESOURCEW(1));
  wc.hIconSm = static_cast<HICON>(::LoadImageW(wc.hInstance, MAKEINTRESOURCEW(1), IMAGE_ICON,
                                               ::GetSystemMetrics(SM_CXSMICON), ::GetSystemMetrics(SM_CYSMICON), 0));
  ::RegisterClassExW(&wc);
}

// The family of the model's sans-serif font, or the nearest one the system has.
const std::wstring& SansFamily() {
  static const std::wstring family = [] {
    HDC dc = ::GetDC(nullptr);
    std::wstring found;
    for (const wchar_t* name : {L"Microsoft Sans Serif", L"Liberation Sans", L"Tahoma", L"Arial"}) {
      LOGFONTW lf{};
      lf.lfCharSet = DEFAULT_CHARSET;
      wcsncpy(lf.lfFaceName, name, LF_FACESIZE - 1);
      bool exists = false;
      ::EnumFontFamiliesExW(
          dc, &lf,
          [](const LOGFONTW*, const TEXTMETRICW*, DWORD, LPARAM p) -> int {
            *reinterpret_cast<bool*>(p) = true;
            return 0;
          },
          reinterpret_cast<LPARAM>(&exists), 0);
      if (exists) {
        found = name;
        break;
      }
    }
    ::ReleaseDC(nullptr, dc);
    if (found.empty()) {
      NONCLIENTMETRICSW metrics{};
      metrics.cbSize = sizeof metrics;
      if (::SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0))
        found = metrics.lfMessageFont.lfFaceName;
    }
    return found;
  }();
  return family;
}

COLORREF ColorOf(forms::Color color) {
  switch (color) {
    case forms::Color::Black: return RGB(0, 0, 0);
    case forms::Color::Maroon: return RGB(128, 0, 0);
    case forms::Color::WindowText: break;
  }
  return ::GetSysColor(COLOR_WINDOWTEXT);
}

SIZE TextExtent(HWND hwnd, HFONT font, const std::wstring& text, UINT format, int width) {
  HDC dc = ::GetDC(hwnd);
  HGDIOBJ old = ::SelectObject(dc, font);
  RECT r{0, 0, width, 0};
  ::DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &r, format | DT_CALCRECT);
  ::SelectObject(dc, old);
  ::ReleaseDC(hwnd, dc);
  return {r.right - r.left, r.bottom - r.top};
}

// Enabled in the model and in every parent below the window: a disabled frame greys what it holds.
bool EffectivelyEnabled(const forms::Control& c) {
  for (const forms::Control* p = &c; p && p->kind() != Kind::Window; p = p->parent())
    if (!p->enabled()) return false;
  return true;
}

// How much taller than its given height a drop-down box's window is: the room of its open list.
constexpr int kComboListHeight = 200;

}  // namespace

WindowView::WindowView(forms::Window& model, Win32Platform& platform) : model_(model), platform_(platform) {
  RegisterClasses();
  const DWORD style = WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN;
  hwnd_ = ::CreateWindowExW(WS_EX_CONTROLPARENT, kWindowClass, L"", style, CW_USEDEFAULT, CW_USEDEFAULT, 100, 100,
                            nullptr, nullptr, ::GetModuleHandleW(nullptr), this);
  scale_ = ::GetDpiForWindow(hwnd_) / 96.0;
  tooltip_ = ::CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX, 0, 0,
                               0, 0, hwnd_, nullptr, ::GetModuleHandleW(nullptr), nullptr);
  ::SendMessageW(tooltip_, TTM_SETMAXTIPWIDTH, 0, 600);
  ::SetWindowSubclass(tooltip_, TipProc, 1, reinterpret_cast<DWORD_PTR>(this));
  // Each control is made at its place, with its text and states, and then given only what
  // takes a message (a font, items, a check mark, a hint): under Wine every call to the window
  // system is a round trip, and the main window has over a hundred controls.
  makeAndFill([this] { build(model_, nullptr); });
  placeStatusBars();
  model_.onPropertyChanged = [this](forms::Control& c, Property p) { apply(c, p); };
  model_.onShownChanged = [this](forms::Window&) { shownChanged(); };
  platform_.registerView(*this);
}

WindowView::~WindowView() {
  platform_.unregisterView(*this);
  model_.onPropertyChanged = nullptr;
  model_.onShownChanged = nullptr;
  ::SetWindowLongPtrW(hwnd_, GWLP_USERDATA, 0);
  for (auto& [hwnd, n] : byHandle_)
    if (n->panel == hwnd) ::SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
  ::DestroyWindow(tooltip_);
  ::DestroyWindow(hwnd_);
  for (auto& [key, font] : fonts_) ::DeleteObject(font);
}

WindowView::Native* WindowView::find(const forms::Control& control) const {
  auto it = natives_.find(&control);
  return it == natives_.end() ? nullptr : it->second.get();
}

WindowView::Native* WindowView::nativeOf(HWND hwnd) const {
  auto it = byHandle_.find(hwnd);
  return it == byHandle_.end() ? nullptr : it->second;
}

HWND WindowView::handleFor(const forms::Control& control) const {
  const Native* n = find(control);
  return n ? n->hwnd : nullptr;
}

std::vector<HWND> WindowView::radioButtons(const forms::Control& radioGroup) const {
  const Native* n = find(radioGroup);
  return n && radioGroup.kind() == Kind::RadioGroup ? n->items : std::vector<HWND>();
}

forms::Control* WindowView::controlAt(HWND hwnd) const {
  for (HWND h = hwnd; h; h = ::GetParent(h)) {
    if (Native* n = nativeOf(h)) return n->control;
    if (h == hwnd_) break;
  }
  return nullptr;
}

RECT WindowView::scaled(const forms::Rect& r) const {
  const forms::Rect s = forms::ScaledRect(r, scale_);
  return {s.left, s.top, s.left + s.width, s.top + s.height};
}

void WindowView::safely(const std::function<void()>& action) noexcept {
  forms::LastGuard(model_.application(), action);
}

// ---- Building and mirroring ----

void WindowView::build(forms::Control& control, HWND parent) {
  auto owned = std::make_unique<Native>();
  Native& n = *owned;
  n.control = &control;
  const HINSTANCE instance = ::GetModuleHandleW(nullptr);
  const Kind kind = control.kind();
  // What the control shows from the start; a frame's or a page control's panel takes the place.
  RECT place = scaled(control.bounds());
  if (kind == Kind::Label || kind == Kind::CheckBox) place = captionPlace(control, nullptr);
  const DWORD shown = control.visible() && kind != Kind::TabSheet ? WS_VISIBLE : 0;
  const DWORD enabled = EffectivelyEnabled(control) ? 0 : WS_DISABLED;
  std::wstring text;
  switch (kind) {
    case Kind::Edit: text = Wide(static_cast<forms::Edit&>(control).text()); break;
    case Kind::Memo: text = ToNativeLines(static_cast<forms::Memo&>(control).displayText()); break;
    case Kind::StatusBar: text = Wide(static_cast<forms::StatusBar&>(control).text()); break;
    case Kind::Window:
    case Kind::Button:
    case Kind::CheckBox:
    case Kind::Label:
    case Kind::GroupBox:
    case Kind::RadioGroup: text = Wide(static_cast<forms::CaptionedControl&>(control).caption()); break;
    default: break;
  }
  const int width = place.right - place.left, height = place.bottom - place.top;
  auto make = [&](const wchar_t* cls, DWORD style, HWND in, DWORD exStyle = 0, int left = 0, int top = 0, int w = 0,
                  int h = 0, const wchar_t* caption = L"") {
    HWND made = ::CreateWindowExW(exStyle | WS_EX_NOPARENTNOTIFY, cls, caption, style | WS_CHILD | WS_CLIPSIBLINGS,
                                  left, top, w, h, in, nullptr, instance, this);
    byHandle_[made] = &n;
    return made;
  };
  // The control's own window at its place, with its text and states.
  auto own = [&](const wchar_t* cls, DWORD style, DWORD exStyle = 0) {
    return make(cls, style | shown | enabled, parent, exStyle, place.left, place.top, width, height, text.c_str());
  };
  // A frame or a page control: a panel at the place holds it, filling the panel, and the children.
  auto framed = [&](const wchar_t* cls, DWORD style) {
    n.panel =
        make(kPanelClass, WS_CLIPCHILDREN | shown, parent, WS_EX_CONTROLPARENT, place.left, place.top, width, height);
    return make(cls, style | WS_VISIBLE | enabled, n.panel, 0, 0, 0, width, height, text.c_str());
  };
  switch (kind) {
    case Kind::Window:
      n.hwnd = hwnd_;
      byHandle_[hwnd_] = &n;
      break;
    case Kind::Button: n.hwnd = own(WC_BUTTONW, BS_PUSHBUTTON); break;
    case Kind::Edit:
      n.hwnd = own(WC_EDITW, ES_AUTOHSCROLL | (static_cast<forms::Edit&>(control).readOnly() ? ES_READONLY : 0),
                   WS_EX_CLIENTEDGE);
      break;
    case Kind::Memo:
      n.hwnd = own(WC_EDITW,
                   ES_MULTILINE | ES_AUTOVSCROLL | ES_WANTRETURN |
                       (static_cast<forms::Memo&>(control).verticalScrollBar() ? WS_VSCROLL : 0),
                   WS_EX_CLIENTEDGE);
      break;
    case Kind::CheckBox: n.hwnd = own(WC_BUTTONW, BS_CHECKBOX); break;
    case Kind::ComboBox: {
      // The height given is that of the open list; the closed box's is its text field's.
      place.bottom += static_cast<int>(std::lround(kComboListHeight * scale_));
      n.hwnd = make(WC_COMBOBOXW, CBS_DROPDOWN | CBS_AUTOHSCROLL | WS_VSCROLL | shown | enabled, parent, 0, place.left,
                    place.top, width, place.bottom - place.top);
      COMBOBOXINFO info{};
      info.cbSize = sizeof info;
      if (::GetComboBoxInfo(n.hwnd, &info)) n.edit = info.hwndItem;
      for (HWND h : {n.hwnd, n.edit})
        if (h) ::SetWindowSubclass(h, FocusWheelProc, 1, reinterpret_cast<DWORD_PTR>(n.hwnd));
      if (n.edit) {
        byHandle_[n.edit] = &n;
        if (enabled) ::EnableWindow(n.edit, FALSE);
      }
      break;
    }
    case Kind::RadioGroup:
    case Kind::GroupBox:
      n.hwnd = framed(WC_BUTTONW, BS_GROUPBOX);
      ::SetWindowSubclass(n.hwnd, FrameProc, 1, 0);
      break;
    case Kind::Label:
      n.hwnd =
          own(WC_STATICW, SS_NOPREFIX | (static_cast<forms::Label&>(control).wordWrap() ? SS_LEFT : SS_LEFTNOWORDWRAP));
      break;
    case Kind::PageControl: n.hwnd = framed(WC_TABCONTROLW, TCS_FOCUSONBUTTONDOWN); break;
    case Kind::TabSheet: n.hwnd = make(kPanelClass, WS_CLIPCHILDREN, parent, WS_EX_CONTROLPARENT); break;
    case Kind::StatusBar: n.hwnd = own(STATUSCLASSNAMEW, CCS_NORESIZE | CCS_NOPARENTALIGN | CCS_NODIVIDER); break;
    case Kind::DirectoryList:
      n.hwnd = own(WC_LISTBOXW, WS_VSCROLL | LBS_NOTIFY | LBS_OWNERDRAWFIXED | LBS_HASSTRINGS | LBS_NOINTEGRALHEIGHT,
                   WS_EX_CLIENTEDGE);
      break;
  }
  if (kind == Kind::Window) ::SetWindowTextW(hwnd_, text.c_str());
  natives_[&control] = std::move(owned);
  order_.push_back(&control);
  // As a property sheet does, a page's controls are made when the page is first shown: most
  // of the window's controls are on the pages behind the first, and a start waits for none.
  if (kind == Kind::TabSheet && !isActivePage(control)) {
    n.deferred = true;
    return;
  }
  buildChildren(control, n.container());
  if (n.panel) ToBottom(n.hwnd);
}

// A later sibling lies over an earlier one, as the layout has it where two overlap (a check
// box's box under the end of a long one above it). A new child joins its siblings at the
// bottom, so the children are made last first.
void WindowView::buildChildren(forms::Control& control, HWND container) {
  const auto& children = control.children();
  for (auto child = children.rbegin(); child != children.rend(); ++child) build(**child, container);
}

void WindowView::makeAndFill(const std::function<void()>& make) {
  const std::size_t first = order_.size();
  const bool wasBuilding = std::exchange(building_, true);
  ++muted_;
  make();
  for (std::size_t i = first; i < order_.size(); ++i) applyAll(*order_[i]);
  --muted_;
  building_ = wasBuilding;
  // Named once made: a subclassed window's every message costs Wine a server call.
  for (std::size_t i = first; i < order_.size(); ++i) nameForReaders(*order_[i]);
}

bool WindowView::isActivePage(const forms::Control& page) {
  const forms::Control* parent = page.parent();
  if (!parent || parent->kind() != Kind::PageControl) return true;
  const auto& pages = static_cast<const forms::PageControl&>(*parent);
  const std::vector<forms::TabSheet*> all = pages.pages();
  const int active = pages.activePage();
  return active >= 0 && active < static_cast<int>(all.size()) && all[static_cast<std::size_t>(active)] == &page;
}

void WindowView::realize(Native& page) {
  if (!page.deferred) return;
  page.deferred = false;
  makeAndFill([&] { buildChildren(*page.control, page.hwnd); });
}

void WindowView::applyAll(forms::Control& control) {
  for (Property p : {Property::Caption, Property::Items, Property::Text, Property::ItemIndex, Property::Checked,
                     Property::ReadOnly, Property::Enabled, Property::Visible, Property::Font, Property::Bounds,
                     Property::Hint, Property::ActivePage, Property::Directory})
    if (Native* n = find(control)) mirror(*n, p);
}

void WindowView::apply(forms::Control& control, Property property) {
  Native* n = find(control);
  if (!n) return;
  ++muted_;
  switch (property) {
    case Property::Hint:
    case Property::ShowHint: applyHints(control); break;  // a parent's setting reaches its children's hints
    case Property::TabOrder: break;                       // the chain is worked out on each Tab
    default: mirror(*n, property); break;
  }
  --muted_;
  // New names, or new radio buttons to name.
  if (forms::ChangesNames(property) || property == Property::Items)
    for (const forms::Control* c : forms::NamedAlongside(control)) nameForReaders(*c);
}

void WindowView::applyHints(forms::Control& control) {
  if (Native* n = find(control)) mirror(*n, Property::Hint);
  for (auto& child : control.children()) applyHints(*child);
}

void WindowView::nameForReaders(const forms::Control& control) {
  if (const Native* n = find(control)) NameForReaders(control, {n->hwnd, n->edit, n->panel}, n->items);
}

void WindowView::resync(Native& n) {
  if (auto edited = forms::UserEditedProperty(n.control->kind())) {
    ++muted_;
    mirror(n, *edited);
    --muted_;
  }
}

HFONT WindowView::fontFor(const forms::Font& font) {
  const int dpi = static_cast<int>(std::lround(96 * scale_));
  const std::wstring key = std::to_wstring(font.pointSize) + L"/" + std::to_wstring(font.bold) +
                           std::to_wstring(font.italic) + L"/" + std::to_wstring(dpi);
  for (auto& [k, f] : fonts_)
    if (k == key) return f;
  LOGFONTW lf{};
  lf.lfHeight = -::MulDiv(font.pointSize, dpi, 72);
  lf.lfWeight = font.bold ? FW_BOLD : FW_NORMAL;
  lf.lfItalic = font.italic;
  lf.lfCharSet = DEFAULT_CHARSET;
  lf.lfQuality = CLEARTYPE_QUALITY;
  wcsncpy(lf.lfFaceName, SansFamily().c_str(), LF_FACESIZE - 1);
  HFONT made = ::CreateFontIndirectW(&lf);
  fonts_.emplace_back(key, made);
  return made;
}

void WindowView::mirror(Native& n, Property p) {
  forms::Control& c = *n.control;
  const Kind kind = c.kind();
  // While the window is built, what a control was made with needs no message.
  if (building_) switch (p) {
      case Property::Caption:
      case Property::Text:
      case Property::ReadOnly:
      case Property::Enabled:
      case Property::Visible:
      case Property::ActivePage: return;
      default: break;
    }
  switch (p) {
    case Property::Caption: {
      auto caption = [&c] { return Wide(static_cast<forms::CaptionedControl&>(c).caption()); };
      switch (kind) {
        case Kind::TabSheet:
          if (Native* pages = find(*c.parent())) placeSheets(*pages);
          break;
        case Kind::Window:
        case Kind::Button:
        case Kind::GroupBox:
        case Kind::RadioGroup: ::SetWindowTextW(n.hwnd, caption().c_str()); break;
        case Kind::CheckBox:
        case Kind::Label:
          ::SetWindowTextW(n.hwnd, caption().c_str());
          fitCaption(n);
          break;
        default: break;
      }
      break;
    }
    case Property::Text:
      switch (kind) {
        case Kind::Edit: {
          const std::wstring t = Wide(static_cast<forms::Edit&>(c).text());
          if (TextOf(n.hwnd) != t) ::SetWindowTextW(n.hwnd, t.c_str());
          break;
        }
        case Kind::Memo: {
          const std::wstring t = ToNativeLines(static_cast<forms::Memo&>(c).displayText());
          if (TextOf(n.hwnd) != t) ::SetWindowTextW(n.hwnd, t.c_str());
          break;
        }
        case Kind::StatusBar: ::SetWindowTextW(n.hwnd, Wide(static_cast<forms::StatusBar&>(c).text()).c_str()); break;
        case Kind::ComboBox: mirror(n, Property::ItemIndex); break;
        default: break;
      }
      break;
    case Property::Items:
      if (kind == Kind::ComboBox) {
        ::SendMessageW(n.hwnd, CB_RESETCONTENT, 0, 0);
        for (const auto& item : static_cast<forms::ComboBox&>(c).items())
          ::SendMessageW(n.hwnd, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(Wide(item).c_str()));
        mirror(n, Property::ItemIndex);
      } else if (kind == Kind::RadioGroup) {
        for (HWND h : n.items) {
          byHandle_.erase(h);
          ::DestroyWindow(h);
        }
        n.items.clear();
        const DWORD enabled = EffectivelyEnabled(c) ? 0 : WS_DISABLED;
        for (const auto& item : static_cast<forms::RadioGroup&>(c).items()) {
          HWND h = ::CreateWindowExW(WS_EX_NOPARENTNOTIFY, WC_BUTTONW, Wide(item).c_str(),
                                     WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | BS_RADIOBUTTON | enabled, 0, 0, 0, 0,
                                     n.panel, nullptr, ::GetModuleHandleW(nullptr), nullptr);
          byHandle_[h] = &n;
          n.items.push_back(h);
        }
        ToBottom(n.hwnd);
        // A window being built gives the new buttons their font, check and hint in its own turn.
        if (!building_)
          for (Property again : {Property::ItemIndex, Property::Font, Property::Hint}) mirror(n, again);
      }
      break;
    case Property::ItemIndex:
      if (kind == Kind::ComboBox) {
        auto& combo = static_cast<forms::ComboBox&>(c);
        if (::SendMessageW(n.hwnd, CB_GETCURSEL, 0, 0) != combo.itemIndex())
          ::SendMessageW(n.hwnd, CB_SETCURSEL, static_cast<WPARAM>(combo.itemIndex()), 0);
        const std::wstring t = Wide(combo.text());
        if (TextOf(n.hwnd) != t) ::SetWindowTextW(n.hwnd, t.c_str());
      } else if (kind == Kind::RadioGroup) {
        const int index = static_cast<forms::RadioGroup&>(c).itemIndex();
        for (std::size_t i = 0; i < n.items.size(); ++i)
          ::SendMessageW(n.items[i], BM_SETCHECK, static_cast<int>(i) == index ? BST_CHECKED : BST_UNCHECKED, 0);
      }
      break;
    case Property::Checked:
      if (kind == Kind::CheckBox)
        ::SendMessageW(n.hwnd, BM_SETCHECK, static_cast<forms::CheckBox&>(c).checked() ? BST_CHECKED : BST_UNCHECKED,
                       0);
      break;
    case Property::ReadOnly:
      if (kind == Kind::Edit) ::SendMessageW(n.hwnd, EM_SETREADONLY, static_cast<forms::Edit&>(c).readOnly(), 0);
      break;
    case Property::Enabled: {
      if (kind == Kind::Window) break;  // a window is enabled by the modal boxes only
      std::vector<forms::Control*> below{&c};
      for (std::size_t i = 0; i < below.size(); ++i) {
        Native* m = find(*below[i]);
        if (!m) continue;
        const BOOL on = EffectivelyEnabled(*below[i]);
        ::EnableWindow(m->hwnd, on);
        if (m->edit) ::EnableWindow(m->edit, on);
        for (HWND h : m->items) ::EnableWindow(h, on);
        for (auto& child : below[i]->children()) below.push_back(child.get());
      }
      break;
    }
    case Property::Visible:
      if (kind == Kind::Window) break;  // shown and hidden through the platform
      if (kind == Kind::TabSheet) {
        if (Native* pages = find(*c.parent())) placeSheets(*pages);
        break;
      }
      ::ShowWindow(n.outer(), c.visible() ? SW_SHOWNA : SW_HIDE);
      break;
    case Property::Font: {
      if (kind == Kind::Window || kind == Kind::TabSheet) break;
      const WPARAM font = reinterpret_cast<WPARAM>(fontFor(c.font()));
      const LPARAM redraw = !building_;
      for (HWND h : {n.hwnd, n.edit})
        if (h) ::SendMessageW(h, WM_SETFONT, font, redraw);
      for (HWND h : n.items) ::SendMessageW(h, WM_SETFONT, font, redraw);
      if (kind == Kind::DirectoryList) ::SendMessageW(n.hwnd, LB_SETITEMHEIGHT, 0, std::lround(16 * scale_));
      // Narrow tabs, so that the pages' tabs fit one row as they were laid out.
      if (kind == Kind::PageControl) TabCtrl_SetPadding(n.hwnd, std::lround(2 * scale_), std::lround(3 * scale_));
      if (!building_) mirror(n, Property::Bounds);  // what fits the place depends on the font
      break;
    }
    case Property::Bounds: {
      const RECT r = scaled(c.bounds());
      const int w = r.right - r.left, h = r.bottom - r.top;
      // A window being built made its controls at their places: it lays out only what they hold.
      const bool move = !building_;
      switch (kind) {
        case Kind::Window: placeWindow(); break;
        case Kind::TabSheet: break;  // the page control places its pages
        case Kind::StatusBar:
          if (move) placeStatusBars();
          break;
        case Kind::CheckBox:
        case Kind::Label:
          if (move) fitCaption(n);
          break;
        case Kind::ComboBox:
          if (move) ::MoveWindow(n.hwnd, r.left, r.top, w, h + std::lround(kComboListHeight * scale_), TRUE);
          ::SendMessageW(n.hwnd, CB_SETITEMHEIGHT, static_cast<WPARAM>(-1), std::max(1, h - 6));
          break;
        case Kind::GroupBox:
        case Kind::RadioGroup:
        case Kind::PageControl:
          if (move) {
            ::MoveWindow(n.panel, r.left, r.top, w, h, TRUE);
            ::MoveWindow(n.hwnd, 0, 0, w, h, TRUE);
          }
          if (kind == Kind::RadioGroup) placeRadios(n);
          if (kind == Kind::PageControl) placeSheets(n);
          break;
        default:
          if (move) ::MoveWindow(n.hwnd, r.left, r.top, w, h, TRUE);
          break;
      }
      break;
    }
    case Property::Hint:
    case Property::ShowHint: {
      if (kind == Kind::Window || kind == Kind::TabSheet) break;  // a page's hint is its tab's
      const std::string hint = c.shownHint();
      for (HWND h : {n.hwnd, n.edit})
        if (h) setHint(h, hint);
      for (HWND h : n.items) setHint(h, hint);
      break;
    }
    case Property::ActivePage:
      if (kind == Kind::PageControl) placeSheets(n);
      break;
    case Property::Directory:
    case Property::Highlight:
      if (kind == Kind::DirectoryList) {
        auto& list = static_cast<forms::DirectoryList&>(c);
        if (p == Property::Directory) {
          ::SendMessageW(n.hwnd, LB_RESETCONTENT, 0, 0);
          for (const auto& e : list.entries())
            ::SendMessageW(n.hwnd, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(Wide(e.label).c_str()));
        }
        ::SendMessageW(n.hwnd, LB_SETCURSEL, static_cast<WPARAM>(list.highlighted()), 0);
      }
      break;
    case Property::TabOrder: break;
    case Property::Focus: {
      // As the Tab key would: an edit box's text is selected, ready to be typed over; of a radio
      // group the selected item. Kept for when the window is active again, should a closing box
      // still hold the activation.
      HWND h = n.hwnd;
      if (kind == Kind::RadioGroup && !n.items.empty()) {
        const int index = static_cast<forms::RadioGroup&>(c).itemIndex();
        h = n.items[index >= 0 && index < static_cast<int>(n.items.size()) ? static_cast<std::size_t>(index) : 0];
      }
      lastFocus_ = h;
      ::SetFocus(h);
      if (kind == Kind::Edit) ::SendMessageW(h, EM_SETSEL, 0, -1);
      break;
    }
  }
}

// The places were laid out for a narrower font: a caption is never cut off where there is
// room, its control grows to the right as far as the next control on its rows (or its
// parent's edge) allows.
void WindowView::fitCaption(Native& n) {
  const RECT r = captionPlace(*n.control, n.hwnd);
  ::MoveWindow(n.hwnd, r.left, r.top, r.right - r.left, r.bottom - r.top, TRUE);
}

RECT WindowView::captionPlace(const forms::Control& control, HWND hwnd) {
  const auto& c = static_cast<const forms::CaptionedControl&>(control);
  const RECT r = scaled(c.bounds());
  int width = r.right - r.left, height = r.bottom - r.top;
  const std::wstring caption = Wide(c.caption());
  HFONT font = fontFor(c.font());
  if (c.kind() == Kind::Label) {
    const auto& label = static_cast<const forms::Label&>(c);
    if (label.wordWrap()) {
      const int needed = TextExtent(hwnd, font, caption, DT_WORDBREAK | DT_NOPREFIX, width).cy;
      height = label.autoSize() ? needed : std::max(height, needed);
    } else {
      const SIZE needed = TextExtent(hwnd, font, caption, DT_SINGLELINE | DT_NOPREFIX, 0);
      height = std::max<int>(height, needed.cy);
      const int room = forms::CaptionRoom(c, height, scale_);
      width = label.autoSize() ? needed.cx : std::max<int>(width, std::min<int>(needed.cx, room));
    }
  } else if (!caption.empty()) {
    // The box, a gap, then the caption.
    const int box = ::GetSystemMetricsForDpi(SM_CXMENUCHECK, static_cast<UINT>(std::lround(96 * scale_)));
    const int needed =
        box + static_cast<int>(std::lround(4 * scale_)) + TextExtent(hwnd, font, caption, DT_SINGLELINE, 0).cx;
    width = std::max(width, std::min(needed, forms::CaptionRoom(c, height, scale_)));
  }
  return {r.left, r.top, r.left + width, r.top + height};
}

// Items one below the other, sharing the frame's inside below its caption.
void WindowView::placeRadios(Native& n) {
  const int count = static_cast<int>(n.items.size());
  if (count == 0) return;
  RECT frame;
  ::GetClientRect(n.panel, &frame);
  const int caption = TextExtent(n.hwnd, fontFor(n.control->font()), L"Xg", DT_SINGLELINE, 0).cy;
  const int top = caption, bottom = frame.bottom - static_cast<int>(std::lround(3 * scale_));
  const int inside = std::max(1, bottom - top);
  const int row = std::max(1, inside / count);
  const int first = top + (inside % count) / 2;
  const int left = static_cast<int>(std::lround(8 * scale_));
  const int width = frame.right - static_cast<int>(std::lround(10 * scale_));
  for (int i = 0; i < count; ++i)
    ::MoveWindow(n.items[static_cast<std::size_t>(i)], left, first + i * row, width, row, !building_);
}

// The tabs of the shown pages, the selected one the active page's, and the active page's panel
// over the tab control's display area.
void WindowView::placeSheets(Native& n) {
  auto& pages = static_cast<forms::PageControl&>(*n.control);
  const std::vector<forms::TabSheet*> all = pages.pages();
  std::vector<forms::TabSheet*> shown;
  for (forms::TabSheet* page : all)
    if (page->visible()) shown.push_back(page);
  ++muted_;
  if (shown != n.tabs) {
    TabCtrl_DeleteAllItems(n.hwnd);
    n.tabs.clear();
  }
  for (std::size_t i = 0; i < shown.size(); ++i) {
    std::wstring caption = Wide(shown[i]->caption());
    TCITEMW item{};
    item.mask = TCIF_TEXT;
    item.pszText = caption.data();
    if (i < n.tabs.size())
      ::SendMessageW(n.hwnd, TCM_SETITEMW, i, reinterpret_cast<LPARAM>(&item));
    else
      ::SendMessageW(n.hwnd, TCM_INSERTITEMW, i, reinterpret_cast<LPARAM>(&item));
  }
  n.tabs = shown;
  const int active = pages.activePage();
  forms::TabSheet* current =
      active >= 0 && active < static_cast<int>(all.size()) ? all[static_cast<std::size_t>(active)] : nullptr;
  const auto at = std::find(shown.begin(), shown.end(), current);
  if (at != shown.end()) TabCtrl_SetCurSel(n.hwnd, static_cast<int>(at - shown.begin()));
  RECT area;
  ::GetClientRect(n.hwnd, &area);
  TabCtrl_AdjustRect(n.hwnd, FALSE, &area);
  for (forms::TabSheet* page : all)
    if (Native* sheet = find(*page)) {
      const bool showing = page == current && page->visible();
      if (showing) realize(*sheet);
      ::MoveWindow(sheet->hwnd, area.left, area.top, area.right - area.left, area.bottom - area.top, TRUE);
      ::ShowWindow(sheet->hwnd, showing ? SW_SHOWNA : SW_HIDE);
    }
  placeTabTools(n);
  --muted_;
}

// A tool on each tab, asking for its page's hint when it shows (in notify). The tools belong to
// the panel under the tab control, which has the same inside.
void WindowView::placeTabTools(Native& n) {
  TOOLINFOW info{};
  info.cbSize = sizeof info;
  info.hwnd = n.panel;
  for (info.uId = 0; info.uId < n.tabTools; ++info.uId)
    ::SendMessageW(tooltip_, TTM_DELTOOLW, 0, reinterpret_cast<LPARAM>(&info));
  info.lpszText = LPSTR_TEXTCALLBACKW;
  info.lParam = reinterpret_cast<LPARAM>(&n);
  for (info.uId = 0; info.uId < n.tabs.size(); ++info.uId) {
    TabCtrl_GetItemRect(n.hwnd, static_cast<int>(info.uId), &info.rect);
    ::SendMessageW(tooltip_, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&info));
  }
  n.tabTools = n.tabs.size();
}

// The window whose hint the mouse rests on. Disabled controls, labels and frames take no mouse
// (it goes to what lies below them), yet their hints show as anywhere else.
HWND WindowView::hintWindowAt(POINT screen) const {
  HWND at = ::WindowFromPoint(screen);
  if (!at || ::GetAncestor(at, GA_ROOT) != hwnd_) return nullptr;
  for (;;) {
    POINT p = screen;
    ::ScreenToClient(at, &p);
    const HWND child = ::ChildWindowFromPointEx(at, p, CWP_SKIPINVISIBLE);
    if (!child || child == at) break;
    at = child;
  }
  if (const Native* n = nativeOf(at); n && n->control->kind() == Kind::PageControl && at == n->hwnd) {
    TCHITTESTINFO hit{};
    hit.pt = screen;
    ::ScreenToClient(at, &hit.pt);
    if (TabCtrl_HitTest(at, &hit) >= 0) return n->panel;
  }
  return at;
}

// The tooltip asks which window lies under the mouse, to know whether its tip still applies.
LRESULT CALLBACK WindowView::TipProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR self) {
  if (message == TTM_WINDOWFROMPOINT)
    return reinterpret_cast<LRESULT>(
        reinterpret_cast<WindowView*>(self)->hintWindowAt(*reinterpret_cast<POINT*>(lParam)));
  return ::DefSubclassProc(hwnd, message, wParam, lParam);
}

// The mouse's moves go to the tooltip as if they had reached the window whose hint applies.
void WindowView::relayToTooltip(const MSG& message) {
  if (message.message < WM_MOUSEFIRST || message.message > WM_MOUSELAST || message.message == WM_MOUSEWHEEL) return;
  MSG relayed = message;
  relayed.hwnd = hintWindowAt(message.pt);
  if (!relayed.hwnd) return;
  POINT p = message.pt;
  ::ScreenToClient(relayed.hwnd, &p);
  relayed.lParam = MAKELPARAM(p.x, p.y);
  ::SendMessageW(tooltip_, TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(&relayed));
}

void WindowView::setHint(HWND tool, const std::string& text) {
  TOOLINFOW info{};
  info.cbSize = sizeof info;
  info.uFlags = TTF_IDISHWND;  // the mouse's moves come through relayToTooltip
  info.hwnd = ::GetParent(tool);
  info.uId = reinterpret_cast<UINT_PTR>(tool);
  if (!building_) ::SendMessageW(tooltip_, TTM_DELTOOLW, 0, reinterpret_cast<LPARAM>(&info));
  if (text.empty()) return;
  std::wstring wide = Wide(text);
  info.lpszText = wide.data();
  ::SendMessageW(tooltip_, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&info));
}

// ---- Placing the window ----

// The window system adds its own frame (none without a window manager) around the inside, so
// the view sizes only the inside; it never shrinks below it, so nothing overlaps.
void WindowView::placeWindow() {
  const forms::Rect inside = model_.clientBounds();
  const RECT client = scaled({0, 0, inside.width, inside.height});
  RECT outer = client;
  const DWORD style = static_cast<DWORD>(::GetWindowLongPtrW(hwnd_, GWL_STYLE));
  const DWORD exStyle = static_cast<DWORD>(::GetWindowLongPtrW(hwnd_, GWL_EXSTYLE));
  ::AdjustWindowRectExForDpi(&outer, style, FALSE, exStyle, ::GetDpiForWindow(hwnd_));
  UINT flags = SWP_NOZORDER | SWP_NOACTIVATE;
  const RECT place = scaled({inside.left, inside.top, 0, 0});
  if (!model_.fixedScreenPosition()) flags |= SWP_NOMOVE;
  ::SetWindowPos(hwnd_, nullptr, place.left, place.top, outer.right - outer.left, outer.bottom - outer.top, flags);
}

void WindowView::placeStatusBars() {
  RECT client;
  ::GetClientRect(hwnd_, &client);
  for (auto& child : model_.children()) {
    if (child->kind() != Kind::StatusBar) continue;
    if (Native* n = find(*child)) {
      const RECT r = scaled(child->bounds());
      const int h = r.bottom - r.top;
      ::MoveWindow(n->hwnd, 0, client.bottom - h, client.right, h, TRUE);
    }
  }
}

void WindowView::rescale(UINT dpi) {
  scale_ = dpi / 96.0;
  std::vector<std::pair<std::wstring, HFONT>> old;
  old.swap(fonts_);
  ++muted_;
  for (std::size_t i = 0; i < order_.size(); ++i)
    if (Native* n = find(*order_[i])) {
      mirror(*n, Property::Font);
      mirror(*n, Property::Bounds);
    }
  --muted_;
  placeStatusBars();
  for (auto& [key, font] : old) ::DeleteObject(font);
}

// ---- Showing, hiding, closing ----

void WindowView::setOwner(WindowView* owner) {
  owner_ = owner;
  // An owned window stays in front of its owner and goes with it.
  ::SetWindowLongPtrW(hwnd_, GWLP_HWNDPARENT, reinterpret_cast<LONG_PTR>(owner ? owner->hwnd_ : nullptr));
}

void WindowView::showNonModal() {
  if (!::IsWindowVisible(hwnd_)) {
    ::ShowWindow(hwnd_, SW_SHOW);
    const auto chain = tabChain();
    for (HWND h : chain)
      if (::IsWindowEnabled(h) && ::IsWindowVisible(h)) {
        ::SetFocus(h);
        break;
      }
  }
  ::SetForegroundWindow(hwnd_);
}

void WindowView::runModal() {
  platform_.modal_.push_back(hwnd_);
  {
    Win32Platform::ModalScope scope(platform_, hwnd_);
    showNonModal();
    if (model_.shown()) platform_.runLoop([this] { return !model_.shown(); });
  }
  // The owner is enabled again before this window goes, so that it becomes the active one.
  ::ShowWindow(hwnd_, SW_HIDE);
  platform_.modal_.pop_back();
}

void WindowView::shownChanged() {
  if (model_.shown()) return;  // the platform shows the window, modally or not
  ::ShowWindow(hwnd_, SW_HIDE);
  if (endsProgram_) ::PostQuitMessage(0);
}

// ---- The keyboard ----

std::vector<HWND> WindowView::tabChain() const {
  std::vector<HWND> chain;
  for (const forms::Control* c : forms::TabChain(model_))
    if (const Native* n = find(*c)) {
      if (c->kind() == Kind::RadioGroup)
        chain.insert(chain.end(), n->items.begin(), n->items.end());
      else
        chain.push_back(n->hwnd);
    }
  return chain;
}

bool WindowView::translate(const MSG& message) {
  relayToTooltip(message);
  if (message.message != WM_KEYDOWN && message.message != WM_SYSKEYDOWN) return false;
  const bool ctrl = ::GetKeyState(VK_CONTROL) < 0, shift = ::GetKeyState(VK_SHIFT) < 0,
             alt = ::GetKeyState(VK_MENU) < 0;
  const WPARAM key = message.wParam;
  if (ctrl && ((key >= 'A' && key <= 'Z') || (key >= '0' && key <= '9'))) {
    std::string keys = "Ctrl+";
    if (shift) keys += "Shift+";
    if (alt) keys += "Alt+";
    keys += static_cast<char>(key);
    bool used = false;
    safely([&] { used = model_.userShortcut(keys); });
    return used;
  }
  if (key == VK_TAB && !ctrl && !alt) {
    const std::vector<HWND> chain = tabChain();
    if (chain.empty()) return true;
    int at = -1;
    for (HWND h = ::GetFocus(); h && at < 0 && h != hwnd_; h = ::GetParent(h)) {
      const auto it = std::find(chain.begin(), chain.end(), h);
      if (it != chain.end()) at = static_cast<int>(it - chain.begin());
    }
    const int count = static_cast<int>(chain.size());
    for (int step = 1; step <= count; ++step) {
      const int i = ((at < 0 ? (shift ? 0 : -1) : at) + (shift ? -step : step) % count + count) % count;
      HWND h = chain[static_cast<std::size_t>(i)];
      if (!::IsWindowEnabled(h) || !::IsWindowVisible(h)) continue;
      // Of a radio group only the selected item is a stop, when one is selected.
      if (Native* n = nativeOf(h); n && n->control->kind() == Kind::RadioGroup) {
        const int index = static_cast<forms::RadioGroup*>(n->control)->itemIndex();
        if (index >= 0 && index < static_cast<int>(n->items.size()) && n->items[static_cast<std::size_t>(index)] != h)
          continue;
      }
      ::SetFocus(h);
      if (Native* n = nativeOf(h); n && n->control->kind() == Kind::Edit) ::SendMessageW(h, EM_SETSEL, 0, -1);
      return true;
    }
    return true;
  }
  Native* n = nativeOf(message.hwnd);
  if (!n || ctrl || alt) return false;
  const Kind kind = n->control->kind();
  if (key == VK_RETURN && kind == Kind::Button) {
    safely([&] { static_cast<forms::Button*>(n->control)->userClick(); });
    return true;
  }
  if (key == VK_RETURN && kind == Kind::DirectoryList) {
    safely([&] {
      auto* list = static_cast<forms::DirectoryList*>(n->control);
      list->userOpen(list->highlighted());
    });
    resync(*n);
    return true;
  }
  if (kind == Kind::RadioGroup && (key == VK_UP || key == VK_DOWN || key == VK_LEFT || key == VK_RIGHT)) {
    const auto it = std::find(n->items.begin(), n->items.end(), message.hwnd);
    const int count = static_cast<int>(n->items.size());
    const int next =
        (static_cast<int>(it - n->items.begin()) + (key == VK_UP || key == VK_LEFT ? count - 1 : 1)) % count;
    ::SetFocus(n->items[static_cast<std::size_t>(next)]);
    safely([&] { static_cast<forms::RadioGroup*>(n->control)->userSelect(next); });
    resync(*n);
    return true;
  }
  return false;
}

// ---- What a person does ----

bool WindowView::command(HWND from, WORD code) {
  Native* n = nativeOf(from);
  if (!n || muted_ > 0) return false;
  forms::Control& c = *n->control;
  switch (c.kind()) {
    case Kind::Button:
      if (code != BN_CLICKED) return false;
      static_cast<forms::Button&>(c).userClick();
      return true;
    case Kind::CheckBox:
      if (code != BN_CLICKED) return false;
      static_cast<forms::CheckBox&>(c).userClick();
      break;
    case Kind::RadioGroup: {
      if (code != BN_CLICKED) return false;
      const auto it = std::find(n->items.begin(), n->items.end(), from);
      if (it == n->items.end()) return false;
      static_cast<forms::RadioGroup&>(c).userSelect(static_cast<int>(it - n->items.begin()));
      break;
    }
    case Kind::Edit:
      if (code != EN_CHANGE) return false;
      static_cast<forms::Edit&>(c).userSetText(Utf8(TextOf(from)));
      break;
    case Kind::Memo: {
      if (code != EN_CHANGE) return false;
      auto& memo = static_cast<forms::Memo&>(c);
      std::string text = forms::Memo::textFromDisplay(FromNativeLines(TextOf(from)));
      if (text == memo.text()) return true;
      memo.userSetText(std::move(text));
      break;
    }
    case Kind::ComboBox: {
      auto& combo = static_cast<forms::ComboBox&>(c);
      if (code == CBN_SELCHANGE)
        combo.userSelect(static_cast<int>(::SendMessageW(n->hwnd, CB_GETCURSEL, 0, 0)));
      else if (code == CBN_EDITCHANGE)
        combo.userSetText(Utf8(TextOf(n->hwnd)));
      else
        return false;
      break;
    }
    case Kind::DirectoryList: {
      auto& list = static_cast<forms::DirectoryList&>(c);
      const int index = static_cast<int>(::SendMessageW(n->hwnd, LB_GETCURSEL, 0, 0));
      if (code == LBN_SELCHANGE)
        list.userHighlight(index);
      else if (code == LBN_DBLCLK)
        list.userOpen(index);
      else
        return false;
      break;
    }
    default: return false;
  }
  // A handler may have refused or changed what the person did.
  if (Native* again = find(c)) resync(*again);
  return true;
}

bool WindowView::notify(const NMHDR& header, LRESULT& result) {
  Native* n = nativeOf(header.hwndFrom);
  if (n && n->control->kind() == Kind::PageControl && header.code == TCN_SELCHANGE && muted_ == 0) {
    const int tab = TabCtrl_GetCurSel(n->hwnd);
    if (tab < 0 || tab >= static_cast<int>(n->tabs.size())) return false;
    auto& pages = static_cast<forms::PageControl&>(*n->control);
    const auto all = pages.pages();
    const int index =
        static_cast<int>(std::find(all.begin(), all.end(), n->tabs[static_cast<std::size_t>(tab)]) - all.begin());
    pages.userSelectPage(index);
    if (Native* again = find(pages)) placeSheets(*again);
    return true;
  }
  if (header.code == TTN_GETDISPINFOW && header.hwndFrom == tooltip_) {
    // A tab's tooltip: the hint of its page (placeTabTools).
    auto& info = const_cast<NMTTDISPINFOW&>(reinterpret_cast<const NMTTDISPINFOW&>(header));
    for (auto& [control, m] : natives_)
      if (control->kind() == Kind::PageControl && reinterpret_cast<LPARAM>(m.get()) == info.lParam) {
        const std::size_t tab = header.idFrom;
        tabHint_ = tab < m->tabs.size() ? Wide(m->tabs[tab]->shownHint()) : std::wstring();
        info.lpszText = tabHint_.data();
        result = 0;
        return true;
      }
  }
  return false;
}

LRESULT WindowView::handle(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  const bool top = hwnd == hwnd_;
  switch (message) {
    case WM_COMMAND:
      if (lParam && command(reinterpret_cast<HWND>(lParam), HIWORD(wParam))) return 0;
      break;
    case WM_NOTIFY: {
      LRESULT result = 0;
      if (notify(*reinterpret_cast<const NMHDR*>(lParam), result)) return result;
      break;
    }
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLOREDIT: {
      Native* n = nativeOf(reinterpret_cast<HWND>(lParam));
      HDC dc = reinterpret_cast<HDC>(wParam);
      if (n) ::SetTextColor(dc, ColorOf(n->control->font().color));
      if (message == WM_CTLCOLOREDIT) {
        ::SetBkColor(dc, ::GetSysColor(COLOR_WINDOW));
        return reinterpret_cast<LRESULT>(::GetSysColorBrush(COLOR_WINDOW));
      }
      ::SetBkColor(dc, ::GetSysColor(COLOR_BTNFACE));
      return reinterpret_cast<LRESULT>(::GetSysColorBrush(COLOR_BTNFACE));
    }
    case WM_MEASUREITEM: {
      auto* item = reinterpret_cast<MEASUREITEMSTRUCT*>(lParam);
      item->itemHeight = static_cast<UINT>(std::lround(16 * scale_));
      return TRUE;
    }
    case WM_DRAWITEM: {
      const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
      Native* n = nativeOf(item->hwndItem);
      if (!n || n->control->kind() != Kind::DirectoryList) break;
      const auto& entries = static_cast<forms::DirectoryList*>(n->control)->entries();
      const bool selected = item->itemState & ODS_SELECTED;
      ::FillRect(item->hDC, &item->rcItem, ::GetSysColorBrush(selected ? COLOR_HIGHLIGHT : COLOR_WINDOW));
      if (item->itemID < entries.size()) {
        const auto& e = entries[item->itemID];
        RECT r = item->rcItem;
        r.left += static_cast<int>(std::lround((2 + 10 * std::max(0, e.depth)) * scale_));
        ::SetBkMode(item->hDC, TRANSPARENT);
        ::SetTextColor(item->hDC, ::GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
        const std::wstring label = Wide(e.label);
        ::DrawTextW(item->hDC, label.c_str(), static_cast<int>(label.size()), &r,
                    DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS);
      }
      if (item->itemState & ODS_FOCUS) ::DrawFocusRect(item->hDC, &item->rcItem);
      return TRUE;
    }
    default: break;
  }
  if (!top) return ::DefWindowProcW(hwnd, message, wParam, lParam);
  switch (message) {
    case WM_CLOSE:
      // The close box asks the model; the window goes away only when the model hides it.
      if (!model_.shown())
        ::ShowWindow(hwnd_, SW_HIDE);
      else
        model_.userClose();
      return 0;
    case WM_SIZE: placeStatusBars(); break;
    case WM_ACTIVATE:
      // The keyboard comes back to where it was when the window is active again.
      if (LOWORD(wParam) == WA_INACTIVE) {
        const HWND focus = ::GetFocus();
        if (focus && ::IsChild(hwnd_, focus)) lastFocus_ = focus;
      } else if (lastFocus_ && ::IsChild(hwnd_, lastFocus_) && ::IsWindowVisible(lastFocus_)) {
        ::SetFocus(lastFocus_);
        return 0;
      }
      break;
    case WM_GETMINMAXINFO:
      if (!natives_.empty()) {
        const forms::Rect inside = model_.clientBounds();
        RECT outer = scaled({0, 0, inside.width, inside.height});
        ::AdjustWindowRectExForDpi(&outer, static_cast<DWORD>(::GetWindowLongPtrW(hwnd_, GWL_STYLE)), FALSE,
                                   static_cast<DWORD>(::GetWindowLongPtrW(hwnd_, GWL_EXSTYLE)),
                                   ::GetDpiForWindow(hwnd_));
        auto* info = reinterpret_cast<MINMAXINFO*>(lParam);
        info->ptMinTrackSize = {outer.right - outer.left, outer.bottom - outer.top};
        return 0;
      }
      break;
    case WM_DPICHANGED: {
      rescale(HIWORD(wParam));
      const auto* suggested = reinterpret_cast<const RECT*>(lParam);
      ::SetWindowPos(hwnd_, nullptr, suggested->left, suggested->top, suggested->right - suggested->left,
                     suggested->bottom - suggested->top, SWP_NOZORDER | SWP_NOACTIVATE);
      return 0;
    }
    default: break;
  }
  return ::DefWindowProcW(hwnd, message, wParam, lParam);
}

}  // namespace pakmor_win32

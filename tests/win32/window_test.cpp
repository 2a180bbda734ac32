// The Windows skin with its real windows, driven by the system's own input (SendInput): every
// native control where the model puts it, typing and clicking through to the saved bytes (the
// same as the headless editor writes for the same actions), the boxes and dialogs through their
// own buttons, and screenshots of each page and window. Runs under Wine on a display.
#include <gtest/gtest.h>

#include <windows.h>

#include <commctrl.h>
#include <oleacc.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "forms/accessible.h"
#include "forms/directory_list.h"
#include "support/accessible_names.h"
#include "support/scripted_platform.h"
#include "support/worked_example.h"
#include "ui/Pakmor.h"
#include "win32/win32_platform.h"
#include "win32/win32_text.h"
#include "win32/window_view.h"

namespace {

namespace fs = std::filesystem;
using forms::Kind;
using pakmor_win32::Utf8;
using pakmor_win32::Wide;
using pakmor_win32::WindowView;
using Clock = std::chrono::steady_clock;

std::string ReadFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}
void WriteFile(const fs::path& p, const std::string& bytes) { std::ofstream(p, std::ios::binary) << bytes; }

std::string TextOf(HWND h) {
  wchar_t buffer[4096] = {};
  ::GetWindowTextW(h, buffer, 4096);
  return Utf8(buffer);
}

// A box or dialog in front: its title, its text (a message box's) and the window itself.
struct SeenBox {
  std::string title, text;
};

// What a person does in the modal boxes and dialogs, one step per box, run from a timer that
// the boxes' own message loops dispatch.
class ModalDriver {
 public:
  using Step = std::function<void(HWND box)>;
  ModalDriver() {
    current_ = this;
    timer_ = ::SetTimer(nullptr, 0, 50, &ModalDriver::Tick);
  }
  ~ModalDriver() {
    ::KillTimer(nullptr, timer_);
    current_ = nullptr;
  }
  ModalDriver& then(Step step) {
    steps_.push_back(std::move(step));
    return *this;
  }
  bool allStepsRan() const { return steps_.empty(); }
  std::vector<SeenBox> seen;

 private:
  static void CALLBACK Tick(HWND, UINT, UINT_PTR, DWORD) {
    ModalDriver* d = current_;
    if (!d || d->busy_) return;
    HWND box = nullptr;
    ::EnumThreadWindows(
        ::GetCurrentThreadId(),
        [](HWND h, LPARAM out) -> BOOL {
          wchar_t cls[32] = {};
          ::GetClassNameW(h, cls, 32);
          if (std::wstring(cls) == L"#32770" && ::IsWindowVisible(h)) {
            *reinterpret_cast<HWND*>(out) = h;
            return FALSE;
          }
          return TRUE;
        },
        reinterpret_cast<LPARAM>(&box));
    if (!box || box == d->last_) return;
    d->last_ = box;
    d->busy_ = true;
    d->seen.push_back({TextOf(box), TextOf(::GetDlgItem(box, 0xFFFF))});
    if (!d->steps_.empty()) {
      Step step = std::move(d->steps_.front());
      d->steps_.pop_front();
      step(box);
    } else {
      ::PostMessageW(box, WM_COMMAND, IDCANCEL, 0);  // a box nobody expected: the test sees it in `seen`
    }
    d->busy_ = false;
  }
  static inline ModalDriver* current_ = nullptr;
  UINT_PTR timer_ = 0;
  std::deque<Step> steps_;
  HWND last_ = nullptr;
  bool busy_ = false;
};

// ---- The system's input ----

void Send(std::vector<INPUT> inputs) { ::SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT)); }

INPUT Key(WORD vk, bool up) {
  INPUT in{};
  in.type = INPUT_KEYBOARD;
  in.ki.wVk = vk;
  in.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
  return in;
}

INPUT MoveTo(POINT screen) {
  const int w = ::GetSystemMetrics(SM_CXSCREEN), h = ::GetSystemMetrics(SM_CYSCREEN);
  INPUT move{};
  move.type = INPUT_MOUSE;
  move.mi.dx = static_cast<LONG>((screen.x * 65536L + w / 2) / w);
  move.mi.dy = static_cast<LONG>((screen.y * 65536L + h / 2) / h);
  move.mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
  return move;
}

void ClickAt(POINT screen, bool twice = false) {
  const INPUT move = MoveTo(screen);
  INPUT down = move, up = move;
  down.mi.dwFlags = MOUSEEVENTF_LEFTDOWN | MOUSEEVENTF_ABSOLUTE;
  up.mi.dwFlags = MOUSEEVENTF_LEFTUP | MOUSEEVENTF_ABSOLUTE;
  std::vector<INPUT> all{move, down, up};
  if (twice) all.insert(all.end(), {down, up});
  Send(all);
}

void Click(HWND h, bool twice = false) {
  RECT r;
  ::GetWindowRect(h, &r);
  ClickAt({(r.left + r.right) / 2, (r.top + r.bottom) / 2}, twice);
}

void Type(const std::string& text) {
  std::vector<INPUT> all;
  for (wchar_t c : Wide(text)) {
    INPUT in{};
    in.type = INPUT_KEYBOARD;
    in.ki.wScan = c;
    in.ki.dwFlags = KEYEVENTF_UNICODE;
    all.push_back(in);
    in.ki.dwFlags |= KEYEVENTF_KEYUP;
    all.push_back(in);
  }
  Send(all);
}

void Press(std::vector<WORD> keys) {
  std::vector<INPUT> all;
  for (WORD k : keys) all.push_back(Key(k, false));
  for (auto k = keys.rbegin(); k != keys.rend(); ++k) all.push_back(Key(*k, true));
  Send(all);
}

// ---- The fixture ----

std::string ExampleFile() { return test_support::Crlf(test_support::WorkedLines()); }

class Windows : public ::testing::Test {
 protected:
  void SetUp() override {
    static int n = 0;
    dir = fs::temp_directory_path() /
          ("pakmor_window_" + std::to_string(::GetCurrentProcessId()) + "_" + std::to_string(n++));
    fs::remove_all(dir);
    fs::create_directories(dir / "input" / "alpha");
    fs::create_directories(dir / "input" / "beta");
    WriteFile(dir / "input.dat", ExampleFile());
    ::SetCurrentDirectoryW(dir.wstring().c_str());
    program = std::make_unique<Pakmor>(platform);
    mainView = std::make_unique<WindowView>(*program->main, platform);
    warningView = std::make_unique<WindowView>(*program->frmWarning, platform);
    chooserView = std::make_unique<WindowView>(*program->Fdir, platform);
    mainView->setEndsProgram(true);
    warningView->setOwner(mainView.get());
    chooserView->setOwner(mainView.get());
  }
  void TearDown() override {
    chooserView.reset();
    warningView.reset();
    mainView.reset();
    program.reset();
    // The program's end posts a quit; it must not end the next test's loop.
    MSG msg;
    while (::PeekMessageW(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
    }
    ::SetCurrentDirectoryW(fs::temp_directory_path().wstring().c_str());
    std::error_code ec;
    fs::remove_all(dir, ec);
  }

  // Runs the program's loop until done holds, or for `most` at the longest.
  bool pump(const std::function<bool()>& done, std::chrono::milliseconds most = std::chrono::milliseconds(3000)) {
    const UINT_PTR tick = ::SetTimer(nullptr, 0, 10, nullptr);
    const auto deadline = Clock::now() + most;
    platform.runLoop([&] { return done() || Clock::now() > deadline; });
    ::KillTimer(nullptr, tick);
    return done();
  }
  void settle(int ms = 150) {
    pump([] { return false; }, std::chrono::milliseconds(ms));
  }
  void start() {
    program->Start();
    ASSERT_TRUE(pump([&] { return ::IsWindowVisible(mainView->hwnd()) != 0; }, std::chrono::milliseconds(20000)));
    settle(300);
  }
  Tmain& m() { return *program->main; }
  HWND h(const forms::Control* c) { return mainView->handleFor(*c); }
  void showPage(forms::TabSheet* page) {
    HWND tabs = h(m().PageControl1);
    const auto pages = m().PageControl1->pages();
    const int index = static_cast<int>(std::find(pages.begin(), pages.end(), page) - pages.begin());
    RECT r;
    TabCtrl_GetItemRect(tabs, index, &r);
    POINT p{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    ::ClientToScreen(tabs, &p);
    ClickAt(p);
    ASSERT_TRUE(pump([&] { return m().PageControl1->activePage() == index; }));
    settle();
  }
  // Each page in turn, as a person opens them: every page's controls are made then.
  void showEveryPage() {
    for (forms::TabSheet* page : m().PageControl1->pages()) showPage(page);
  }
  // Clicks into the box, puts the cursor at its end and types.
  void typeInto(forms::Edit* box, const std::string& keys) {
    Click(h(box));
    settle(50);
    Press({VK_END});
    Type(keys);
    settle();
  }
  // Clicks into the box, selects its text and types over it.
  void typeOver(forms::Edit* box, const std::string& keys) {
    Click(h(box));
    settle(50);
    Press({VK_HOME});
    Press({VK_SHIFT, VK_END});
    Type(keys);
    settle();
  }
  // The inside of the window (with another window over it, when given).
  void saveShot(HWND window, const std::string& name, HWND over = nullptr);

  fs::path dir;
  pakmor_win32::Win32Platform platform;
  std::unique_ptr<Pakmor> program;
  std::unique_ptr<WindowView> mainView, warningView, chooserView;
};

// What the headless editor writes for the same actions, given as the model's user calls.
std::string HeadlessSave(const fs::path& folder,
                         const std::function<void(Tmain&, testing_support::ScriptedPlatform&)>& act,
                         char separator = '.') {
  fs::create_directories(folder);
  WriteFile(folder / "input.dat", ExampleFile());
  testing_support::ScriptedPlatform platform;
  platform.cwd = folder.generic_string();
  platform.separator = separator;
  Pakmor program(platform);
  program.Start();
  act(*program.main, platform);
  return ReadFile(folder / "input.dat");
}

// ---- Places ----

// A native window's rectangle in its parent's client area.
RECT PlaceInParent(HWND h) {
  RECT r;
  ::GetWindowRect(h, &r);
  ::MapWindowPoints(nullptr, ::GetParent(h), reinterpret_cast<POINT*>(&r), 2);
  return r;
}

void ExpectAtModelPlace(const WindowView& view, const forms::Control& c) {
  SCOPED_TRACE(view.model().name() + "." + c.name());
  HWND hwnd = view.handleFor(c);
  ASSERT_NE(hwnd, nullptr);
  const forms::Rect want = forms::ScaledRect(c.bounds(), view.scale());
  // A frame and a tab control fill the panel that holds their children.
  const bool panel = c.kind() == Kind::GroupBox || c.kind() == Kind::RadioGroup || c.kind() == Kind::PageControl;
  if (panel) {
    const RECT frame = PlaceInParent(hwnd);
    EXPECT_EQ(frame.left, 0);
    EXPECT_EQ(frame.top, 0);
  }
  const RECT got = PlaceInParent(panel ? ::GetParent(hwnd) : hwnd);
  switch (c.kind()) {
    case Kind::Window: {
      RECT client;
      ::GetClientRect(hwnd, &client);
      // The inside's size, scaled as a size (its screen place is the window manager's).
      const forms::Rect model = view.model().clientBounds();
      const forms::Rect inside = forms::ScaledRect({0, 0, model.width, model.height}, view.scale());
      EXPECT_EQ(client.right, inside.width);
      EXPECT_EQ(client.bottom, inside.height);
      break;
    }
    case Kind::TabSheet: break;  // the page control places its pages
    case Kind::StatusBar: {
      RECT client;
      ::GetClientRect(::GetParent(hwnd), &client);
      EXPECT_EQ(got.left, 0);
      EXPECT_EQ(got.right, client.right);
      EXPECT_EQ(got.bottom, client.bottom);
      EXPECT_EQ(got.bottom - got.top, want.height);
      break;
    }
    case Kind::Label:
    case Kind::CheckBox:
      // A caption grows its control to the right (and a label downwards), never to the left.
      EXPECT_EQ(got.left, want.left);
      EXPECT_EQ(got.top, want.top);
      EXPECT_GE(got.right - got.left,
                c.kind() == Kind::Label && static_cast<const forms::Label&>(c).autoSize() ? 1 : want.width);
      EXPECT_GE(got.bottom - got.top, c.kind() == Kind::Label ? 1 : want.height);
      break;
    default:
      EXPECT_EQ(got.left, want.left);
      EXPECT_EQ(got.top, want.top);
      EXPECT_EQ(got.right - got.left, want.width);
      EXPECT_EQ(got.bottom - got.top, want.height);
      break;
  }
  for (auto& child : c.children()) ExpectAtModelPlace(view, *child);
}

TEST_F(Windows, EveryNativeControlSitsWhereTheModelPutsIt) {
  start();
  // A page's controls are made when it is first shown, as a person opens it.
  ASSERT_EQ(h(m().Edit13), nullptr);
  showEveryPage();
  for (const WindowView* v : {mainView.get(), warningView.get(), chooserView.get()}) ExpectAtModelPlace(*v, v->model());
  // The radio buttons lie inside their frame, one below the other.
  const auto radios = mainView->radioButtons(*m().RadioGroup1);
  ASSERT_EQ(radios.size(), 2u);
  EXPECT_LT(PlaceInParent(radios[0]).bottom, PlaceInParent(radios[1]).bottom);
}

// What changed on a page before it was first shown is there when it is.
TEST_F(Windows, APageFirstShownShowsTheModelAsItIsThen) {
  start();
  m().CheckBox3->setChecked(!m().CheckBox3->checked());
  m().Edit13->setText("7.25");
  m().Edit13->setEnabled(!m().Edit13->enabled());
  m().Edit14->setVisible(false);
  showPage(m().TabSheet4);
  ASSERT_NE(h(m().Edit13), nullptr);
  EXPECT_EQ(::SendMessageW(h(m().CheckBox3), BM_GETCHECK, 0, 0) == BST_CHECKED, m().CheckBox3->checked());
  EXPECT_EQ(TextOf(h(m().Edit13)), "7.25");
  EXPECT_EQ(::IsWindowEnabled(h(m().Edit13)) != 0, m().Edit13->enabled());
  EXPECT_FALSE(::IsWindowVisible(h(m().Edit14)));
  // And it follows the model from then on.
  m().Edit13->setText("8");
  EXPECT_EQ(TextOf(h(m().Edit13)), "8");
}

// ---- Typing and clicking ----

TEST_F(Windows, TypingClickingAndCtrlSSaveWhatTheHeadlessEditorSaves) {
  start();
  ASSERT_FALSE(::IsWindowEnabled(h(m().ButtonSave)));
  typeInto(m().Edit11, "0");  // Repeat Runs 10 -> 100
  EXPECT_EQ(m().Edit11->text(), "100");
  EXPECT_TRUE(::IsWindowEnabled(h(m().ButtonSave)));

  showPage(m().TabSheet2);  // Run Options: the heuristic off, then the iterative improvement on
  const bool heuristic = m().cbxHeuroOn->checked();
  Click(h(m().cbxHeuroOn));
  ASSERT_TRUE(pump([&] { return m().cbxHeuroOn->checked() != heuristic; }));
  showPage(m().TabSheet4);  // Cost Threshold: enabled, with a threshold typed
  const bool threshold = m().CheckBox3->checked();
  Click(h(m().CheckBox3));
  ASSERT_TRUE(pump([&] { return m().CheckBox3->checked() != threshold; }));
  typeInto(m().Edit13, "5");
  showPage(m().TabSheet3);  // Annealing: a cooling factor typed over, and the final temperature follows
  const std::string finalBefore = m().Label16->caption();
  typeOver(m().Edit6, "0.95");
  ASSERT_TRUE(pump([&] { return m().Edit6->text() == "0.95"; }));
  EXPECT_NE(m().Label16->caption(), finalBefore);
  EXPECT_EQ(TextOf(h(m().Label16)), m().Label16->caption());
  settle();
  Press({VK_CONTROL, 'S'});
  const std::string before = test_support::Crlf(test_support::WorkedLines());
  ASSERT_TRUE(pump([&] { return ReadFile(dir / "input.dat") != before; }));
  settle();

  const std::string edit13 = m().Edit13->text();
  const std::string headless = HeadlessSave(dir / "headless", [&](Tmain& t, testing_support::ScriptedPlatform&) {
    t.Edit11->userSetText("100");
    t.cbxHeuroOn->userClick();
    t.CheckBox3->userClick();
    t.Edit13->userSetText(edit13);
    t.Edit6->userSetText("0.95");
    t.ButtonSave->userClick();
  });
  EXPECT_EQ(ReadFile(dir / "input.dat"), headless);
  EXPECT_FALSE(::IsWindowEnabled(h(m().ButtonSave)));
}

TEST_F(Windows, TabWalksThePagesInTheModelsOrder) {
  start();
  auto walk = [&](HWND from, int steps) {
    ::SetFocus(from);
    settle(50);
    std::vector<std::string> names;
    for (int i = 0; i < steps; ++i) {
      forms::Control* c = mainView->controlAt(::GetFocus());
      names.push_back(c ? c->name() : "?");
      Press({VK_TAB});
      settle(50);
    }
    return names;
  };
  // Save is disabled and the hidden button is no stop; on the Problem page the Boundaries group
  // comes before the Miscellaneous group above it, then the radio group's selected item.
  EXPECT_EQ(walk(h(m().Button1), 8), (std::vector<std::string>{"Button1", "Button3", "PageControl1", "Edit3", "Edit11",
                                                               "RadioGroup1", "ButtonSaveAs", "Button1"}));
  showPage(m().TabSheet6);
  EXPECT_EQ(walk(h(m().Button3), 5),
            (std::vector<std::string>{"Button3", "PageControl1", "Button4", "Edit17", "Edit12"}));
}

TEST_F(Windows, TheWheelTurnsAComboBoxOnlyWithTheFocus) {
  start();
  showPage(m().TabSheet2);
  forms::ComboBox* combo = m().ComboBox4;
  ASSERT_TRUE(combo->canAct());
  const int before = combo->itemIndex();
  RECT r;
  ::GetWindowRect(h(combo), &r);
  auto wheel = [&] {
    ClickAt({r.left + 5, r.top - 200});  // nowhere: moves the mouse away first
    INPUT in{};
    in.type = INPUT_MOUSE;
    const int w = ::GetSystemMetrics(SM_CXSCREEN), hgt = ::GetSystemMetrics(SM_CYSCREEN);
    in.mi.dx = static_cast<LONG>(((r.left + r.right) / 2 * 65536L) / w);
    in.mi.dy = static_cast<LONG>(((r.top + r.bottom) / 2 * 65536L) / hgt);
    in.mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
    INPUT turn{};
    turn.type = INPUT_MOUSE;
    turn.mi.mouseData = static_cast<DWORD>(-WHEEL_DELTA);
    turn.mi.dwFlags = MOUSEEVENTF_WHEEL;
    Send({in, turn});
    settle(200);
  };
  ::SetFocus(h(m().cbxAnnealOn));
  wheel();
  EXPECT_EQ(combo->itemIndex(), before) << "the focus is elsewhere";
  ::SetFocus(h(combo));
  settle(50);
  wheel();
  EXPECT_NE(combo->itemIndex(), before) << "the focus is in the box";
}

// ---- Hints ----

// The windows of a thread's tooltips (the view's own and the tab control's).
std::vector<HWND> Tooltips() {
  std::vector<HWND> found;
  ::EnumThreadWindows(
      ::GetCurrentThreadId(),
      [](HWND h, LPARAM out) -> BOOL {
        wchar_t cls[32] = {};
        ::GetClassNameW(h, cls, 32);
        if (std::wstring(cls) == TOOLTIPS_CLASSW) reinterpret_cast<std::vector<HWND>*>(out)->push_back(h);
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&found));
  return found;
}

// The tooltip window that holds a view's hints: owned by its window and no tab control's.
HWND HintsOf(const WindowView& view, HWND tabs) {
  for (HWND t : Tooltips())
    if (::GetWindow(t, GW_OWNER) == view.hwnd() && (!tabs || t != TabCtrl_GetToolTips(tabs))) return t;
  return nullptr;
}

// Each tool of a tooltip window: the native window it watches and its text.
std::map<HWND, std::string> ToolsOf(HWND tooltip) {
  std::map<HWND, std::string> tools;
  const int count = static_cast<int>(::SendMessageW(tooltip, TTM_GETTOOLCOUNT, 0, 0));
  for (int i = 0; i < count; ++i) {
    TOOLINFOW info{};
    info.cbSize = sizeof info;
    // The tabs' tools are rectangles of the page control's; they show in the mouse's test.
    if (!::SendMessageW(tooltip, TTM_ENUMTOOLSW, i, reinterpret_cast<LPARAM>(&info)) || !(info.uFlags & TTF_IDISHWND))
      continue;
    wchar_t text[1024] = {};
    info.lpszText = text;
    ::SendMessageW(tooltip, TTM_GETTEXTW, 1024, reinterpret_cast<LPARAM>(&info));
    tools[reinterpret_cast<HWND>(info.uId)] = Utf8(text);
  }
  return tools;
}

// The tools of a view are its controls' shown hints: each tool's text is the shown hint of the
// control it watches, and a control with a shown hint has a tool on the window that shows it, on
// each radio button and on a combo box's text field.
void ExpectToolsAreTheShownHints(const WindowView& view, HWND tooltip) {
  const auto tools = ToolsOf(tooltip);
  for (const auto& [window, text] : tools) {
    const forms::Control* c = view.controlAt(window);
    ASSERT_NE(c, nullptr) << text;
    EXPECT_EQ(text, c->shownHint()) << c->name();
    EXPECT_FALSE(text.empty()) << c->name();
  }
  std::vector<const forms::Control*> all{&view.model()};
  for (std::size_t i = 0; i < all.size(); ++i)
    for (auto& child : all[i]->children()) all.push_back(child.get());
  for (const forms::Control* c : all) {
    if (c->shownHint().empty() || c->kind() == Kind::Window || c->kind() == Kind::TabSheet) continue;
    SCOPED_TRACE(c->name());
    const HWND shows = view.handleFor(*c);
    EXPECT_TRUE(tools.contains(shows) || tools.contains(::GetParent(shows)));
    for (HWND radio : view.radioButtons(*c)) EXPECT_TRUE(tools.contains(radio));
    COMBOBOXINFO combo{};
    combo.cbSize = sizeof combo;
    if (c->kind() == Kind::ComboBox && ::GetComboBoxInfo(shows, &combo)) {
      EXPECT_TRUE(tools.contains(combo.hwndItem));
    }
  }
}

TEST_F(Windows, EveryShownHintIsATooltipAndARunTimeChangeIsFollowed) {
  start();
  showEveryPage();
  HWND tabs = h(m().PageControl1);
  for (const WindowView* v : {mainView.get(), warningView.get(), chooserView.get()}) {
    SCOPED_TRACE(v->model().name());
    const HWND tooltip = HintsOf(*v, v == mainView.get() ? tabs : nullptr);
    ASSERT_NE(tooltip, nullptr);
    ExpectToolsAreTheShownHints(*v, tooltip);
  }
  const HWND tooltip = HintsOf(*mainView, tabs);
  auto tools = [&] { return ToolsOf(tooltip); };
  ASSERT_EQ(tools()[h(m().Button1)], "Loads options");
  EXPECT_FALSE(tools().contains(h(m().ButtonSaveAs)));
  EXPECT_FALSE(tools().contains(h(m().Edit15)));  // no hint of its own

  struct Case {
    const char* what;
    std::function<void()> change;
    std::function<bool()> shows;
  };
  const std::vector<Case> cases{
      {"a new hint", [&] { m().Edit3->setHint("Boundary"); }, [&] { return tools()[h(m().Edit3)] == "Boundary"; }},
      {"a hint cleared", [&] { m().Edit11->setHint(""); }, [&] { return !tools().contains(h(m().Edit11)); }},
      {"a hint given", [&] { m().Edit15->setHint("Units"); }, [&] { return tools()[h(m().Edit15)] == "Units"; }},
      {"a control's own setting off", [&] { m().Button1->setShowHint(false); },
       [&] { return !tools().contains(h(m().Button1)); }},
      {"the page control's setting off, for every control on the pages", [&] { m().PageControl1->setShowHint(false); },
       [&] { return tools().size() == 2 && tools().contains(h(m().Button3)); }},
      {"on again", [&] { m().PageControl1->setShowHint(true); },
       [&] { return tools()[h(m().Edit20)] == "Also known as the Planning Unit versus Conservation Feature file"; }},
      {"the window's setting on reaches the buttons that take it",
       [&] {
         m().ButtonSaveAs->setHint("Saves under a new name");
         m().setShowHint(true);
       },
       [&] { return tools()[h(m().ButtonSaveAs)] == "Saves under a new name"; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.change();
    EXPECT_TRUE(c.shows());
    ExpectToolsAreTheShownHints(*mainView, tooltip);
  }
}

// The tooltip that shows, if one shows within a while, and its text.
std::string ShownTip(std::chrono::milliseconds wait, const std::function<void(int)>& pump) {
  const auto deadline = Clock::now() + wait;
  while (Clock::now() < deadline) {
    for (HWND t : Tooltips())
      if (::IsWindowVisible(t)) return TextOf(t);
    pump(20);
  }
  return "";
}

TEST_F(Windows, TheMouseRestingOnAControlShowsItsHint) {
  start();
  m().TabSheet3->setHint("Options of the annealing");  // the pages have none of their own
  ASSERT_FALSE(m().ComboBox1->enabled());              // the example's run mode has no heuristic
  auto centre = [](HWND w) {
    RECT r;
    ::GetWindowRect(w, &r);
    return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
  };
  struct Case {
    const char* what;
    forms::TabSheet* page;
    std::function<POINT()> where;
    std::string tip;
    const char* shot = nullptr;  // a screenshot of the window with the tip
  };
  const std::vector<Case> cases{
      {"Load", nullptr, [&] { return centre(h(m().Button1)); }, "Loads options", "tooltip-Load"},
      {"Save As", nullptr, [&] { return centre(h(m().ButtonSaveAs)); }, ""},
      {"the radio group's frame beside its buttons", nullptr,
       [&] {
         RECT r;
         ::GetWindowRect(h(m().RadioGroup1), &r);
         return POINT{r.left + 4, (r.top + r.bottom) / 2};
       },
       "Use Freeform style (included for backward compatibility)"},
      {"a tab", nullptr,
       [&] {
         RECT r;
         TabCtrl_GetItemRect(h(m().PageControl1), 2, &r);
         POINT p{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
         ::ClientToScreen(h(m().PageControl1), &p);
         return p;
       },
       "Options of the annealing", "tooltip-tab"},
      {"a disabled combo box's text field", m().TabSheet2,
       [&] {
         COMBOBOXINFO info{};
         info.cbSize = sizeof info;
         ::GetComboBoxInfo(h(m().ComboBox1), &info);
         return centre(info.hwndItem);
       },
       "Heuristic Type", "tooltip-disabled-combo"},
      {"a label", m().TabSheet6, [&] { return centre(h(m().Label26)); }, "Optional File"},
  };
  RECT status;
  ::GetWindowRect(h(m().StatusBar1), &status);
  const POINT away{status.left + 5, (status.top + status.bottom) / 2};
  auto wait = [&](int ms) { settle(ms); };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.page) showPage(c.page);
    Send({MoveTo(away)});
    ASSERT_TRUE(pump([] {
      for (HWND t : Tooltips())
        if (::IsWindowVisible(t)) return false;
      return true;
    }));
    Send({MoveTo(c.where())});
    settle(50);
    Send({MoveTo({c.where().x + 1, c.where().y})});  // a rest is a move, then none
    const std::string tip = ShownTip(std::chrono::milliseconds(c.tip.empty() ? 1500 : 4000), wait);
    EXPECT_EQ(tip, c.tip);
    if (!c.shot) continue;
    settle(300);  // the tip paints itself once shown
    for (HWND t : Tooltips())
      if (::IsWindowVisible(t)) saveShot(mainView->hwnd(), c.shot, t);
  }
}

// A file dialog of the system (Open, Save As): the name typed there, then OK.
ModalDriver::Step FileNameStep(const fs::path& file) {
  return [file](HWND dialog) {
    HWND name = ::GetDlgItem(dialog, 0x47c);        // the file name box (cmb13)
    if (!name) name = ::GetDlgItem(dialog, 0x480);  // the classic one (edt1)
    ::SetWindowTextW(name, file.wstring().c_str());
    Click(::GetDlgItem(dialog, IDOK));
  };
}

ModalDriver::Step PressStep(int button) {
  return [button](HWND box) { Click(::GetDlgItem(box, button)); };
}

TEST_F(Windows, SaveAsInBothStylesThroughTheSystemsDialog) {
  start();
  const auto radios = mainView->radioButtons(*m().RadioGroup1);
  ModalDriver driver;
  // The traditional style warns that it does not hold every option.
  driver.then(PressStep(IDOK)).then(FileNameStep(dir / "traditional.dat")).then(FileNameStep(dir / "freeform.dat"));
  Click(radios[0]);
  ASSERT_TRUE(pump([&] { return m().RadioGroup1->itemIndex() == 0; }));
  Click(h(m().ButtonSaveAs));
  ASSERT_TRUE(pump([&] { return fs::exists(dir / "traditional.dat"); }));
  settle(300);
  Click(radios[1]);
  ASSERT_TRUE(pump([&] { return m().RadioGroup1->itemIndex() == 1; }));
  Click(h(m().ButtonSaveAs));
  ASSERT_TRUE(pump([&] { return fs::exists(dir / "freeform.dat"); }));
  settle(300);
  EXPECT_TRUE(driver.allStepsRan());
  ASSERT_GE(driver.seen.size(), 3u);

  const fs::path other = dir / "headless";
  const std::string traditional = [&] {
    HeadlessSave(other, [&](Tmain& t, testing_support::ScriptedPlatform& p) {
      p.fileChoices.push_back((other / "traditional.dat").generic_string());
      p.fileChoices.push_back((other / "freeform.dat").generic_string());
      t.RadioGroup1->userSelect(0);
      t.ButtonSaveAs->userClick();
      t.RadioGroup1->userSelect(1);
      t.ButtonSaveAs->userClick();
    });
    return ReadFile(other / "traditional.dat");
  }();
  EXPECT_EQ(ReadFile(dir / "traditional.dat"), traditional);
  EXPECT_EQ(ReadFile(dir / "freeform.dat"), ReadFile(other / "freeform.dat"));
  EXPECT_NE(traditional, ReadFile(other / "freeform.dat"));
}

// Load through the system's Open dialog: a traditional file from another folder, its values in
// the native controls and its name in the status bar.
TEST_F(Windows, LoadReadsATraditionalFileThroughTheSystemsDialog) {
  const fs::path other = dir / "other";
  HeadlessSave(other, [&](Tmain& t, testing_support::ScriptedPlatform& p) {
    p.fileChoices.push_back((other / "traditional.dat").generic_string());
    t.Edit11->userSetText("25");
    t.RadioGroup1->userSelect(0);
    t.ButtonSaveAs->userClick();
  });
  ASSERT_TRUE(fs::exists(other / "traditional.dat"));
  start();
  // The style is chosen first (its warning box), then Load drops that change (a question).
  ModalDriver driver;
  driver.then(PressStep(IDOK)).then(PressStep(IDYES)).then(FileNameStep(other / "traditional.dat"));
  const auto radios = mainView->radioButtons(*m().RadioGroup1);
  ASSERT_EQ(radios.size(), 2u);
  Click(radios[0]);
  ASSERT_TRUE(pump([&] { return m().RadioGroup1->itemIndex() == 0 && driver.seen.size() == 1; }));
  settle();
  Click(h(m().Button1));
  ASSERT_TRUE(pump([&] { return m().Edit11->text() == "25"; }));
  settle(300);
  EXPECT_TRUE(driver.allStepsRan());
  ASSERT_EQ(driver.seen.size(), 3u);
  EXPECT_EQ(driver.seen[1].text, "Load without saving changes?");
  EXPECT_EQ(TextOf(h(m().Edit11)), "25");
  EXPECT_FALSE(::IsWindowEnabled(h(m().ButtonSave)));
  EXPECT_EQ(::SendMessageW(radios[0], BM_GETCHECK, 0, 0), BST_CHECKED);
  EXPECT_EQ(TextOf(h(m().StatusBar1)), m().StatusBar1->text());
  EXPECT_NE(m().StatusBar1->text().find("traditional.dat"), std::string::npos);
}

// ---- The regional decimal separator ----

// The user's decimal separator, as the system's region settings set it, while this lives.
class UserDecimalSeparator {
 public:
  explicit UserDecimalSeparator(const wchar_t* point) {
    ::GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_SDECIMAL, old_, 8);
    ::SetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_SDECIMAL, point);
  }
  ~UserDecimalSeparator() { ::SetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_SDECIMAL, old_); }
  UserDecimalSeparator(const UserDecimalSeparator&) = delete;
  UserDecimalSeparator& operator=(const UserDecimalSeparator&) = delete;

 private:
  wchar_t old_[8] = {};
};

// The default region's point, and a comma set in the region settings.
class RegionalSeparator : public Windows, public ::testing::WithParamInterface<char> {};

TEST_P(RegionalSeparator, TheBoxesUseTheUsersSeparatorAndTheFileThePoint) {
  const char sep = GetParam(), other = sep == ',' ? '.' : ',';
  std::optional<UserDecimalSeparator> region;
  if (sep != '.') region.emplace(L",");
  ASSERT_EQ(platform.decimalSeparator(), sep);
  auto local = [sep](std::string number) {
    std::replace(number.begin(), number.end(), '.', sep);
    return number;
  };
  start();
  // The file's numbers (PROP 0.5, COOLFAC 0.99) as the boxes show them, and the final
  // temperature worked out from them.
  showPage(m().TabSheet5);
  EXPECT_EQ(TextOf(h(m().Edit8)), local("0.5"));
  showPage(m().TabSheet3);
  EXPECT_EQ(TextOf(h(m().Edit6)), local("0.99"));
  EXPECT_EQ(TextOf(h(m().Label16)), m().Label16->caption());
  EXPECT_NE(m().Label16->caption().find(sep), std::string::npos) << m().Label16->caption();

  showPage(m().TabSheet1);
  typeOver(m().Edit3, local("2.5"));
  showPage(m().h);
  const std::string wrong = std::string("0") + other + "75";
  typeOver(m().Edit19, wrong);
  const std::string before = ReadFile(dir / "input.dat");
  ModalDriver driver;
  driver.then(PressStep(IDOK));
  Click(h(m().ButtonSave));
  ASSERT_TRUE(pump([&] { return driver.allStepsRan() && ::IsWindowEnabled(mainView->hwnd()); }));
  settle();
  EXPECT_EQ(ReadFile(dir / "input.dat"), before);
  typeOver(m().Edit19, local("0.75"));
  Press({VK_CONTROL, 'S'});
  ASSERT_TRUE(pump([&] { return ReadFile(dir / "input.dat") != before; }));
  settle();

  std::vector<std::string> boxes;
  const std::string headless = HeadlessSave(
      dir / "headless",
      [&](Tmain& t, testing_support::ScriptedPlatform& p) {
        t.Edit3->userSetText(local("2.5"));
        t.Edit19->userSetText(wrong);
        t.ButtonSave->userClick();
        t.Edit19->userSetText(local("0.75"));
        t.ButtonSave->userClick();
        boxes = p.texts();
      },
      sep);
  ASSERT_EQ(driver.seen.size(), 1u);
  EXPECT_EQ(driver.seen[0].text, "'" + wrong + "' is not a valid floating point value.");
  EXPECT_EQ(boxes, std::vector<std::string>{driver.seen[0].text});
  const std::string saved = ReadFile(dir / "input.dat");
  EXPECT_EQ(saved, headless);
  EXPECT_NE(saved.find("BLM  2.50000000000000E+0000\r\n"), std::string::npos);
  EXPECT_NE(saved.find("MISSLEVEL  7.50000000000000E-0001\r\n"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Windows, RegionalSeparator, ::testing::Values('.', ','),
                         [](const auto& info) { return info.param == '.' ? "Point" : "Comma"; });

// ---- Boxes ----

TEST_F(Windows, ABadNumberOnSaveShowsTheErrorBoxAndWritesNothing) {
  start();
  const std::string before = ReadFile(dir / "input.dat");
  typeInto(m().Edit3, "x");
  ModalDriver driver;
  driver.then(PressStep(IDOK));
  Click(h(m().ButtonSave));
  ASSERT_TRUE(pump([&] { return driver.allStepsRan() && ::IsWindowEnabled(mainView->hwnd()); }));
  settle();
  ASSERT_EQ(driver.seen.size(), 1u);
  EXPECT_EQ(driver.seen[0].title, "Pakmor");
  EXPECT_EQ(driver.seen[0].text, "'1x' is not a valid floating point value.");
  EXPECT_EQ(ReadFile(dir / "input.dat"), before);
}

// After the box, the person is at the box at fault, on a page not shown before: the page is
// made and shown, and the keyboard is in the box with its text selected.
TEST_F(Windows, ARefusedSaveTakesThePersonToTheBoxAtFaultOnAPageNotYetShown) {
  start();
  ASSERT_EQ(h(m().Edit19), nullptr);
  m().Edit19->userSetText("x1");  // as typed there earlier
  ModalDriver driver;
  driver.then(PressStep(IDOK));
  Press({VK_CONTROL, 'S'});
  ASSERT_TRUE(pump([&] { return driver.allStepsRan() && ::IsWindowEnabled(mainView->hwnd()); }));
  settle();
  ASSERT_EQ(driver.seen.size(), 1u);
  EXPECT_EQ(driver.seen[0].text, "'x1' is not a valid floating point value.");
  EXPECT_EQ(m().PageControl1->activePage(), 4);
  ASSERT_NE(h(m().Edit19), nullptr);
  EXPECT_TRUE(::IsWindowVisible(h(m().Edit19)));
  EXPECT_EQ(::GetFocus(), h(m().Edit19));
  EXPECT_EQ(TextOf(h(m().Edit19)), "x1");
  DWORD from = 0, to = 0;
  ::SendMessageW(h(m().Edit19), EM_GETSEL, reinterpret_cast<WPARAM>(&from), reinterpret_cast<LPARAM>(&to));
  EXPECT_EQ(from, 0u);
  EXPECT_EQ(to, 2u);
}

TEST_F(Windows, TheSavesChecksShowEachFindingThenTheCount) {
  start();
  Click(h(m().Edit3));
  settle(50);
  Press({VK_HOME});
  Type("-");  // Boundary Modifier -1
  settle();
  ModalDriver driver;
  driver.then(PressStep(IDOK)).then(PressStep(IDOK));
  Click(h(m().ButtonSave));
  ASSERT_TRUE(
      pump([&] { return driver.allStepsRan() && driver.seen.size() == 2 && ::IsWindowEnabled(mainView->hwnd()); }));
  EXPECT_EQ(driver.seen[0].text, "Boundary modifier must be greater than or equal to 0");
  EXPECT_EQ(driver.seen[1].text, "1 errors must be corrected before saving.");
  for (const SeenBox& box : driver.seen) EXPECT_EQ(box.title, "Pakmor");
}

TEST_F(Windows, AFileBrowsePicksANameThroughTheSystemsDialog) {
  start();
  showPage(m().TabSheet6);
  ModalDriver driver;
  // A file outside the input folder: the name is taken, and a warning says so.
  driver.then(FileNameStep(dir / "species.dat")).then(PressStep(IDOK));
  Click(h(m().Button6));
  ASSERT_TRUE(pump([&] { return m().Edit12->text() == "species.dat" && driver.allStepsRan(); }));
  ASSERT_TRUE(pump([&] { return driver.seen.size() == 2 && ::IsWindowEnabled(mainView->hwnd()); }));
  EXPECT_EQ(driver.seen[1].text, "Warning: This file is not in the current input directory.");
  EXPECT_EQ(TextOf(h(m().Edit12)), "species.dat");
  EXPECT_TRUE(::IsWindowEnabled(h(m().ButtonSave)));
}

// Ctrl+O and Ctrl+Shift+S open the system's dialogs as Load and Save As do; cancelled, they
// change nothing.
TEST_F(Windows, TheFileShortcutsOpenTheSystemsDialogs) {
  start();
  const std::string before = ReadFile(dir / "input.dat");
  const struct {
    std::vector<WORD> keys;
    const char* title;
  } cases[] = {{{VK_CONTROL, 'O'}, "Open Input File"}, {{VK_CONTROL, VK_SHIFT, 'S'}, "Save Input File"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.title);
    ModalDriver driver;
    driver.then(PressStep(IDCANCEL));
    Press(c.keys);
    ASSERT_TRUE(pump([&] { return driver.allStepsRan() && ::IsWindowEnabled(mainView->hwnd()); }));
    settle();
    ASSERT_EQ(driver.seen.size(), 1u);
    EXPECT_EQ(driver.seen[0].title, c.title);
  }
  EXPECT_EQ(ReadFile(dir / "input.dat"), before);
  EXPECT_EQ(TextOf(h(m().Edit11)), "10");
  EXPECT_FALSE(::IsWindowEnabled(h(m().ButtonSave)));
}

TEST_F(Windows, ExitAsksWithUnsavedChangesAndNoKeepsTheWindow) {
  start();
  typeInto(m().Edit11, "1");
  ModalDriver driver;
  driver.then(PressStep(IDNO)).then(PressStep(IDYES));
  Click(h(m().Button3));
  ASSERT_TRUE(pump([&] { return driver.seen.size() == 1 && ::IsWindowEnabled(mainView->hwnd()); }));
  settle();
  EXPECT_TRUE(::IsWindowVisible(mainView->hwnd()));
  Press({VK_CONTROL, 'Q'});
  ASSERT_TRUE(pump([&] { return !::IsWindowVisible(mainView->hwnd()); }));
  ASSERT_EQ(driver.seen.size(), 2u);
  for (const SeenBox& box : driver.seen) {
    EXPECT_EQ(box.title, "Confirm");
    EXPECT_EQ(box.text, "Exit without saving changes?");
  }
}

TEST_F(Windows, TheWarningWindowListsTheMissingKeywords) {
  WriteFile(dir / "input.dat", test_support::Crlf(test_support::WorkedWith("NUMREPS", nullptr)));
  start();
  ASSERT_TRUE(pump([&] { return ::IsWindowVisible(warningView->hwnd()) != 0; }));
  settle();
  const std::string list = TextOf(warningView->handleFor(*program->frmWarning->Memo1));
  EXPECT_NE(list.find("NUMREPS"), std::string::npos) << list;
  saveShot(warningView->hwnd(), "warning");
  Click(warningView->handleFor(*program->frmWarning->BtnClose));
  ASSERT_TRUE(pump([&] { return !::IsWindowVisible(warningView->hwnd()); }));
}

// Runs an action every tick of a timer, in whatever loop runs (a modal window's own).
class Ticker {
 public:
  explicit Ticker(std::function<void()> action) {
    action_ = std::move(action);
    timer_ = ::SetTimer(nullptr, 0, 100, [](HWND, UINT, UINT_PTR, DWORD) {
      if (action_) action_();
    });
  }
  ~Ticker() {
    ::KillTimer(nullptr, timer_);
    action_ = nullptr;
  }

 private:
  static inline std::function<void()> action_;
  UINT_PTR timer_ = 0;
};

TEST_F(Windows, TheChooserOpensAFolderByDoubleClickAndSendsItWithOk) {
  start();
  showPage(m().TabSheet6);
  TFdir& chooser = *program->Fdir;
  int step = 0, ticks = 0;
  std::size_t otherDrives = 0;
  Ticker person([&] {
    if (!::IsWindowVisible(chooserView->hwnd())) return;
    if (++ticks > 80) chooser.close();  // a step that never came: the window goes, the test fails
    if (step == 0) {
      saveShot(chooserView->hwnd(), "chooser");
      HWND list = chooserView->handleFor(*chooser.DirectoryListBox1);
      const auto& entries = chooser.DirectoryListBox1->entries();
      // Wine gives a C: and a Z: drive; the list offers the one the folder is not on.
      otherDrives = static_cast<std::size_t>(std::count_if(entries.begin(), entries.end(), [](const auto& e) {
        return e.depth == 0 && !e.open && e.label.size() == 3 && e.label.substr(1) == ":/";
      }));
      for (std::size_t i = 0; i < entries.size(); ++i)
        if (entries[i].label == "beta") {
          ::SendMessageW(list, LB_SETTOPINDEX, i, 0);
          RECT r;
          ::SendMessageW(list, LB_GETITEMRECT, i, reinterpret_cast<LPARAM>(&r));
          POINT p{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
          ::ClientToScreen(list, &p);
          ClickAt(p, true);
          step = 1;
        }
    } else if (step == 1 && chooser.DirectoryListBox1->directory().ends_with("input/beta")) {
      Click(chooserView->handleFor(*chooser.Button1));
      step = 2;
    }
  });
  Click(h(m().Button4));
  ASSERT_TRUE(
      pump([&] { return step == 2 && !::IsWindowVisible(chooserView->hwnd()); }, std::chrono::milliseconds(8000)))
      << "step " << step;
  EXPECT_TRUE(m().Edit17->text().ends_with("input/beta")) << m().Edit17->text();
  EXPECT_GE(otherDrives, 1u);
}

// ---- The program itself, from another process ----

// The main window of a started Pakmor.exe once it shows, polled every 5 ms for 30 s at most;
// null when it never does.
HWND MainWindowOf(DWORD pid) {
  struct Search {
    DWORD pid;
    HWND found;
  } search{pid, nullptr};
  const auto deadline = Clock::now() + std::chrono::seconds(30);
  while (!search.found && Clock::now() < deadline) {
    ::EnumWindows(
        [](HWND h, LPARAM p) -> BOOL {
          auto* s = reinterpret_cast<Search*>(p);
          DWORD owner = 0;
          ::GetWindowThreadProcessId(h, &owner);
          wchar_t cls[32] = {};
          ::GetClassNameW(h, cls, 32);
          if (owner == s->pid && std::wstring(cls) == L"PakmorWindow" && ::IsWindowVisible(h) &&
              TextOf(h) == "Input File Editor for Tarsel")
            s->found = h;
          return !s->found;
        },
        reinterpret_cast<LPARAM>(&search));
    if (!search.found) ::Sleep(5);
  }
  return search.found;
}

// ---- What a screen reader hears ----

// A window's name and description as a reader gets them: the object the window hands out for
// its inside, through Windows' accessibility interface.
struct Heard {
  std::string name, description;
  friend bool operator==(const Heard&, const Heard&) = default;
  friend std::ostream& operator<<(std::ostream& out, const Heard& h) {
    return out << "{\"" << h.name << "\", \"" << h.description << "\"}";
  }
};

Heard HeardFor(HWND hwnd) {
  IAccessible* object = nullptr;
  const HRESULT found =
      ::AccessibleObjectFromWindow(hwnd, OBJID_CLIENT, __uuidof(IAccessible), reinterpret_cast<void**>(&object));
  if (FAILED(found) || !object) {
    char failed[40];
    std::snprintf(failed, sizeof failed, "(no object: 0x%08lx)", static_cast<unsigned long>(found));
    return {failed, ""};
  }
  VARIANT self{};
  self.vt = VT_I4;
  self.lVal = CHILDID_SELF;
  auto text = [&](HRESULT (STDMETHODCALLTYPE IAccessible::*get)(VARIANT, BSTR*)) {
    BSTR got = nullptr;
    std::string out = SUCCEEDED((object->*get)(self, &got)) && got ? Utf8(got) : std::string();
    ::SysFreeString(got);
    return out;
  };
  Heard heard{text(&IAccessible::get_accName), text(&IAccessible::get_accDescription)};
  object->Release();
  return heard;
}

class ScreenReaders : public Windows {
 protected:
  void SetUp() override {
    ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    Windows::SetUp();
  }
  void TearDown() override {
    Windows::TearDown();
    ::CoUninitialize();
  }
};

// Every row of the table a person read, from the native windows of the three windows: a radio
// group's buttons by their own captions inside a window named as the group; a combo box and
// its text field alike.
TEST_F(ScreenReaders, HearEachControlByTheNameOfTheTable) {
  start();
  showEveryPage();
  const std::map<std::string, WindowView*> views = {
      {"main", mainView.get()}, {"frmWarning", warningView.get()}, {"Fdir", chooserView.get()}};
  // The table's path is the Linux build's, whose root Wine shows as drive Z:.
  const auto rows = testing_support::ReadAccessibleNames("Z:" ACCESSIBLE_NAMES_FILE);
  ASSERT_GT(rows.size(), 60u);
  std::map<std::string, Heard> groups;
  for (const auto& row : rows) {
    SCOPED_TRACE(row.window + "." + row.control);
    const WindowView& view = *views.at(row.window);
    const std::size_t slash = row.control.find('/');
    const forms::Control* c = view.model().find(row.control.substr(0, slash));
    ASSERT_NE(c, nullptr);
    const Heard want{row.name, row.description};
    if (slash != std::string::npos) {
      HWND button = view.radioButtons(*c).at(std::stoul(row.control.substr(slash + 1)));
      EXPECT_EQ(HeardFor(button), want);
      EXPECT_EQ(HeardFor(::GetParent(button)), groups.at(row.window + "." + c->name()));
      continue;
    }
    HWND shown = view.handleFor(*c);
    EXPECT_EQ(HeardFor(shown), want);
    groups[row.window + "." + c->name()] = want;
    COMBOBOXINFO combo{};
    combo.cbSize = sizeof combo;
    if (c->kind() == Kind::ComboBox && ::GetComboBoxInfo(shown, &combo)) {
      EXPECT_EQ(HeardFor(combo.hwndItem), want);
    }
  }
}

// A label's caption names its neighbour and a hint is the description: a change of either is
// heard at once.
TEST_F(ScreenReaders, HearACaptionOrHintChangedSinceTheStart) {
  start();
  auto* label = m().find(forms::StandingLabel(*m().Edit11)->name());
  ASSERT_NE(label, nullptr);
  static_cast<forms::Label*>(label)->setCaption("Runs");
  m().Edit11->setHint("How many runs");
  EXPECT_EQ(HeardFor(h(m().Edit11)), (Heard{"Runs", "How many runs"}));
  m().Button1->setCaption("Open");
  EXPECT_EQ(HeardFor(h(m().Button1)).name, "Open");
}

// As a screen reader in a process of its own hears Pakmor.exe: every row of the main window's
// table among what its native windows answer, handed over between the processes.
TEST_F(ScreenReaders, HearPakmorExeFromAnotherProcess) {
  const char* exe = std::getenv("PAKMOR_EXE");
  if (!exe) GTEST_SKIP() << "PAKMOR_EXE names no program";
  std::wstring command = L"\"" + Wide(exe) + L"\" \"" + dir.wstring() + L"\"";
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  // Ended when the test is, passed or not.
  struct Running : PROCESS_INFORMATION {
    ~Running() {
      if (!hProcess) return;
      if (::WaitForSingleObject(hProcess, 20000) != WAIT_OBJECT_0) ::TerminateProcess(hProcess, 1);
      ::CloseHandle(hThread);
      ::CloseHandle(hProcess);
    }
  } process{};
  ASSERT_TRUE(
      ::CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process));
  ::WaitForInputIdle(process.hProcess, 20000);
  const HWND window = MainWindowOf(process.dwProcessId);
  ASSERT_NE(window, nullptr);
  // Each page opened by a click on its tab, which is where this process's own window has it.
  HWND tabs = nullptr;
  ::EnumChildWindows(
      window,
      [](HWND w, LPARAM p) -> BOOL {
        wchar_t cls[32] = {};
        ::GetClassNameW(w, cls, 32);
        if (std::wstring(cls) != WC_TABCONTROLW) return TRUE;
        *reinterpret_cast<HWND*>(p) = w;
        return FALSE;
      },
      reinterpret_cast<LPARAM>(&tabs));
  ASSERT_NE(tabs, nullptr);
  for (int i = 0; i < TabCtrl_GetItemCount(h(m().PageControl1)); ++i) {
    RECT r;
    TabCtrl_GetItemRect(h(m().PageControl1), i, &r);
    POINT p{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    ::ClientToScreen(tabs, &p);
    ClickAt(p);
    ::Sleep(300);
  }
  std::vector<HWND> all;
  ::EnumChildWindows(
      window,
      [](HWND w, LPARAM p) -> BOOL {
        reinterpret_cast<std::vector<HWND>*>(p)->push_back(w);
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&all));
  std::vector<Heard> heard;
  for (HWND w : all) heard.push_back(HeardFor(w));
  ::PostMessageW(window, WM_CLOSE, 0, 0);
  for (const auto& row : testing_support::ReadAccessibleNames("Z:" ACCESSIBLE_NAMES_FILE))
    if (row.window == "main") {
      EXPECT_NE(std::find(heard.begin(), heard.end(), Heard{row.name, row.description}), heard.end())
          << row.control << " " << Heard{row.name, row.description};
    }
}

// ---- Screenshots ----

// The inside of the window, which the skin draws (the frame is the window manager's).
void Windows::saveShot(HWND window, const std::string& name, HWND over) {
  RECT r;
  ::GetClientRect(window, &r);
  ::MapWindowPoints(window, nullptr, reinterpret_cast<POINT*>(&r), 2);
  if (RECT o; over && ::GetWindowRect(over, &o)) ::UnionRect(&r, &r, &o);
  const int w = r.right - r.left, hgt = r.bottom - r.top;
  HDC screen = ::GetDC(nullptr), memory = ::CreateCompatibleDC(screen);
  HBITMAP bitmap = ::CreateCompatibleBitmap(screen, w, hgt);
  HGDIOBJ old = ::SelectObject(memory, bitmap);
  ::BitBlt(memory, 0, 0, w, hgt, screen, r.left, r.top, SRCCOPY);
  ::SelectObject(memory, old);
  BITMAPINFOHEADER info{};
  info.biSize = sizeof info;
  info.biWidth = w;
  info.biHeight = -hgt;
  info.biPlanes = 1;
  info.biBitCount = 24;
  info.biCompression = BI_RGB;
  const int stride = (w * 3 + 3) & ~3;
  std::string pixels(static_cast<std::size_t>(stride) * hgt, '\0');
  ::GetDIBits(memory, bitmap, 0, hgt, pixels.data(), reinterpret_cast<BITMAPINFO*>(&info), DIB_RGB_COLORS);
  ::DeleteObject(bitmap);
  ::DeleteDC(memory);
  ::ReleaseDC(nullptr, screen);
  BITMAPFILEHEADER file{};
  file.bfType = 0x4D42;
  file.bfSize = static_cast<DWORD>(sizeof(BITMAPFILEHEADER) + sizeof info + pixels.size());
  file.bfOffBits = sizeof(BITMAPFILEHEADER) + sizeof info;
  const char* folder = std::getenv("SCREENSHOT_DIR");
  const fs::path out = fs::path(folder ? folder : ".") / (name + ".bmp");
  fs::create_directories(out.parent_path());
  std::ofstream f(out, std::ios::binary);
  f.write(reinterpret_cast<const char*>(&file), sizeof file);
  f.write(reinterpret_cast<const char*>(&info), sizeof info);
  f.write(pixels.data(), static_cast<std::streamsize>(pixels.size()));
}

TEST_F(Windows, ScreenshotsOfEachPage) {
  start();
  const auto pages = m().PageControl1->pages();
  for (std::size_t i = 0; i < pages.size(); ++i) {
    showPage(pages[i]);
    settle(200);
    saveShot(mainView->hwnd(), "main-" + std::to_string(i + 1) + "-" + pages[i]->name());
  }
}

// ---- The program itself ----

// Pakmor.exe FOLDER, started as a person starts it: its main window comes up with the folder's
// input.dat, and its close box ends it. The time from the start to the window shown is printed
// for the benchmark.
TEST(Program, StartsInTheFolderNamedOnItsCommandLine) {
  const char* exe = std::getenv("PAKMOR_EXE");
  if (!exe) GTEST_SKIP() << "PAKMOR_EXE names no program";
  const fs::path folder = fs::temp_directory_path() / ("pakmor_start_" + std::to_string(::GetCurrentProcessId()));
  fs::create_directories(folder);
  WriteFile(folder / "input.dat", ExampleFile());
  std::wstring command = L"\"" + Wide(exe) + L"\" \"" + folder.wstring() + L"\"";
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  const auto started = Clock::now();
  ASSERT_TRUE(
      ::CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process));
  const HWND window = MainWindowOf(process.dwProcessId);
  const auto shown = std::chrono::duration<double>(Clock::now() - started).count();
  ASSERT_NE(window, nullptr);
  std::printf("main window shown %.3f s after the start\n", shown);
  HWND status = ::FindWindowExW(window, nullptr, STATUSCLASSNAMEW, nullptr);
  ASSERT_NE(status, nullptr);
  // Of another process's control only WM_GETTEXT itself reads what the control shows.
  auto shownText = [status] {
    wchar_t text[1024] = {};
    ::SendMessageW(status, WM_GETTEXT, 1024, reinterpret_cast<LPARAM>(text));
    return Utf8(text);
  };
  for (int i = 0; i < 100 && shownText().empty(); ++i) ::Sleep(20);
  EXPECT_EQ(shownText(), folder.generic_string() + "/input.dat");
  ::PostMessageW(window, WM_CLOSE, 0, 0);
  EXPECT_EQ(::WaitForSingleObject(process.hProcess, 20000), WAIT_OBJECT_0);
  DWORD code = 1;
  ::GetExitCodeProcess(process.hProcess, &code);
  EXPECT_EQ(code, 0u);
  ::CloseHandle(process.hThread);
  ::CloseHandle(process.hProcess);
  std::error_code ec;
  fs::remove_all(folder, ec);
}

}  // namespace

// The main window's and the warning window's inventories, as golden dumps; and the rules a
// slip in them would break: overlaps, places outside a frame, the tab order, hints, the
// starting state, the item lists, the dialogs and the events bound to the common change handler.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "forms/tab_chain.h"
#include "params/codes.h"
#include "ui_fixture.h"

namespace ui_test {
namespace {

using forms::Kind;

// Line breaks shown as \r and \n, so that a control stays on one line of the dump.
std::string Escaped(const std::string& text) {
  std::string out;
  for (char ch : text) out += ch == '\r' ? "\\r" : ch == '\n' ? "\\n" : std::string(1, ch);
  return out;
}

std::string TextOf(const forms::Control& c) {
  if (auto* captioned = dynamic_cast<const forms::CaptionedControl*>(&c)) return captioned->caption();
  if (auto* e = dynamic_cast<const forms::Edit*>(&c)) return e->text();
  if (auto* combo = dynamic_cast<const forms::ComboBox*>(&c)) return combo->text();
  if (auto* memo = dynamic_cast<const forms::Memo*>(&c)) return memo->text();
  if (auto* bar = dynamic_cast<const forms::StatusBar*>(&c)) return bar->text();
  return "";
}

// One line per control, children indented under their parent, with every property the layout
// sets; the golden files hold this dump, reviewed once against the window's intended layout.
void DumpControl(const forms::Control& c, int depth, std::string& out) {
  std::ostringstream line;
  const forms::Rect& r = c.bounds();
  line << std::string(2 * depth, ' ') << c.name() << ' ' << forms::KindName(c.kind()) << " \"" << Escaped(TextOf(c))
       << "\" at " << r.left << ',' << r.top << ' ' << r.width << 'x' << r.height;
  if (c.tabOrder() >= 0) line << " tab " << c.tabOrder();
  if (!c.hint().empty()) line << " hint \"" << c.hint() << '"' << (c.shownHint().empty() ? " (not shown)" : "");
  const forms::Font& f = c.font();
  if (!(f == forms::Font{})) {
    line << " font " << f.pointSize << (f.bold ? " bold" : "") << (f.italic ? " italic" : "")
         << (f.color == forms::Color::Black    ? " black"
             : f.color == forms::Color::Maroon ? " maroon"
                                               : "");
  }
  if (!c.enabled()) line << " disabled";
  if (!c.visible()) line << " hidden";
  auto items = [&line](const std::vector<std::string>& list, int index) {
    line << " items";
    for (const std::string& i : list) line << " \"" << i << '"';
    line << " index " << index;
  };
  if (auto* combo = dynamic_cast<const forms::ComboBox*>(&c)) items(combo->items(), combo->itemIndex());
  if (auto* radio = dynamic_cast<const forms::RadioGroup*>(&c)) items(radio->items(), radio->itemIndex());
  if (auto* box = dynamic_cast<const forms::CheckBox*>(&c); box && box->checked()) line << " checked";
  if (auto* label = dynamic_cast<const forms::Label*>(&c)) {
    if (label->autoSize()) line << " autosize";
    if (label->wordWrap()) line << " wordwrap";
  }
  if (auto* memo = dynamic_cast<const forms::Memo*>(&c); memo && memo->verticalScrollBar()) line << " scrollbar";
  if (auto* w = dynamic_cast<const forms::Window*>(&c); w && w->fixedScreenPosition()) line << " fixed place";
  out += line.str() + "\n";
  for (const auto& child : c.children()) DumpControl(*child, depth + 1, out);
}

std::string Dump(const forms::Window& w) {
  std::string out;
  DumpControl(w, 0, out);
  return out;
}

// UPDATE_GOLDEN=1 rewrites the files from the program; review the difference before committing.
void ExpectGolden(const std::string& dump, const std::string& name) {
  const std::string path = std::string(GOLDEN_DIR) + "/" + name;
  if (std::getenv("UPDATE_GOLDEN")) WriteBytes(path, dump);
  const std::string golden = ReadBytes(path);
  ASSERT_FALSE(golden.empty()) << path;
  std::istringstream want(golden), got(dump);
  std::string a, b;
  int n = 0;
  while (true) {
    const bool moreWant = static_cast<bool>(std::getline(want, a));
    const bool moreGot = static_cast<bool>(std::getline(got, b));
    ++n;
    if (!moreWant && !moreGot) break;
    ASSERT_EQ(moreGot ? b : "(end)", moreWant ? a : "(end)")
        << name << " line " << n << " (after a deliberate change: UPDATE_GOLDEN=1, then review the diff)";
  }
}

std::vector<const forms::Control*> AllControls(const forms::Control& root) {
  std::vector<const forms::Control*> out;
  std::function<void(const forms::Control&)> walk = [&](const forms::Control& c) {
    for (const auto& child : c.children()) {
      out.push_back(child.get());
      walk(*child);
    }
  };
  walk(root);
  return out;
}

bool Overlap(const forms::Rect& a, const forms::Rect& b) {
  return a.left < b.left + b.width && b.left < a.left + a.width && a.top < b.top + b.height && b.top < a.top + a.height;
}

class Layout : public Program {};

TEST_F(Layout, WindowsAsTheGoldenDumpsSay) {
  ExpectGolden(Dump(m), "main_window.txt");
  ExpectGolden(Dump(warning), "warning_window.txt");
}

// The Tab key's walk on the pages where the order is not the order on screen.
TEST_F(Layout, TabOrderOfThePages) {
  auto names = [](const forms::Control& page) {
    std::vector<std::string> out;
    for (const forms::Control* c : forms::TabChain(page)) out.push_back(c->name());
    return out;
  };
  using Names = std::vector<std::string>;
  EXPECT_EQ(names(*m.TabSheet1), (Names{"Edit3", "Edit11", "RadioGroup1"}));
  const Names input = names(*m.TabSheet6);
  EXPECT_EQ(Names(input.begin(), input.begin() + 3), (Names{"Button4", "Edit17", "Edit12"}));
  // Within one parent no two controls share a place in the tab order.
  for (const forms::Control* parent : AllControls(m)) {
    std::set<int> orders;
    for (const auto& c : parent->children())
      if (c->tabOrder() >= 0 && forms::TakesFocus(c->kind())) {
        EXPECT_TRUE(orders.insert(c->tabOrder()).second) << c->name();
      }
  }
}

// A mistyped place shows as a control drawn over another or outside its frame. These pairs
// overlap by the window's own design; every other pair of siblings stands apart.
TEST_F(Layout, NoControlCoversAnotherOrLeavesItsParent) {
  const std::set<std::pair<std::string, std::string>> byDesign = {
      // The hidden button under the pages and the button row.
      {"ButtonTarsel", "PageControl1"},
      {"ButtonTarsel", "ButtonSaveAs"},
      {"ButtonTarsel", "Button3"},
      // Browse buttons one pixel taller than their pitch.
      {"Button6", "Button7"},
      {"Button7", "Button8"},
      {"Button9", "Button10"},
      // The long caption of the missing-values box reaches into the second column.
      {"CheckBox8", "CheckBox20"},
      {"CheckBox8", "CheckBox19"},
      {"CheckBox20", "Edit23"},
  };
  std::set<std::pair<std::string, std::string>> found;
  for (const forms::Control* c : AllControls(m)) {
    const auto& siblings = c->parent()->children();
    for (const auto& other : siblings)
      if (other.get() != c && c->name() < other->name() && Overlap(c->bounds(), other->bounds()))
        found.insert({c->name(), other->name()});
    const forms::Control* parent = c->parent();
    if (parent->kind() == Kind::GroupBox || parent->kind() == Kind::TabSheet) {
      const forms::Rect& inner = parent->kind() == Kind::TabSheet ? m.PageControl1->bounds() : parent->bounds();
      EXPECT_LE(c->bounds().left + c->bounds().width, inner.width) << c->name();
      EXPECT_LE(c->bounds().top + c->bounds().height, inner.height) << c->name();
      EXPECT_GE(c->bounds().left, 0) << c->name();
      EXPECT_GE(c->bounds().top, 0) << c->name();
    }
  }
  std::set<std::pair<std::string, std::string>> expected;
  for (auto [a, b] : byDesign) expected.insert(a < b ? std::pair{a, b} : std::pair{b, a});
  EXPECT_EQ(found, expected);
}

// Hints show on the three buttons and everything on the pages; nowhere else.
TEST_F(Layout, HintsShowWhereTheyAreSwitchedOn) {
  auto onPages = [this](const forms::Control* c) {
    for (; c; c = c->parent())
      if (c == m.PageControl1) return true;
    return false;
  };
  for (const forms::Control* c : AllControls(m)) {
    const bool on = onPages(c) || c == m.Button1 || c == m.ButtonSave || c == m.Button3;
    EXPECT_EQ(c->shownHint(), on ? c->hint() : "") << c->name();
  }
  EXPECT_EQ(m.ButtonSaveAs->shownHint(), "");
  EXPECT_EQ(m.Button1->shownHint(), "Loads options");
}

// Every control starts enabled, visible and unchecked, with no item chosen, but for these.
TEST_F(Layout, StartingState) {
  const std::set<std::string> disabled = {"ButtonSave", "Edit7"}, hidden = {"Edit23", "ButtonTarsel"};
  for (const forms::Control* c : AllControls(m)) {
    EXPECT_EQ(c->enabled(), !disabled.count(c->name())) << c->name();
    EXPECT_EQ(c->visible(), !hidden.count(c->name())) << c->name();
    if (auto* box = dynamic_cast<const forms::CheckBox*>(c)) {
      EXPECT_FALSE(box->checked()) << c->name();
    }
    if (auto* combo = dynamic_cast<const forms::ComboBox*>(c)) {
      EXPECT_EQ(combo->itemIndex(), -1) << c->name();
    }
  }
  EXPECT_EQ(m.RadioGroup1->itemIndex(), 1);
  EXPECT_EQ(m.PageControl1->activePage(), 0);
  EXPECT_FALSE(m.fixedScreenPosition());
  EXPECT_FALSE(m.shown());
  EXPECT_FALSE(m.Label2->caption().empty());  // the credit line is ours, but there is one
}

// The item lists are the code tables the steps between fields and controls use.
TEST_F(Layout, ItemListsAreTheCodeTables) {
  auto list = [](auto table) { return std::vector<std::string>(table.begin(), table.end()); };
  EXPECT_EQ(m.ComboBox1->items(), list(params::kHeuristicItems));
  EXPECT_EQ(m.ComboBox4->items(), list(params::kIterativeImprovementItems));
  EXPECT_EQ(m.ComboBox2->items(), list(params::kVerbosityItems));
  EXPECT_EQ(m.ComboBoxClumpType->items(), list(params::kClumpingRuleItems));
}

TEST_F(Layout, Dialogs) {
  const std::vector<forms::FileFilter> filters{{"(*.dat)", "*.dat"}, {"(*.txt)", "*.txt"}, {"All", "*.*"}};
  struct D {
    forms::FileDialog* dialog;
    const char* name;
    forms::FileDialogRequest::Mode mode;
    const char* title;
    bool filtered;
  };
  for (const D& d :
       {D{m.OpenDialog1.get(), "OpenDialog1", forms::FileDialogRequest::Mode::Open, "Open Input File", true},
        D{m.SaveDialog2.get(), "SaveDialog2", forms::FileDialogRequest::Mode::Save, "Save Input File", true},
        D{m.SaveDialog1.get(), "SaveDialog1", forms::FileDialogRequest::Mode::Save, "", false}}) {
    SCOPED_TRACE(d.name);
    EXPECT_EQ(d.dialog->name(), d.name);
    EXPECT_EQ(d.dialog->settings().mode, d.mode);
    EXPECT_EQ(d.dialog->settings().title, d.title);
    EXPECT_EQ(d.dialog->settings().filters, d.filtered ? filters : std::vector<forms::FileFilter>{});
    EXPECT_EQ(d.dialog->settings().filterIndex, 1);
    EXPECT_EQ(d.dialog->settings().defaultExtension, d.filtered ? "*.dat" : "");
    EXPECT_EQ(d.dialog->settings().initialDirectory, "");
  }
}

// Changing any of these marks the parameters changed through the common change handler.
TEST_F(Layout, CommonChangeHandlerBindings) {
  for (forms::Edit* e : {m.Edit1, m.Edit3, m.Edit5, m.Edit8, m.Edit9, m.Edit10, m.Edit11, m.Edit12, m.Edit13, m.Edit14,
                         m.Edit15, m.Edit16, m.Edit17, m.Edit18, m.Edit19, m.Edit20, m.Edit21, m.Edit22, m.Edit23}) {
    m.ButtonSave->setEnabled(false);
    e->setText("x");
    EXPECT_TRUE(m.ButtonSave->enabled()) << e->name();
  }
  for (forms::CheckBox* c :
       {m.CheckBox4, m.CheckBox5, m.CheckBox6, m.CheckBox7, m.CheckBox8, m.CheckBox10, m.CheckBox11, m.CheckBox18}) {
    m.ButtonSave->setEnabled(false);
    c->setChecked(true);
    EXPECT_TRUE(m.ButtonSave->enabled()) << c->name();
  }
  for (forms::ComboBox* c : {m.ComboBox1, m.ComboBox2, m.ComboBox4, m.ComboBoxClumpType}) {
    m.ButtonSave->setEnabled(false);
    c->setItemIndex(0);  // code raises nothing
    EXPECT_FALSE(m.ButtonSave->enabled()) << c->name();
    c->userSelect(1);
    EXPECT_TRUE(m.ButtonSave->enabled()) << c->name();
  }
  // The rules of the dependent options have handlers of their own.
  for (forms::Edit* e : {m.Edit2, m.Edit4, m.Edit6, m.Edit7}) EXPECT_TRUE(e->onChange) << e->name();
  for (forms::CheckBox* c : {m.CheckBox1, m.CheckBox2, m.CheckBox3, m.CheckBox9, m.CheckBox12, m.CheckBox13,
                             m.CheckBox14, m.CheckBox19, m.CheckBox20, m.cbxAnnealOn, m.cbxHeuroOn, m.cbxItImpOn})
    EXPECT_TRUE(c->onClick) << c->name();
  for (forms::Button* b : {m.Button1, m.ButtonSave, m.ButtonSaveAs, m.Button3, m.ButtonTarsel, m.Button4, m.Button5,
                           m.Button6, m.Button7, m.Button8, m.Button9, m.Button10})
    EXPECT_TRUE(b->onClick) << b->name();
}

TEST_F(Layout, ProgramCreatesItsWindows) {
  EXPECT_EQ(program.Application.title(), "Pakmor");
  EXPECT_EQ(program.main->name(), "main");
  EXPECT_EQ(program.frmWarning->name(), "frmWarning");
  EXPECT_EQ(program.Fdir->name(), "Fdir");
  EXPECT_FALSE(warning.shown());
  EXPECT_FALSE(warning.WarningActive);
}

}  // namespace
}  // namespace ui_test

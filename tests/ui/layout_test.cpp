// The main window's inventory: every control with its kind, parent, text, hint, shown hint,
// place, tab position and starting state; and the events bound to the common change handler.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ui_fixture.h"

namespace ui_test {
namespace {

using forms::Kind;

std::string TextOf(forms::Control& c) {
  switch (c.kind()) {
    case Kind::Button: return static_cast<forms::Button&>(c).caption();
    case Kind::Edit: return static_cast<forms::Edit&>(c).text();
    case Kind::CheckBox: return static_cast<forms::CheckBox&>(c).caption();
    case Kind::ComboBox: return static_cast<forms::ComboBox&>(c).text();
    case Kind::RadioGroup: return static_cast<forms::RadioGroup&>(c).caption();
    case Kind::Label: return static_cast<forms::Label&>(c).caption();
    case Kind::Memo: return static_cast<forms::Memo&>(c).text();
    case Kind::TabSheet: return static_cast<forms::TabSheet&>(c).caption();
    case Kind::GroupBox: return static_cast<forms::GroupBox&>(c).caption();
    case Kind::StatusBar: return static_cast<forms::StatusBar&>(c).text();
    case Kind::Window: return static_cast<forms::Window&>(c).caption();
    default: return "";
  }
}

struct Row {
  const char* name;
  Kind kind;
  const char* parent;
  const char* text;
  const char* hint;
  bool hintShown;
  forms::Rect place;
  int tab;
  bool enabled = true;
  bool visible = true;
};

// hint shown: every control on the pages takes the page control's setting (on).
const Row kInventory[] = {
    {"Button1", Kind::Button, "main", "Load", "Loads options", true, {8, 368, 75, 25}, 0},
    {"ButtonSave", Kind::Button, "main", "Save", "Saves changes", true, {112, 368, 75, 25}, 1, false},
    {"Button3", Kind::Button, "main", "Exit", "Quits input editor", true, {320, 368, 75, 25}, 2},
    {"PageControl1", Kind::PageControl, "main", "", "", false, {-1, -1, 410, 353}, 3},
    {"ButtonSaveAs", Kind::Button, "main", "Save As", "", false, {216, 368, 75, 25}, 4},
    {"ButtonTarsel", Kind::Button, "main", "Tarsel", "", false, {248, 344, 75, 25}, 6, true, false},
    {"StatusBar1", Kind::StatusBar, "main", "", "", false, {0, 403, 409, 19}, -1},
    // Problem
    {"GroupBox5", Kind::GroupBox, "TabSheet1", "Miscellaneous", "", false, {48, 20, 257, 61}, 1},
    {"Label14", Kind::Label, "GroupBox5", "Repeat Runs", "", false, {24, 24, 63, 13}, -1},
    {"Edit11", Kind::Edit, "GroupBox5", "11", "Number of runs", true, {104, 24, 129, 21}, 0},
    {"GroupBox2", Kind::GroupBox, "TabSheet1", "Boundaries", "", false, {48, 96, 257, 57}, 0},
    {"Label3", Kind::Label, "GroupBox2", "Boundary Modifier", "", false, {16, 24, 85, 13}, -1},
    {"Edit3", Kind::Edit, "GroupBox2", "3", "Multiplier for boundary length", true, {120, 24, 113, 21}, 0},
    {"RadioGroup1", Kind::RadioGroup, "TabSheet1", "Input file type",
     "Use Freeform style (included for backward compatibility)", true, {48, 160, 257, 65}, 2},
    {"Label1", Kind::Label, "TabSheet1", "This program edits an input file for TARSEL v1.8", "", false,
     {22, 256, 335, 16}, -1},
    {"Label2", Kind::Label, "TabSheet1", nullptr, "", false, {48, 304, 241, 13}, -1},
    // Run Options
    {"cbxAnnealOn", Kind::CheckBox, "TabSheet2", "Simulated Annealing", "Apply Annealing Algorithm", true,
     {32, 32, 137, 17}, 0},
    {"Label19", Kind::Label, "TabSheet2", "Options for Simulated Annealing appear on next tab", "", false,
     {56, 56, 242, 13}, -1},
    {"cbxHeuroOn", Kind::CheckBox, "TabSheet2", "Heuristic", "Apply one of the Heuristics", true, {32, 88, 97, 17}, 1},
    {"ComboBox1", Kind::ComboBox, "TabSheet2", "Heuristic", "Heuristic Type", true, {64, 112, 225, 21}, 2},
    {"cbxItImpOn", Kind::CheckBox, "TabSheet2", "Iterative Improvement", "Apply the Iterative Improvement Algorithm",
     true, {32, 160, 129, 17}, 3},
    {"ComboBox4", Kind::ComboBox, "TabSheet2", "Iterative Improvement Type",
     "Choose which Iterative Improvement Type (All but the first are slow)", true, {64, 184, 217, 21}, 4},
    // Annealing
    {"GroupBox6", Kind::GroupBox, "TabSheet3", "Annealing Controls", "", false, {48, 12, 265, 285}, 0},
    {"Edit5", Kind::Edit, "GroupBox6", "5", "Length of Annealing Run", true, {144, 32, 113, 21}, 0},
    {"Label5", Kind::Label, "GroupBox6", "Number of Iterations", "", false, {24, 40, 95, 13}, -1},
    {"Edit2", Kind::Edit, "GroupBox6", "2", "Set as high as possible up to 10,000", true, {144, 56, 113, 21}, 1},
    {"Label9", Kind::Label, "GroupBox6", "Temperature Decreases", "", false, {16, 64, 114, 13}, -1},
    {"CheckBox1", Kind::CheckBox, "GroupBox6", "Adaptive Annealing",
     "Adaptive Annealing automatically sets the initial temperature and cooling factor", true, {16, 96, 137, 17}, 2},
    {"Edit4", Kind::Edit, "GroupBox6", "4", "Annealing parameter", true, {120, 128, 121, 21}, 3},
    {"Label10", Kind::Label, "GroupBox6", "Initial Temperature", "", false, {24, 136, 87, 13}, -1},
    {"Label11", Kind::Label, "GroupBox6", "Cooling Factor", "", false, {40, 160, 68, 13}, -1},
    {"Edit6", Kind::Edit, "GroupBox6", "6", "Annealling parameter", true, {120, 160, 121, 21}, 4},
    {"Label15", Kind::Label, "GroupBox6", "Final Temperature", "", false, {32, 192, 85, 13}, -1},
    {"Label16", Kind::Label, "GroupBox6", "Label16", "", false, {120, 192, 38, 13}, -1},
    {"CheckBox2", Kind::CheckBox, "GroupBox6", "Set Cooling From Final Temperature",
     "Alternative method to setting cooling factor", true, {16, 232, 201, 17}, 5},
    {"Edit7", Kind::Edit, "GroupBox6", "7", "Annealing parameter.", true, {120, 256, 121, 21}, 6, false},
    // Input
    {"GroupBox4", Kind::GroupBox, "TabSheet6", "Necessary Input Files", "", false, {0, 24, 385, 105}, 2},
    {"Edit12", Kind::Edit, "GroupBox4", "Edit12", "Also known as Conservation feature file", true,
     {170, 24, 121, 21}, 0},
    {"Button6", Kind::Button, "GroupBox4", "Browse", "Select specied file", true, {296, 24, 75, 25}, 3},
    {"Label21", Kind::Label, "GroupBox4", "Species File Name", "", false, {65, 27, 88, 13}, -1},
    {"Button7", Kind::Button, "GroupBox4", "Browse", "Select planning unit file", true, {296, 48, 75, 25}, 4},
    {"Edit15", Kind::Edit, "GroupBox4", "Edit15", "", false, {170, 49, 121, 21}, 1},
    {"Label25", Kind::Label, "GroupBox4", "Planning Unit File Name", "", false, {40, 51, 113, 13}, -1},
    {"Button8", Kind::Button, "GroupBox4", "Browse", "Select planning unit versus species file", true,
     {296, 72, 75, 25}, 5},
    {"Edit20", Kind::Edit, "GroupBox4", "Edit20", "Also known as the Planning Unit versus Conservation Feature file",
     true, {170, 73, 121, 21}, 2},
    {"Label28", Kind::Label, "GroupBox4", "Planning Unit versus Species", "", false, {16, 76, 138, 13}, -1},
    {"GroupBox8", Kind::GroupBox, "TabSheet6", "Optional Input Files", "", false, {0, 142, 385, 105}, 3},
    {"Button9", Kind::Button, "GroupBox8", "Browse", "Select block definintions file", true, {304, 29, 75, 25}, 4},
    {"Edit21", Kind::Edit, "GroupBox8", "Edit21", "", false, {172, 30, 121, 21}, 0},
    {"CheckBox12", Kind::CheckBox, "GroupBox8", "", "", false, {40, 32, 17, 17}, 2},
    {"Label26", Kind::Label, "GroupBox8", "Block Definitions", "Optional File", true, {59, 34, 79, 13}, -1},
    {"Button10", Kind::Button, "GroupBox8", "Browse", "Select boundary length file", true, {304, 53, 75, 25}, 5},
    {"Edit22", Kind::Edit, "GroupBox8", "Edit22", "", false, {172, 54, 121, 21}, 1},
    {"CheckBox13", Kind::CheckBox, "GroupBox8", "Boundary Length", "", false, {40, 56, 113, 17}, 3},
    {"Button4", Kind::Button, "TabSheet6", "Browse", "Select input directory", true, {272, 254, 75, 25}, 0},
    {"Label12", Kind::Label, "TabSheet6", "Input Directory", "", false, {8, 256, 69, 13}, -1},
    {"Edit17", Kind::Edit, "TabSheet6", "Edit17", "Directory containing all above input files", true,
     {96, 256, 169, 21}, 1},
    // Output
    {"ComboBox2", Kind::ComboBox, "h", "Verbosity", "Level of screen output", true, {104, 14, 105, 21}, 0},
    {"Label13", Kind::Label, "h", "Screen Output", "", false, {24, 18, 69, 13}, -1},
    {"CheckBox4", Kind::CheckBox, "h", "Save Each Run", "Produces a lot of files", true, {24, 48, 129, 17}, 2},
    {"CheckBox10", Kind::CheckBox, "h", "ArcView Format", "Save as comma separated values with a header line.", true,
     {184, 48, 97, 17}, 10},
    {"CheckBox5", Kind::CheckBox, "h", "Save Overall Best", "Saves best solution", true, {24, 72, 113, 17}, 3},
    {"CheckBox11", Kind::CheckBox, "h", "Save Summed Solution", "Save summed solution (see manual)", true,
     {184, 72, 129, 17}, 11},
    {"CheckBox6", Kind::CheckBox, "h", "Save Summary", "Saves one line of data per run", true, {24, 96, 97, 17}, 4},
    {"CheckBox18", Kind::CheckBox, "h", "Save Log File", "Save screen output to file", true, {184, 96, 97, 17}, 12},
    {"CheckBox7", Kind::CheckBox, "h", "Save Scenario Details", "Saves the paramters used for the run", true,
     {24, 120, 145, 17}, 5},
    {"CheckBox19", Kind::CheckBox, "h", "Save each n Steps", "Save solution every n steps (n = frequency)", true,
     {184, 128, 145, 17}, 13},
    {"CheckBox8", Kind::CheckBox, "h", "Save Missing Values Info",
     "Saves information on targest for each conservation feature for every solution which is saved (should be "
     "used in conjunction with Save Each Run and or Save Overall Best).",
     true, {24, 144, 169, 17}, 6},
    {"CheckBox20", Kind::CheckBox, "h", "Save each n Changes", "Save solution every n changes (n = frequency)", true,
     {184, 152, 153, 17}, 15},
    {"Edit23", Kind::Edit, "h", "23", "frequency of saves", true, {272, 168, 89, 21}, 14, true, false},
    {"Label29", Kind::Label, "h", "Frequency", "", false, {216, 176, 50, 13}, -1},
    {"Edit19", Kind::Edit, "h", "19", "Used for bookkeeping purposes only", true, {244, 206, 89, 21}, 8},
    {"Label24", Kind::Label, "h", "Species missing if proportion of target lower than", "", false,
     {8, 208, 227, 13}, -1},
    {"Label22", Kind::Label, "h", "Save File Name", "", false, {8, 232, 75, 13}, -1},
    {"Edit16", Kind::Edit, "h", "Edit16", "Kernal for all the save files", true, {96, 232, 169, 21}, 1},
    {"Label23", Kind::Label, "h", "Output Directory", "", false, {8, 288, 77, 13}, -1},
    {"Edit18", Kind::Edit, "h", "Edit18", "All save files will be saved in this directory", true,
     {96, 288, 169, 21}, 7},
    {"Button5", Kind::Button, "h", "Browse", "Select output directory", true, {272, 288, 75, 25}, 9},
    // Cost Threshold
    {"GroupBox1", Kind::GroupBox, "TabSheet4", "Cost Threshold", "", false, {8, 32, 329, 217}, 0},
    {"CheckBox3", Kind::CheckBox, "GroupBox1", "Threshold Enabled", "Enables the cost threshold penalty", true,
     {16, 24, 153, 17}, 0},
    {"Label4", Kind::Label, "GroupBox1", "Threshold", "", false, {16, 52, 71, 16}, -1},
    {"Edit13", Kind::Edit, "GroupBox1", "13", "Cost threshold", true, {104, 52, 105, 21}, 1},
    {"Label7", Kind::Label, "GroupBox1", "Penalty Factor = A exp(Bt)  -  A      (t varies from 0  to 1)", "", false,
     {24, 104, 259, 13}, -1},
    {"Edit14", Kind::Edit, "GroupBox1", "14", "Threshold penalty strength", true, {184, 124, 105, 21}, 2},
    {"Label6", Kind::Label, "GroupBox1", "Penalty Factor A", "", false, {96, 132, 78, 13}, -1},
    {"Label8", Kind::Label, "GroupBox1", "Penalty Factor B", "", false, {96, 160, 78, 13}, -1},
    {"Edit1", Kind::Edit, "GroupBox1", "1", "Cost threshold parameter (see manual)", true, {184, 160, 105, 21}, 3},
    // Misc
    {"GroupBox7", Kind::GroupBox, "TabSheet5", "Advanced Options", "", false, {48, 16, 297, 161}, 0},
    {"Label20", Kind::Label, "GroupBox7", "Starting Prop", "", false, {56, 32, 61, 13}, -1},
    {"Edit8", Kind::Edit, "GroupBox7", "8", "Proportion of sites in initial state", true, {128, 32, 121, 21}, 2},
    {"CheckBox9", Kind::CheckBox, "GroupBox7", "Specify Random Seed", "Allows identical repeat runs", true,
     {16, 64, 193, 17}, 1},
    {"Edit9", Kind::Edit, "GroupBox7", "9", "Random number seed", true, {128, 88, 121, 21}, 0},
    {"Label18", Kind::Label, "GroupBox7", "Random Seed", "", false, {40, 96, 68, 13}, -1},
    {"Label27", Kind::Label, "GroupBox7", "Clumping Rule", "", false, {48, 128, 68, 13}, -1},
    {"ComboBoxClumpType", Kind::ComboBox, "GroupBox7", "Clumping Rule",
     "Type of penalty function associated with partial clumps for species with clumping targets", true,
     {128, 128, 153, 21}, 3},
    {"GroupBox3", Kind::GroupBox, "TabSheet5", "Out-dated Options", "", false, {48, 184, 297, 57}, 1},
    {"Edit10", Kind::Edit, "GroupBox3", "10", "Score above which solutions are not saved as potentially best solutions",
     true, {144, 20, 105, 21}, 1},
    {"CheckBox14", Kind::CheckBox, "GroupBox3", "Best Score Speedup",
     "Old method which speeds up algorithm insignificantly", true, {8, 24, 121, 17}, 0},
    {"Memo1", Kind::Memo, "TabSheet5", "", "Additional text to save", true, {48, 248, 297, 73}, 2},
};

class Layout : public Program {};

TEST_F(Layout, EveryControlAsTheInventorySays) {
  for (const Row& r : kInventory) {
    SCOPED_TRACE(r.name);
    forms::Control* c = m.find(r.name);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->kind(), r.kind);
    ASSERT_NE(c->parent(), nullptr);
    EXPECT_EQ(c->parent()->name(), r.parent);
    if (r.text) {
      EXPECT_EQ(TextOf(*c), r.text);
    }
    EXPECT_EQ(c->hint(), r.hint);
    EXPECT_EQ(c->shownHint(), r.hintShown ? r.hint : "");
    EXPECT_EQ(c->bounds(), r.place);
    EXPECT_EQ(c->tabOrder(), r.tab);
    EXPECT_EQ(c->enabled(), r.enabled);
    EXPECT_EQ(c->visible(), r.visible);
    if (r.kind == Kind::CheckBox) {
      EXPECT_FALSE(static_cast<forms::CheckBox*>(c)->checked());
    }
    if (r.kind == Kind::ComboBox) {
      EXPECT_EQ(static_cast<forms::ComboBox*>(c)->itemIndex(), -1);
    }
  }
}

TEST_F(Layout, WindowPagesItemsAndFonts) {
  EXPECT_EQ(m.name(), "main");
  EXPECT_EQ(m.caption(), "Input File Editor for Tarsel");
  EXPECT_EQ(m.bounds().width, 417);
  EXPECT_EQ(m.bounds().height, 449);
  EXPECT_FALSE(m.fixedScreenPosition());
  EXPECT_FALSE(m.shown());

  std::vector<std::pair<std::string, std::string>> pages;
  for (auto* p : m.PageControl1->pages()) pages.emplace_back(p->name(), p->caption());
  EXPECT_EQ(pages, (std::vector<std::pair<std::string, std::string>>{{"TabSheet1", "Problem"},
                                                                     {"TabSheet2", "Run Options"},
                                                                     {"TabSheet3", "Annealing"},
                                                                     {"TabSheet6", "Input"},
                                                                     {"h", "Output"},
                                                                     {"TabSheet4", "Cost Threshold"},
                                                                     {"TabSheet5", "Misc"}}));
  EXPECT_EQ(m.PageControl1->activePage(), 0);

  using Items = std::vector<std::string>;
  EXPECT_EQ(m.ComboBox1->items(), (Items{"Richness", "Greedy ", "Max Rarity", "Best Rarity", "Ave Rarity",
                                         "Sum Rarity", "Product Irreplaceability", "Sum Irreplaceability"}));
  EXPECT_EQ(m.ComboBox4->items(), (Items{"Normal Iterative Improvement", "Two Step Iterative Improvement",
                                         "'Swap' Iterative Improvement", "Normal followed by Two Step"}));
  EXPECT_EQ(m.ComboBox2->items(), (Items{"Silent Running", "Results Only", "General Progress", "Detailed Progress"}));
  EXPECT_EQ(m.ComboBoxClumpType->items(),
            (Items{"Partial clumps do not count", "Partial clumps count half", "Graduated penalty"}));
  EXPECT_EQ(m.RadioGroup1->items(), (Items{"Tradional Formatted Style", "New Freeform Style"}));
  EXPECT_EQ(m.RadioGroup1->itemIndex(), 1);

  const forms::Font plain{8, false, false, forms::Color::WindowText};
  const forms::Font bold{10, true, false, forms::Color::Black};
  for (const Row& r : kInventory) {
    std::string n = r.name;
    bool isBold = n == "Label1" || n == "Label4" || n == "CheckBox3";
    EXPECT_EQ(m.find(n)->font(), isBold ? bold : plain) << n;
  }
  EXPECT_TRUE(m.Label16->autoSize());
  EXPECT_FALSE(m.Label2->caption().empty());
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
  for (const D& d : {D{m.OpenDialog1.get(), "OpenDialog1", forms::FileDialogRequest::Mode::Open, "Open Input File", true},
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
  for (forms::Edit* e : {m.Edit1, m.Edit3, m.Edit5, m.Edit8, m.Edit9, m.Edit10, m.Edit11, m.Edit12, m.Edit13,
                         m.Edit14, m.Edit15, m.Edit16, m.Edit17, m.Edit18, m.Edit19, m.Edit20, m.Edit21, m.Edit22,
                         m.Edit23}) {
    m.ButtonSave->setEnabled(false);
    e->setText("x");
    EXPECT_TRUE(m.ButtonSave->enabled()) << e->name();
  }
  for (forms::CheckBox* c : {m.CheckBox4, m.CheckBox5, m.CheckBox6, m.CheckBox7, m.CheckBox8, m.CheckBox10,
                             m.CheckBox11, m.CheckBox18}) {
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

TEST_F(Layout, ProgramCreatesItsWindowsInOrderAndTheWarningWindow) {
  EXPECT_EQ(program.Application.title(), "Pakmor");
  EXPECT_EQ(program.Fdir->name(), "Fdir");
  TfrmWarning& w = warning;
  EXPECT_EQ(w.name(), "frmWarning");
  EXPECT_EQ(w.caption(), "Warning");
  EXPECT_TRUE(w.fixedScreenPosition());
  EXPECT_EQ(w.bounds(), (forms::Rect{192, 107, 280, 382}));
  EXPECT_FALSE(w.shown());
  EXPECT_FALSE(w.WarningActive);
  EXPECT_EQ(w.LblWarning->caption(),
            "Warning: The following variables were not found in the input file and their default values have been "
            "used.");
  EXPECT_EQ(w.LblWarning->bounds(), (forms::Rect{8, 8, 228, 39}));
  EXPECT_TRUE(w.LblWarning->wordWrap());
  EXPECT_EQ(w.LblWarning->font(), (forms::Font{8, true, true, forms::Color::Maroon}));
  EXPECT_EQ(w.Memo1->lines(), std::vector<std::string>{"Memo1"});
  EXPECT_EQ(w.Memo1->bounds(), (forms::Rect{8, 56, 249, 257}));
  EXPECT_TRUE(w.Memo1->verticalScrollBar());
  EXPECT_EQ(w.Memo1->tabOrder(), 0);
  EXPECT_EQ(w.BtnClose->caption(), "Close");
  EXPECT_EQ(w.BtnClose->bounds(), (forms::Rect{96, 320, 75, 25}));
  EXPECT_EQ(w.BtnClose->tabOrder(), 1);
}

}  // namespace
}  // namespace ui_test

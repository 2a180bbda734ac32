// The main window's inventory: every page, group and control with its text, hint, item list,
// starting state, font, place, tab position and event binding.
#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "params/codes.h"
#include "ui/pakmorp.h"

namespace {

using forms::Control;
using forms::Rect;

// Creates a child of type T under parent, then sets its bounds and tab position. label, edit,
// button, check, group and combo all build through here. The default of -1 is for controls given
// no tab position, such as labels and the status bar. buildLayout keeps the address of the
// returned reference, so the control must not move while the window still uses it.
template <class T>
T& place(Control& parent, const char* name, Rect r, int tab = -1) {
  T& c = parent.add<T>(name);
  c.setBounds(r);
  c.setTabOrder(tab);
  return c;
}

// Takes neither a tab position nor a hint, so the label keeps place's -1. A label that needs a
// hint gets it afterwards, as Label26 does.
forms::Label& label(Control& parent, const char* name, const char* caption, Rect r) {
  auto& l = place<forms::Label>(parent, name, r);
  l.setCaption(caption);
  return l;
}

// The text is set while onChange is still unbound, so no change rule runs. Binding the handler in
// here would run rules against controls that do not exist yet.
forms::Edit& edit(Control& parent, const char* name, const char* text, const char* hint, Rect r, int tab) {
  auto& e = place<forms::Edit>(parent, name, r, tab);
  e.setText(text);
  e.setHint(hint);
  return e;
}

forms::Button& button(Control& parent, const char* name, const char* caption, const char* hint, Rect r, int tab) {
  auto& b = place<forms::Button>(parent, name, r, tab);
  b.setCaption(caption);
  b.setHint(hint);
  return b;
}

forms::CheckBox& check(Control& parent, const char* name, const char* caption, const char* hint, Rect r, int tab) {
  auto& c = place<forms::CheckBox>(parent, name, r, tab);
  c.setCaption(caption);
  c.setHint(hint);
  return c;
}

forms::GroupBox& group(Control& parent, const char* name, const char* caption, Rect r, int tab) {
  auto& g = place<forms::GroupBox>(parent, name, r, tab);
  g.setCaption(caption);
  return g;
}

// N is deduced from the params table, so a list can grow without a change here. The range
// constructor builds a std::string from each std::string_view, a conversion C++ allows only
// explicitly, so the control gets its own copies of the item texts.
template <std::size_t N>
forms::ComboBox& combo(Control& parent, const char* name, const char* text,
                       const std::array<std::string_view, N>& items, const char* hint, Rect r, int tab) {
  auto& c = place<forms::ComboBox>(parent, name, r, tab);
  c.setItems(std::vector<std::string>(items.begin(), items.end()));
  c.setText(text);  // no item has this text, so none is selected
  c.setHint(hint);
  return c;
}

// Shared by Label1, CheckBox3 and Label4; a change here restyles all three.
const forms::Font kBold10{10, true, false, forms::Color::Black};

}  // namespace

// Works from parent to child, because a helper needs the page or group it adds to, and stores each
// control's address in a field of the window. Handlers come after the last control, since the
// binding loops dereference those fields. fillControls and collectControls dereference them too,
// so this must have run before either. The handlers capture this, so the window must outlive the
// controls that hold them.
void Tmain::buildLayout() {
  setCaption("Input File Editor for Tarsel");
  setBounds({0, 0, 417, 449});
  // Off for the window as a whole; Button1, ButtonSave, Button3 and PageControl1 switch their own
  // hints on below.
  setShowHint(false);
  onShow = [this] { FormCreate(); };
  // Unlike the other handlers, this one hands a result back to its caller, so the return has to
  // stay.
  onCloseQuery = [this] { return closeQuery(); };

  // ---- Directly on the window, in tab order ----
  Button1 = &button(*this, "Button1", "Load", "Loads options", {8, 368, 75, 25}, 0);
  Button1->setShowHint(true);
  Button1->onClick = [this] { Button1Click(); };
  ButtonSave = &button(*this, "ButtonSave", "Save", "Saves changes", {112, 368, 75, 25}, 1);
  ButtonSave->setShowHint(true);
  ButtonSave->setEnabled(false);
  ButtonSave->onClick = [this] { ButtonSaveClick(); };
  Button3 = &button(*this, "Button3", "Exit", "Quits input editor", {320, 368, 75, 25}, 2);
  Button3->setShowHint(true);
  Button3->onClick = [this] { Button3Click(); };
  // Reaches down to -1 + 353 = 352, which leaves 16 pixels above the button row at 368. A taller
  // page control would run into that row.
  PageControl1 = &place<forms::PageControl>(*this, "PageControl1", {-1, -1, 410, 353}, 3);
  PageControl1->setShowHint(true);
  ButtonSaveAs = &button(*this, "ButtonSaveAs", "Save As", "", {216, 368, 75, 25}, 4);
  ButtonSaveAs->onClick = [this] { ButtonSaveAsClick(); };
  ButtonTarsel = &button(*this, "ButtonTarsel", "Tarsel", "", {248, 344, 75, 25}, 6);
  // Its area, 344 to 369, overlaps the bottom of PageControl1 and the top edge of the button row,
  // so showing it at this place would cover part of the pages.
  ButtonTarsel->setVisible(false);
  ButtonTarsel->onClick = [this] { ButtonTarselClick(); };
  StatusBar1 = &place<forms::StatusBar>(*this, "StatusBar1", {0, 403, 409, 19});
  // The keys a desktop user expects for the file commands, each a click on its button.
  addShortcut("Ctrl+S", *ButtonSave);
  addShortcut("Ctrl+Shift+S", *ButtonSaveAs);
  addShortcut("Ctrl+O", *Button1);
  addShortcut("Ctrl+Q", *Button3);

  // The order of these calls is the order of the tabs and sets each page's index; the numbers in
  // the field names do not follow it.
  TabSheet1 = &PageControl1->addPage("TabSheet1", "Problem");
  TabSheet2 = &PageControl1->addPage("TabSheet2", "Run Options");
  TabSheet3 = &PageControl1->addPage("TabSheet3", "Annealing");
  TabSheet6 = &PageControl1->addPage("TabSheet6", "Input");
  h = &PageControl1->addPage("h", "Output");
  TabSheet4 = &PageControl1->addPage("TabSheet4", "Cost Threshold");
  TabSheet5 = &PageControl1->addPage("TabSheet5", "Misc");
  // Selects by position, so a page added ahead of "Problem" would become the one shown at the
  // start.
  PageControl1->setActivePage(0);

  // One handler for the controls that have no rule of their own; the loops near the end assign it.
  const auto changed = [this] { j(); };

  // ---- Problem ----
  GroupBox5 = &group(*TabSheet1, "GroupBox5", "Miscellaneous", {48, 20, 257, 61}, 1);
  Label14 = &label(*GroupBox5, "Label14", "Repeat Runs", {24, 24, 63, 13});
  Edit11 = &edit(*GroupBox5, "Edit11", "11", "Number of runs", {104, 24, 129, 21}, 0);
  // Tab numbers count within one parent and need not follow creation order: this group has 0 and
  // GroupBox5 has 1, so the keyboard reaches this one first although it sits lower on the page.
  GroupBox2 = &group(*TabSheet1, "GroupBox2", "Boundaries", {48, 96, 257, 57}, 0);
  Label3 = &label(*GroupBox2, "Label3", "Boundary Modifier", {16, 24, 85, 13});
  Edit3 = &edit(*GroupBox2, "Edit3", "3", "Multiplier for boundary length", {120, 24, 113, 21}, 0);
  RadioGroup1 = &place<forms::RadioGroup>(*TabSheet1, "RadioGroup1", {48, 160, 257, 65}, 2);
  RadioGroup1->setCaption("Input file type");
  RadioGroup1->setItems({"Tradional Formatted Style", "New Freeform Style"});
  // Index 1 is the second item, the freeform style. The items must be set first for the index to
  // refer to one, and swapping them would change what the index means.
  RadioGroup1->setItemIndex(1);
  RadioGroup1->setHint("Use Freeform style (included for backward compatibility)");
  Label1 = &label(*TabSheet1, "Label1", "This program edits an input file for TARSEL v1.8", {22, 256, 335, 16});
  Label1->setFont(kBold10);
  Label2 = &label(*TabSheet1, "Label2", "written by the Pakmor team, created 1999, modified 2001", {48, 304, 241, 13});

  // ---- Run Options ----
  cbxAnnealOn =
      &check(*TabSheet2, "cbxAnnealOn", "Simulated Annealing", "Apply Annealing Algorithm", {32, 32, 137, 17}, 0);
  // SetControls shows this line only while cbxAnnealOn is checked.
  Label19 = &label(*TabSheet2, "Label19", "Options for Simulated Annealing appear on next tab", {56, 56, 242, 13});
  // Governs ComboBox1: SetControls enables the list only when this box is checked. cbxItImpOn and
  // ComboBox4 are paired in the same way.
  cbxHeuroOn = &check(*TabSheet2, "cbxHeuroOn", "Heuristic", "Apply one of the Heuristics", {32, 88, 97, 17}, 1);
  ComboBox1 =
      &combo(*TabSheet2, "ComboBox1", "Heuristic", params::kHeuristicItems, "Heuristic Type", {64, 112, 225, 21}, 2);
  cbxItImpOn = &check(*TabSheet2, "cbxItImpOn", "Iterative Improvement", "Apply the Iterative Improvement Algorithm",
                      {32, 160, 129, 17}, 3);
  // The position in the list is the stored value: fillControls selects itimptype as an index and
  // collectControls reads it back, so reordering the items changes the meaning of existing files.
  // A negative index is collected as 0, the first item.
  ComboBox4 = &combo(*TabSheet2, "ComboBox4", "Iterative Improvement Type", params::kIterativeImprovementItems,
                     "Choose which Iterative Improvement Type (All but the first are slow)", {64, 184, 217, 21}, 4);

  // ---- Annealing ----
  GroupBox6 = &group(*TabSheet3, "GroupBox6", "Annealing Controls", {48, 12, 265, 285}, 0);
  Edit5 = &edit(*GroupBox6, "Edit5", "5", "Length of Annealing Run", {144, 32, 113, 21}, 0);
  Label5 = &label(*GroupBox6, "Label5", "Number of Iterations", {24, 40, 95, 13});
  Edit2 = &edit(*GroupBox6, "Edit2", "2", "Set as high as possible up to 10,000", {144, 56, 113, 21}, 1);
  Label9 = &label(*GroupBox6, "Label9", "Temperature Decreases", {16, 64, 114, 13});
  CheckBox1 =
      &check(*GroupBox6, "CheckBox1", "Adaptive Annealing",
             "Adaptive Annealing automatically sets the initial temperature and cooling factor", {16, 96, 137, 17}, 2);
  // collectControls takes Tinit from here and Tcool from Edit6, both as real numbers, while Titns
  // comes from Edit2 as an integer.
  Edit4 = &edit(*GroupBox6, "Edit4", "4", "Annealing parameter", {120, 128, 121, 21}, 3);
  Label10 = &label(*GroupBox6, "Label10", "Initial Temperature", {24, 136, 87, 13});
  Label11 = &label(*GroupBox6, "Label11", "Cooling Factor", {40, 160, 68, 13});
  Edit6 = &edit(*GroupBox6, "Edit6", "6", "Annealling parameter", {120, 160, 121, 21}, 4);
  Label15 = &label(*GroupBox6, "Label15", "Final Temperature", {32, 192, 85, 13});
  Label16 = &label(*GroupBox6, "Label16", "Label16", {120, 192, 38, 13});
  // Lets the label follow the length of whatever caption it is given instead of staying 38 pixels
  // wide.
  Label16->setAutoSize(true);
  CheckBox2 = &check(*GroupBox6, "CheckBox2", "Set Cooling From Final Temperature",
                     "Alternative method to setting cooling factor", {16, 232, 201, 17}, 5);
  Edit7 = &edit(*GroupBox6, "Edit7", "7", "Annealing parameter.", {120, 256, 121, 21}, 6);
  // Matches CheckBox2, which is not checked here. collectControls never reads this field; the
  // cooling value it stores is the one in Edit6.
  Edit7->setEnabled(false);

  // ---- Input ----
  GroupBox4 = &group(*TabSheet6, "GroupBox4", "Necessary Input Files", {0, 24, 385, 105}, 2);
  Edit12 = &edit(*GroupBox4, "Edit12", "Edit12", "Also known as Conservation feature file", {170, 24, 121, 21}, 0);
  // The three Browse buttons take tab positions 3 to 5, after the three name fields at 0 to 2, so
  // the names can be typed in one pass.
  Button6 = &button(*GroupBox4, "Button6", "Browse", "Select specied file", {296, 24, 75, 25}, 3);
  Label21 = &label(*GroupBox4, "Label21", "Species File Name", {65, 27, 88, 13});
  Button7 = &button(*GroupBox4, "Button7", "Browse", "Select planning unit file", {296, 48, 75, 25}, 4);
  Edit15 = &edit(*GroupBox4, "Edit15", "Edit15", "", {170, 49, 121, 21}, 1);
  Label25 = &label(*GroupBox4, "Label25", "Planning Unit File Name", {40, 51, 113, 13});
  Button8 = &button(*GroupBox4, "Button8", "Browse", "Select planning unit versus species file", {296, 72, 75, 25}, 5);
  Edit20 = &edit(*GroupBox4, "Edit20", "Edit20", "Also known as the Planning Unit versus Conservation Feature file",
                 {170, 73, 121, 21}, 2);
  Label28 = &label(*GroupBox4, "Label28", "Planning Unit versus Species", {16, 76, 138, 13});
  // Each optional name has a check box. On a freeform read, fillControls enables the name field
  // only if the name is not empty and sets the box to match; the traditional style leaves both
  // alone.
  GroupBox8 = &group(*TabSheet6, "GroupBox8", "Optional Input Files", {0, 142, 385, 105}, 3);
  Button9 = &button(*GroupBox8, "Button9", "Browse", "Select block definintions file", {304, 29, 75, 25}, 4);
  Edit21 = &edit(*GroupBox8, "Edit21", "Edit21", "", {172, 30, 121, 21}, 0);
  // Has no caption because Label26 beside it carries the text; CheckBox13 below carries its own.
  CheckBox12 = &check(*GroupBox8, "CheckBox12", "", "", {40, 32, 17, 17}, 2);
  Label26 = &label(*GroupBox8, "Label26", "Block Definitions", {59, 34, 79, 13});
  Label26->setHint("Optional File");
  Button10 = &button(*GroupBox8, "Button10", "Browse", "Select boundary length file", {304, 53, 75, 25}, 5);
  Edit22 = &edit(*GroupBox8, "Edit22", "Edit22", "", {172, 54, 121, 21}, 1);
  CheckBox13 = &check(*GroupBox8, "CheckBox13", "Boundary Length", "", {40, 56, 113, 17}, 3);
  // Button4 and Edit17 hold tab positions 0 and 1 ahead of the two groups, so the directory comes
  // first for the keyboard although it is drawn at the bottom.
  Button4 = &button(*TabSheet6, "Button4", "Browse", "Select input directory", {272, 254, 75, 25}, 0);
  Label12 = &label(*TabSheet6, "Label12", "Input Directory", {8, 256, 69, 13});
  Edit17 = &edit(*TabSheet6, "Edit17", "Edit17", "Directory containing all above input files", {96, 256, 169, 21}, 1);

  // ---- Output ----
  ComboBox2 =
      &combo(*h, "ComboBox2", "Verbosity", params::kVerbosityItems, "Level of screen output", {104, 14, 105, 21}, 0);
  Label13 = &label(*h, "Label13", "Screen Output", {24, 18, 69, 13});
  // Tab positions run down the left column from 2 to 6, and the right column starts at 10. A box
  // added to either column needs the later numbers shifted.
  CheckBox4 = &check(*h, "CheckBox4", "Save Each Run", "Produces a lot of files", {24, 48, 129, 17}, 2);
  // Not a save option itself but a modifier: collectControls passes its state to SaveCode along
  // with each save box. On a read it is checked if at least one save flag is 2, so savesummary ==
  // 2 is enough; savelog counts only in the freeform style.
  CheckBox10 = &check(*h, "CheckBox10", "ArcView Format", "Save as comma separated values with a header line.",
                      {184, 48, 97, 17}, 10);
  CheckBox5 = &check(*h, "CheckBox5", "Save Overall Best", "Saves best solution", {24, 72, 113, 17}, 3);
  CheckBox11 =
      &check(*h, "CheckBox11", "Save Summed Solution", "Save summed solution (see manual)", {184, 72, 129, 17}, 11);
  CheckBox6 = &check(*h, "CheckBox6", "Save Summary", "Saves one line of data per run", {24, 96, 97, 17}, 4);
  CheckBox18 = &check(*h, "CheckBox18", "Save Log File", "Save screen output to file", {184, 96, 97, 17}, 12);
  CheckBox7 =
      &check(*h, "CheckBox7", "Save Scenario Details", "Saves the paramters used for the run", {24, 120, 145, 17}, 5);
  CheckBox19 = &check(*h, "CheckBox19", "Save each n Steps", "Save solution every n steps (n = frequency)",
                      {184, 128, 145, 17}, 13);
  CheckBox8 = &check(*h, "CheckBox8", "Save Missing Values Info",
                     "Saves information on targest for each conservation feature for every solution which is "
                     "saved (should be used in conjunction with Save Each Run and or Save Overall Best).",
                     {24, 144, 169, 17}, 6);
  CheckBox20 = &check(*h, "CheckBox20", "Save each n Changes", "Save solution every n changes (n = frequency)",
                      {184, 152, 153, 17}, 15);
  Edit23 = &edit(*h, "Edit23", "23", "frequency of saves", {272, 168, 89, 21}, 14);
  // The frequency serves both CheckBox19 and CheckBox20, so fillControls shows the field and
  // Label29 when either box is checked.
  Edit23->setVisible(false);
  Label29 = &label(*h, "Label29", "Frequency", {216, 176, 50, 13});
  Edit19 = &edit(*h, "Edit19", "19", "Used for bookkeeping purposes only", {244, 206, 89, 21}, 8);
  Label24 = &label(*h, "Label24", "Species missing if proportion of target lower than", {8, 208, 227, 13});
  Label22 = &label(*h, "Label22", "Save File Name", {8, 232, 75, 13});
  Edit16 = &edit(*h, "Edit16", "Edit16", "Kernal for all the save files", {96, 232, 169, 21}, 1);
  Label23 = &label(*h, "Label23", "Output Directory", {8, 288, 77, 13});
  Edit18 = &edit(*h, "Edit18", "Edit18", "All save files will be saved in this directory", {96, 288, 169, 21}, 7);
  Button5 = &button(*h, "Button5", "Browse", "Select output directory", {272, 288, 75, 25}, 9);

  // ---- Cost Threshold ----
  GroupBox1 = &group(*TabSheet4, "GroupBox1", "Cost Threshold", {8, 32, 329, 217}, 0);
  CheckBox3 =
      &check(*GroupBox1, "CheckBox3", "Threshold Enabled", "Enables the cost threshold penalty", {16, 24, 153, 17}, 0);
  CheckBox3->setFont(kBold10);
  Label4 = &label(*GroupBox1, "Label4", "Threshold", {16, 52, 71, 16});
  Label4->setFont(kBold10);
  // fillControls enables this field, Edit14 and Edit1 only for a threshold above 0; a value of
  // exactly 0 counts as off. The collected numbers go to writtenCostthresh, writtenTpf1 and
  // writtenTpf2.
  Edit13 = &edit(*GroupBox1, "Edit13", "13", "Cost threshold", {104, 52, 105, 21}, 1);
  Label7 =
      &label(*GroupBox1, "Label7", "Penalty Factor = A exp(Bt)  -  A      (t varies from 0  to 1)", {24, 104, 259, 13});
  // This is A in the formula above and Edit1 is B. At t = 0 the penalty is A - A = 0 whatever the
  // two are; with A = 14 and B = 1 it reaches about 24.06 at t = 1.
  Edit14 = &edit(*GroupBox1, "Edit14", "14", "Threshold penalty strength", {184, 124, 105, 21}, 2);
  Label6 = &label(*GroupBox1, "Label6", "Penalty Factor A", {96, 132, 78, 13});
  Label8 = &label(*GroupBox1, "Label8", "Penalty Factor B", {96, 160, 78, 13});
  Edit1 = &edit(*GroupBox1, "Edit1", "1", "Cost threshold parameter (see manual)", {184, 160, 105, 21}, 3);

  // ---- Misc ----
  GroupBox7 = &group(*TabSheet5, "GroupBox7", "Advanced Options", {48, 16, 297, 161}, 0);
  Label20 = &label(*GroupBox7, "Label20", "Starting Prop", {56, 32, 61, 13});
  Edit8 = &edit(*GroupBox7, "Edit8", "8", "Proportion of sites in initial state", {128, 32, 121, 21}, 2);
  CheckBox9 =
      &check(*GroupBox7, "CheckBox9", "Specify Random Seed", "Allows identical repeat runs", {16, 64, 193, 17}, 1);
  // The sign of the seed doubles as the switch: on a read, -1 clears CheckBox9 and disables this
  // field, while 0 or more checks the box.
  Edit9 = &edit(*GroupBox7, "Edit9", "9", "Random number seed", {128, 88, 121, 21}, 0);
  Label18 = &label(*GroupBox7, "Label18", "Random Seed", {40, 96, 68, 13});
  Label27 = &label(*GroupBox7, "Label27", "Clumping Rule", {48, 128, 68, 13});
  ComboBoxClumpType = &combo(*GroupBox7, "ComboBoxClumpType", "Clumping Rule", params::kClumpingRuleItems,
                             "Type of penalty function associated with partial clumps for species with clumping "
                             "targets",
                             {128, 128, 153, 21}, 3);
  GroupBox3 = &group(*TabSheet5, "GroupBox3", "Out-dated Options", {48, 184, 297, 57}, 1);
  // A negative outbest means the speed-up is off. A freeform read checks CheckBox14 from 0 upwards
  // and enables this field to match; a traditional read can only clear the box.
  Edit10 = &edit(*GroupBox3, "Edit10", "10", "Score above which solutions are not saved as potentially best solutions",
                 {144, 20, 105, 21}, 1);
  CheckBox14 = &check(*GroupBox3, "CheckBox14", "Best Score Speedup",
                      "Old method which speeds up algorithm insignificantly", {8, 24, 121, 17}, 0);
  Memo1 = &place<forms::Memo>(*TabSheet5, "Memo1", {48, 248, 297, 73}, 2);
  Memo1->setHint("Additional text to save");

  // ---- Events, bound once every control exists (the starting texts above raised nothing) ----
  for (forms::Edit* e : {Edit3, Edit11, Edit5, Edit12, Edit15, Edit20, Edit21, Edit22, Edit17, Edit16, Edit18, Edit19,
                         Edit23, Edit13, Edit14, Edit1, Edit9, Edit8, Edit10})
    e->onChange = changed;
  for (forms::ComboBox* c : {ComboBox1, ComboBox4, ComboBox2, ComboBoxClumpType}) c->onChange = changed;
  // A control has one onClick, and assigning it again replaces the first. Boxes with their own
  // rule, such as CheckBox19, are therefore left out here and bound below.
  for (forms::CheckBox* c : {CheckBox4, CheckBox5, CheckBox6, CheckBox7, CheckBox8, CheckBox10, CheckBox11, CheckBox18})
    c->onClick = changed;
  // Typing additional text is a change worth saving.
  Memo1->onChange = changed;
  RadioGroup1->onClick = [this] { RadioGroup1Click(); };

  Edit2->onChange = [this] { Edit2Change(); };
  // Edit4 shares the rule of Edit6, so a change to Edit6Change affects both temperature fields.
  Edit4->onChange = [this] { Edit6Change(); };
  Edit6->onChange = [this] { Edit6Change(); };
  Edit7->onChange = [this] { Edit7Change(); };
  CheckBox1->onClick = [this] { CheckBox1Click(); };
  CheckBox2->onClick = [this] { CheckBox2Click(); };
  CheckBox3->onClick = [this] { CheckBox3Click(); };
  CheckBox9->onClick = [this] { CheckBox9Click(); };
  CheckBox12->onClick = [this] { CheckBox12Click(); };
  CheckBox13->onClick = [this] { CheckBox13Click(); };
  CheckBox14->onClick = [this] { CheckBox14Click(); };
  CheckBox19->onClick = [this] { CheckBox19Click(); };
  CheckBox20->onClick = [this] { CheckBox20Click(); };
  cbxAnnealOn->onClick = [this] { cbxAnnealOnClick(); };
  cbxHeuroOn->onClick = [this] { cbxHeuroOnClick(); };
  cbxItImpOn->onClick = [this] { cbxItImpOnClick(); };

  Button4->onClick = [this] { Button4Click(); };
  Button5->onClick = [this] { Button5Click(); };
  Button6->onClick = [this] { Button6Click(); };
  Button7->onClick = [this] { Button7Click(); };
  Button8->onClick = [this] { Button8Click(); };
  Button9->onClick = [this] { Button9Click(); };
  Button10->onClick = [this] { Button10Click(); };

  // ---- Dialogs ----
  const char* filter = "(*.dat)|*.dat|(*.txt)|*.txt|All|*.*";
  // The dialogs are held by the window through unique_ptr and are not added to a parent like the
  // controls.
  OpenDialog1 = std::make_unique<forms::FileDialog>(platform(), "OpenDialog1", forms::FileDialog::Mode::Open);
  OpenDialog1->setTitle("Open Input File");
  // The filter alternates shown text and pattern, separated by bars, which gives three choices:
  // *.dat, *.txt and everything. Both dialogs for the input file use the same string.
  OpenDialog1->setFilter(filter);
  OpenDialog1->setDefaultExtension("*.dat");
  SaveDialog2 = std::make_unique<forms::FileDialog>(platform(), "SaveDialog2", forms::FileDialog::Mode::Save);
  SaveDialog2->setTitle("Save Input File");
  SaveDialog2->setFilter(filter);
  SaveDialog2->setDefaultExtension("*.dat");
  SaveDialog1 = std::make_unique<forms::FileDialog>(platform(), "SaveDialog1", forms::FileDialog::Mode::Save);
}

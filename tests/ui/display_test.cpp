// The display step: what a freeform read shows in the controls, what the next save then writes,
// and that a read shows the file whatever the window held before.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "ui_fixture.h"

namespace ui_test {
namespace {

// These tests write an input file, load it into a main window, look at the controls, then save and
// search the bytes written. The table test varies one or a few lines of the worked example and
// gives each case a new program; the last test loads two files in turn into the fixture's own
// window and compares it with a fresh one. LoadFile2 and SaveFile2 take no path, so the helpers
// set filename first, to in.dat for reading and saved.dat for saving, and a save never touches the
// file that was read.
class Display : public Program {
 protected:
  void read(const std::vector<std::string>& lines, Tmain& t) {
    WriteBytes(dir.file("in.dat"), Crlf(lines));
    t.filename = dir.file("in.dat");
    t.LoadFile2();
  }
  // Leaves filename on saved.dat, so a further load has to go through read, which sets it again.
  // The name is reused, so the check on SaveFile2 matters: after a failed save the bytes of an
  // earlier one could still be there.
  std::string saved(Tmain& t) {
    t.filename = dir.file("saved.dat");
    EXPECT_TRUE(t.SaveFile2());
    return ReadBytes(dir.file("saved.dat"));
  }
  // The line break on both sides makes this a whole-line match: "SAVEBEST 2" is not found in
  // "SAVEBEST 20". The very first line of a file can't be matched, as no break comes before it.
  static bool has(const std::string& file, const std::string& line) {
    return file.find("\r\n" + line + "\r\n") != std::string::npos;
  }
};

// The lines with the one that begins with keyword + " " replaced, or removed for nullptr.
std::vector<std::string> Replaced(const std::vector<std::string>& lines, const std::string& keyword,
                                  const char* line) {
  std::vector<std::string> out;
  for (auto& l : lines) {
    // rfind with position 0 tests only the start of the line. The added space keeps a keyword from
    // matching a longer one that begins with the same letters. A keyword that isn't there leaves
    // the lines as they were.
    if (l.rfind(keyword + " ", 0) != 0)
      out.push_back(l);
    else if (line)
      out.push_back(line);
  }
  return out;
}

struct Case {
  const char* what;
  // Applied in order to the worked example; an empty list tests the example itself, and a null
  // line removes the keyword.
  std::vector<std::pair<const char*, const char*>> lines;  // keyword, replacing line
  std::function<void(Tmain&)> shows;
  // Looked up with has, so the outer line breaks are left out. An entry may hold inner breaks to
  // check that lines follow each other directly.
  std::vector<std::string> writes;
};

TEST_F(Display, WhatAReadShowsAndTheNextSaveWrites) {
  const Case cases[] = {
      {"run mode 7", {{"RUNMODE", "RUNMODE 7"}},
       [](Tmain& m) {
         // A mode the three boxes can't express leaves them all off, and the save works from the
         // boxes: 7 comes back as -1.
         EXPECT_FALSE(m.cbxAnnealOn->checked() || m.cbxHeuroOn->checked() || m.cbxItImpOn->checked());
         EXPECT_FALSE(m.ComboBox1->enabled());
         EXPECT_FALSE(m.ComboBox4->enabled());
         EXPECT_FALSE(m.Label19->visible());
       },
       {"RUNMODE -1"}},
      {"run mode -1", {{"RUNMODE", "RUNMODE -1"}},
       [](Tmain& m) { EXPECT_FALSE(m.cbxAnnealOn->checked() || m.cbxHeuroOn->checked() || m.cbxItImpOn->checked()); },
       {"RUNMODE -1"}},
      {"run mode 5", {{"RUNMODE", "RUNMODE 5"}},
       [](Tmain& m) {
         // Mode 5 is the heuristic plus iterative improvement without annealing, and it survives
         // the round trip.
         EXPECT_FALSE(m.cbxAnnealOn->checked());
         EXPECT_TRUE(m.cbxHeuroOn->checked() && m.cbxItImpOn->checked());
         EXPECT_TRUE(m.ComboBox1->enabled() && m.ComboBox4->enabled());
         EXPECT_FALSE(m.Label19->visible());
       },
       {"RUNMODE 5"}},
      {"codes outside the items",
       {{"HEURTYPE", "HEURTYPE 8"}, {"ITIMPTYPE", "ITIMPTYPE 4"}, {"CLUMPTYPE", "CLUMPTYPE -2"},
        {"VERBOSITY", "VERBOSITY 9"}},
       [](Tmain& m) {
         // A code without an item selects nothing, and the number read is not kept. The save then
         // writes -1 for three of the lists but 0 for ITIMPTYPE.
         for (auto* c : {m.ComboBox1, m.ComboBox4, m.ComboBoxClumpType, m.ComboBox2}) {
           EXPECT_EQ(c->itemIndex(), -1) << c->name();
           EXPECT_EQ(c->text(), "") << c->name();
         }
       },
       {"ITIMPTYPE 0", "HEURTYPE -1", "CLUMPTYPE -1", "VERBOSITY -1"}},
      {"a start temperature below 0 is adaptive annealing", {{"STARTTEMP", "STARTTEMP -5"}},
       [](Tmain& m) {
         // The -5 is shown as -1, and that is also what the save writes. The other schedule
         // controls are locked while the temperature is adaptive.
         EXPECT_EQ(m.Edit4->text(), "-1");
         EXPECT_TRUE(m.CheckBox1->checked());
         EXPECT_EQ(m.Label16->caption(), "adaptive annealing");
         EXPECT_FALSE(m.Edit4->enabled() || m.Edit6->enabled() || m.Edit7->enabled() || m.CheckBox2->enabled());
       },
       {"STARTTEMP -1.00000000000000E+0000"}},
      {"one save code of 2 is the ArcView format", {{"SAVEBEST", "SAVEBEST 2"}, {"SAVESUMMARY", "SAVESUMMARY 0"},
                                                   {"SAVESCEN", "SAVESCEN 0"}, {"SAVETARGMET", "SAVETARGMET 0"},
                                                   {"SAVESUMSOLN", "SAVESUMSOLN 0"}},
       [](Tmain& m) {
         // CheckBox10 is one format switch for several outputs, so a single 2 among zeros turns it
         // on. In the next case a 2 on the summary alone makes the save write SAVESCEN with 2 as
         // well, while SAVEBEST, which is off, stays 0.
         EXPECT_TRUE(m.CheckBox5->checked());
         EXPECT_TRUE(m.CheckBox10->checked());
         EXPECT_FALSE(m.CheckBox6->checked());
       },
       {"SAVEBEST 2", "SAVESUMMARY 0", "SAVERUN 0"}},
      {"the summary alone with 2", {{"SAVEBEST", "SAVEBEST 0"}, {"SAVESUMMARY", "SAVESUMMARY 2"}},
       [](Tmain& m) { EXPECT_TRUE(m.CheckBox10->checked()); }, {"SAVESUMMARY 2", "SAVESCEN 2", "SAVEBEST 0"}},
      {"the log file counts for the format", {{"SAVELOG", "SAVELOG 2"}},
       [](Tmain& m) { EXPECT_TRUE(m.CheckBox10->checked() && m.CheckBox18->checked()); }, {"SAVELOG 2"}},
      {"the snapshot codes do not", {{"SAVESNAPSTEPS", "SAVESNAPSTEPS 2"}, {"SAVESNAPFREQUENCY", "SAVESNAPFREQUENCY 7"}},
       [](Tmain& m) {
         // A step code of 2 only means that snapshots are on. The format switch stays off, and the
         // save writes the code back as 1.
         EXPECT_FALSE(m.CheckBox10->checked());
         EXPECT_TRUE(m.CheckBox19->checked());
         EXPECT_TRUE(m.Edit23->visible() && m.Label29->visible());
         EXPECT_EQ(m.Edit23->text(), "7");
       },
       {"SAVESNAPSTEPS 1", "SAVESNAPFREQUENCY 7"}},
      {"no snapshots hide the frequency, which is still written", {{"SAVESNAPFREQUENCY", "SAVESNAPFREQUENCY 9"}},
       [](Tmain& m) { EXPECT_FALSE(m.Edit23->visible() || m.Label29->visible()); }, {"SAVESNAPFREQUENCY 9"}},
      {"a cost threshold of 0", {},
       [](Tmain& m) {
         // The threshold box decides only whether the fields can be edited. The penalty of 14
         // stays in its disabled field and is still saved.
         EXPECT_FALSE(m.CheckBox3->checked());
         EXPECT_FALSE(m.Edit13->enabled() || m.Edit14->enabled() || m.Edit1->enabled());
         EXPECT_EQ(m.Edit14->text(), "14");
       },
       {"COSTTHRESH  0.00000000000000E+0000", "THRESHPEN1  1.40000000000000E+0001"}},
      {"a cost threshold above 0", {{"COSTTHRESH", "COSTTHRESH 2.5"}},
       [](Tmain& m) {
         EXPECT_TRUE(m.CheckBox3->checked());
         EXPECT_TRUE(m.Edit13->enabled() && m.Edit14->enabled() && m.Edit1->enabled());
         EXPECT_EQ(m.Edit13->text(), "2.5");
       },
       {"COSTTHRESH  2.50000000000000E+0000"}},
      {"seed and best score", {{"RANDSEED", "RANDSEED 42"}, {"BESTSCORE", "BESTSCORE 0"}},
       [](Tmain& m) {
         // A best score of 0 is a real value and turns its box on; the marker for off is -1, as
         // the next case shows.
         EXPECT_TRUE(m.CheckBox9->checked() && m.Edit9->enabled());
         EXPECT_TRUE(m.CheckBox14->checked() && m.Edit10->enabled());
       },
       {"RANDSEED 42", "BESTSCORE  0.00000000000000E+0000"}},
      {"no seed and no best score", {},
       [](Tmain& m) {
         EXPECT_FALSE(m.CheckBox9->checked() || m.Edit9->enabled());
         EXPECT_FALSE(m.CheckBox14->checked() || m.Edit10->enabled());
         EXPECT_EQ(m.Edit9->text(), "-1");
       },
       {"RANDSEED -1", "BESTSCORE -1.00000000000000E+0000"}},
      {"a missing boundary name", {{"BOUNDNAME", nullptr}},
       [](Tmain& m) {
         // With neither name in the file, no name line is written: the expected text runs from
         // PUVSPRNAME over a blank line straight to the next heading.
         EXPECT_EQ(m.Edit22->text(), "");
         EXPECT_FALSE(m.Edit22->enabled() || m.CheckBox13->checked());
         EXPECT_FALSE(m.Edit21->enabled() || m.CheckBox12->checked());
       },
       {"PUVSPRNAME puvspr2.dat\r\n\r\nSave Files"}},
      {"a block definitions name", {{"BOUNDNAME", "BLOCKDEFNAME blocks.dat"}},
       [](Tmain& m) { EXPECT_TRUE(m.Edit21->enabled() && m.CheckBox12->checked() && m.Button9->enabled()); },
       {"PUVSPRNAME puvspr2.dat\r\nBLOCKDEFNAME blocks.dat"}},
  };
  // A platform and program for each case keep controls and boxes from leaking into the next one.
  // The directory is shared, so in.dat and saved.dat are overwritten each time.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    testing_support::ScriptedPlatform p;
    Pakmor fresh(p);
    std::vector<std::string> lines = WorkedLines();
    for (auto& [keyword, line] : c.lines) lines = Replaced(lines, keyword, line);
    read(lines, *fresh.main);
    // Even codes outside the items are taken without a message.
    EXPECT_TRUE(p.boxes.empty());
    // Runs before the save, so it sees what the read alone left in the controls.
    c.shows(*fresh.main);
    std::string file = saved(*fresh.main);
    for (auto& w : c.writes) EXPECT_TRUE(has(file, w)) << w;
  }
}

// Every control that shows a parameter, in a comparable form. Whether the cooling factor can be
// typed follows "Set Cooling From Final Temperature", which no read sets.
std::vector<std::string> Shown(Tmain& m) {
  // Each entry starts with the control's name, so a failed comparison of two lists tells which
  // control differs.
  std::vector<std::string> out;
  for (auto* e : {m.Edit1, m.Edit2, m.Edit3, m.Edit4, m.Edit5, m.Edit6, m.Edit8, m.Edit9, m.Edit10, m.Edit11,
                  m.Edit12, m.Edit13, m.Edit14, m.Edit15, m.Edit16, m.Edit17, m.Edit18, m.Edit19, m.Edit20,
                  m.Edit21, m.Edit22, m.Edit23})
    out.push_back(e->name() + "=" + e->text() + (e->enabled() || e == m.Edit6 ? "" : " disabled") +
                  (e->visible() ? "" : " hidden"));
  for (auto* c : {m.CheckBox1, m.CheckBox3, m.CheckBox4, m.CheckBox5, m.CheckBox6, m.CheckBox7, m.CheckBox8,
                  m.CheckBox9, m.CheckBox10, m.CheckBox11, m.CheckBox12, m.CheckBox13, m.CheckBox14, m.CheckBox18,
                  m.CheckBox19, m.CheckBox20, m.cbxAnnealOn, m.cbxHeuroOn, m.cbxItImpOn})
    out.push_back(c->name() + (c->checked() ? " checked" : ""));
  for (auto* c : {m.ComboBox1, m.ComboBox2, m.ComboBox4, m.ComboBoxClumpType})
    out.push_back(c->name() + "=" + std::to_string(c->itemIndex()));
  return out;
}

TEST_F(Display, AReadShowsTheFileWhateverTheWindowHeldBefore) {
  // Turns on what the worked example has off: seed, best score, adaptive annealing, the ArcView
  // format and the cost threshold. Lines are compared whole, so a change in the example's number
  // format would leave them unreplaced; the checks after the first read would then fail.
  const std::vector<std::string> earlier = [] {
    std::vector<std::string> l = WorkedLines();
    for (auto& line : l) {
      if (line == "RANDSEED -1") line = "RANDSEED 5";
      if (line == "BESTSCORE -1.00000000000000E+0000") line = "BESTSCORE 3";
      if (line == "STARTTEMP  1.00000000000000E+0003") line = "STARTTEMP -1";
      if (line == "SAVEBEST 1") line = "SAVEBEST 2";
      if (line == "COSTTHRESH  0.00000000000000E+0000") line = "COSTTHRESH 4";
    }
    return l;
  }();
  const std::vector<std::string> later = WorkedLines();

  // A separate platform keeps the reference window's boxes apart from those of the fixture's
  // window.
  testing_support::ScriptedPlatform p;
  Pakmor fresh(p);
  read(later, *fresh.main);
  // Kept as a string because the last save of this test writes to the same saved.dat.
  const std::string expectedFile = saved(*fresh.main);

  read(earlier, m);
  // Proves that there is something to clear; otherwise the final comparison could pass without
  // testing anything.
  EXPECT_TRUE(m.CheckBox1->checked() && m.CheckBox9->checked() && m.CheckBox10->checked() &&
              m.CheckBox14->checked() && m.CheckBox3->checked());
  // What a person may have done since.
  m.CheckBox1->userClick();
  m.CheckBox2->userClick();
  m.Edit7->userSetText("junk");
  m.Edit6->userSetText("junk");
  m.Edit2->userSetText("x");
  // Drops any boxes these edits brought up, so the next check sees only those of the second read.
  takeBoxes();

  read(later, m);
  EXPECT_TRUE(platform.boxes.empty());
  EXPECT_EQ(Shown(m), Shown(*fresh.main));
  // Shown covers no labels, so the annealing caption is compared on its own.
  EXPECT_EQ(m.Label16->caption(), fresh.main->Label16->caption());
  EXPECT_EQ(saved(m), expectedFile);
}

}  // namespace
}  // namespace ui_test

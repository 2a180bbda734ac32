// The traditional parameter file: its written form byte for byte, its reader's token and line
// rules, the fill of the controls, and the writer's failures.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "params/error.h"
#include "ui_fixture.h"

namespace ui_test {
namespace {

// The 26 lines written from typical settings.
const std::vector<std::string> kTypicalLines = {
    "3.1",
    " 1.00000000000000E+0000",
    " 5.00000000000000E-0001",
    "1000000",
    " 1.00000000000000E+0003",
    " 9.90000000000000E-0001",
    "10000",
    "-1",
    "-1.00000000000000E+0000",
    "10",
    " 0.00000000000000E+0000",
    " 0.00000000000000E+0000",
    " 0.00000000000000E+0000",
    "0",
    "1",
    "1",
    "1",
    "1",
    "1",
    "output",
    "input",
    "output",
    "1",
    " 1.00000000000000E+0000",
    "1",
    "2",
};

// The end goes after every line, the last one included, so the result compares equal to a whole
// written file. No lines give an empty string.
std::string Join(const std::vector<std::string>& lines, const std::string& end = "\r\n") {
  std::string out;
  for (auto& l : lines) out += l + end;
  return out;
}

// number counts from 1, as the lines of the file do, and must lie within lines. The vector is
// taken by value, so kTypicalLines stays intact and calls can be nested to change several lines.
std::vector<std::string> WithLine(std::vector<std::string> lines, int number, std::string text) {
  lines[number - 1] = std::move(text);
  return lines;
}

// These tests do not call start(), so no input.dat is read and the controls begin as the program
// constructed them. Each test gets a new program and folder.
class Traditional : public Program {
 protected:
  // Index 0 is the traditional style, which decides how both Load and Save treat a file. Setting
  // it from code shows no warning box, unlike userSelect(0).
  Traditional() { m.RadioGroup1->setItemIndex(0); }

  // Loads a file of these bytes the way Load does.
  void load(const std::string& bytes, const std::string& name = "in.dat") {
    // A second load under the same name overwrites the first file. LoadGoingOn answers the
    // question about unsaved changes and removes it from the boxes, so what takeBoxes() returns
    // afterwards belongs to the read.
    WriteBytes(dir.file(name), bytes);
    LoadGoingOn(platform, m, dir.file(name));
  }
  // Writes the controls to a new file the way Save As does and returns its bytes.
  std::string saveAs(const std::string& name = "out.dat") {
    // The choice has to be queued before the click, which takes it for its file dialog. If the
    // save fails and no file appears, ReadBytes returns an empty string and the comparison in the
    // test fails.
    platform.fileChoices.push_back(dir.file(name));
    m.ButtonSaveAs->userClick();
    return ReadBytes(dir.file(name));
  }
};

// Reals are written in a fixed exponent form with a leading blank where a minus sign would stand:
// "0.5" becomes " 5.00000000000000E-0001" and "-1" in Edit10 becomes "-1.00000000000000E+0000".
// Integers are written plainly, as the "-1" of Edit9 shows.
TEST_F(Traditional, TypicalSettingsAreWrittenByteForByte) {
  m.Edit3->setText("1");
  m.Edit8->setText("0.5");
  m.Edit5->setText("1000000");
  m.Edit6->setText("0.99");
  m.Edit2->setText("10000");
  m.Edit4->setText("1000");
  m.Edit9->setText("-1");
  m.Edit10->setText("-1");
  m.Edit11->setText("10");
  m.Edit13->setText("0");
  m.Edit14->setText("0");
  m.Edit1->setText("0");
  for (forms::CheckBox* c : {m.CheckBox5, m.CheckBox6, m.CheckBox7, m.CheckBox8, m.CheckBox11}) c->setChecked(true);
  m.Edit16->setText("output");
  m.Edit17->setText("input");
  m.Edit18->setText("output");
  m.cbxAnnealOn->setChecked(true);
  m.cbxItImpOn->setChecked(true);
  m.Edit19->setText("1");
  m.ComboBox1->setItemIndex(1);
  m.ComboBox2->setItemIndex(2);
  // Boxes this style does not hold do not reach the file.
  m.CheckBox18->setChecked(true);
  m.CheckBox19->setChecked(true);
  m.Edit12->setText("species.dat");

  EXPECT_EQ(saveAs(), Join(kTypicalLines));
  EXPECT_TRUE(takeBoxes().empty());
  EXPECT_FALSE(m.ButtonSave->enabled());
  EXPECT_EQ(m.StatusBar1->text(), dir.file("out.dat"));
}

TEST_F(Traditional, TypicalFileReadsIntoTheControlsAndBackUnchanged) {
  load(Join(kTypicalLines));
  ASSERT_TRUE(takeBoxes().empty());
  EXPECT_EQ(m.version, 3.1);
  const std::vector<std::pair<forms::Edit*, const char*>> shown = {
      {m.Edit3, "1"},      {m.Edit8, "0.5"},   {m.Edit5, "1000000"}, {m.Edit4, "1000"},  {m.Edit6, "0.99"},
      {m.Edit2, "10000"},  {m.Edit9, "-1"},    {m.Edit10, "-1"},     {m.Edit11, "10"},   {m.Edit13, "0"},
      {m.Edit14, "0"},     {m.Edit1, "0"},     {m.Edit16, "output"}, {m.Edit17, "input"}, {m.Edit18, "output"},
      {m.Edit19, "1"},
  };
  for (auto& [box, text] : shown) EXPECT_EQ(box->text(), text) << box->name();
  // The label shows the temperature at the end of the schedule: 1000 * 0.99^10000 is about
  // 2.2488E-41.
  EXPECT_EQ(m.Label16->caption(), "2.24877484981648E-41");
  // The seed of -1 leaves CheckBox9 clear and its box disabled, and the threshold of 0 does the
  // same to CheckBox3 and Edit13. The disabled boxes still show the values read.
  EXPECT_FALSE(m.CheckBox9->checked());
  EXPECT_FALSE(m.Edit9->enabled());
  EXPECT_FALSE(m.CheckBox3->checked());
  EXPECT_FALSE(m.Edit13->enabled());
  EXPECT_TRUE(m.cbxAnnealOn->checked());
  EXPECT_FALSE(m.cbxHeuroOn->checked());
  EXPECT_TRUE(m.cbxItImpOn->checked());
  EXPECT_EQ(m.ComboBox1->itemIndex(), 1);
  EXPECT_EQ(m.ComboBox2->itemIndex(), 2);
  EXPECT_FALSE(m.CheckBox4->checked());
  EXPECT_TRUE(m.CheckBox5->checked());
  EXPECT_FALSE(m.CheckBox10->checked());
  EXPECT_FALSE(m.ButtonSave->enabled());
  EXPECT_EQ(m.StatusBar1->text(), dir.file("in.dat"));

  // Saving what was just read must give the same bytes, so no value may lose digits or change its
  // form on the way through the controls.
  EXPECT_EQ(saveAs(), Join(kTypicalLines));
}

// ---- Reader: what each file gives, or the error it stops with ----

struct ReadCase {
  const char* what;
  std::string bytes;
  // The text leaves out the final period, which is added when the box is compared.
  const char* error;  // "" for a successful read
  // May be null when the error box says enough. It also runs after a failed read, to look at
  // fields stored before the error.
  std::function<void(Tmain&)> expect;
};

// All cases share one window, so a field can still hold the value of an earlier case. Line numbers
// passed to WithLine pick the kind of line under test: 2 is a real, 4 an integer, 20 to 22 are
// texts.
TEST_F(Traditional, ReaderTokenAndLineRules) {
  const std::vector<ReadCase> cases = {
      {"text after a number, behind blanks, is passed over",
       Join(WithLine(kTypicalLines, 2, "0.5   ; comment")), "", [](Tmain& t) { EXPECT_EQ(t.blm, 0.5); }},
      {"text joined to a number makes it invalid", Join(WithLine(kTypicalLines, 2, "0.5;")),
       "Invalid numeric input", [](Tmain& t) { EXPECT_EQ(t.version, 3.1); }},
      {"a real on an integer line", Join(WithLine(kTypicalLines, 4, "1.5")), "Invalid numeric input", nullptr},
      {"an exponent on an integer line", Join(WithLine(kTypicalLines, 4, "1E3")), "Invalid numeric input", nullptr},
      {"a sign alone is no real", Join(WithLine(kTypicalLines, 2, "-")), "Invalid numeric input", nullptr},
      {"beyond the 32-bit range", Join(WithLine(kTypicalLines, 10, "2147483648")), "Invalid numeric input",
       nullptr},
      {"beyond the range of a real", Join(WithLine(kTypicalLines, 2, "1E400")), "Invalid numeric input", nullptr},
      {"the lowest integer", Join(WithLine(kTypicalLines, 10, "-2147483648")), "",
       [](Tmain& t) { EXPECT_EQ(t.repeats, -2147483647 - 1); }},
      {"hexadecimal integers", Join(WithLine(WithLine(WithLine(kTypicalLines, 4, "$10"), 7, "0x1F"), 8, "-x10")),
       "", [](Tmain& t) {
         // "$", "0x" and a bare "x" each introduce hexadecimal digits, and a sign stands before
         // the prefix: "-x10" is -16.
         EXPECT_EQ(t.iterations, 16);
         EXPECT_EQ(t.Titns, 31);
         EXPECT_EQ(t.iseed, -16);
       }},
      {"reals without digits on one side of the point, with a signed exponent",
       Join(WithLine(WithLine(WithLine(kTypicalLines, 2, ".5"), 3, "+5."), 24, "-.5e+1")), "",
       [](Tmain& t) {
         // ".5" and "+5." are complete numbers, and "-.5e+1" is -0.5 * 10 = -5.
         EXPECT_EQ(t.blm, 0.5);
         EXPECT_EQ(t.prop, 5.0);
         EXPECT_EQ(t.misslevel, -5.0);
       }},
      {"blank lines and indentation before a number are passed over",
       "3.1\r\n\r\n\t  \r\n   2.5\r\n" + Join(std::vector<std::string>(kTypicalLines.begin() + 2, kTypicalLines.end())),
       "", [](Tmain& t) {
         // The two blank lines do not count as values: 2.5 is still the second one, so prop gets
         // its usual 0.5 and the last line still reaches verbose.
         EXPECT_EQ(t.blm, 2.5);
         EXPECT_EQ(t.prop, 0.5);
         EXPECT_EQ(t.verbose, 2);
       }},
      {"a blank line before a text line is that text, and the rest shifts",
       Join(std::vector<std::string>(kTypicalLines.begin(), kTypicalLines.begin() + 19)) +
           Join({"", "a", "b", "5", "2", "3", "1", "0"}),
       "", [](Tmain& t) {
         // Texts do not skip blank lines as numbers do. The empty 20th line becomes savename, "a"
         // and "b" follow as the directories, and the final "0" is a 27th line that is not read.
         EXPECT_EQ(t.savename, "");
         EXPECT_EQ(t.indir, "a");
         EXPECT_EQ(t.outdir, "b");
         EXPECT_EQ(t.runopts, 5);
         EXPECT_EQ(t.misslevel, 2.0);
         EXPECT_EQ(t.heurotype, 3);
         EXPECT_EQ(t.verbose, 1);
       }},
      {"a text keeps its blanks; a 31-character line keeps 30",
       Join(WithLine(WithLine(kTypicalLines, 20, std::string(31, 's')), 21, "  in put  ")), "",
       [](Tmain& t) {
         // The limit of 30 drops the last of the 31 characters without an error. The blanks around
         // "in put" stay because a text is not trimmed.
         EXPECT_EQ(t.savename, std::string(30, 's'));
         EXPECT_EQ(t.indir, "  in put  ");
       }},
      {"lines after the 26th are never read", Join(kTypicalLines) + "junk\r\n", "",
       [](Tmain& t) { EXPECT_EQ(t.verbose, 2); }},
      {"a file of fewer lines reads as zeros and empty texts",
       Join(std::vector<std::string>(kTypicalLines.begin(), kTypicalLines.begin() + 5)), "",
       [](Tmain& t) {
         // The fifth and last line present gives 1000, and everything after it reads as zero or
         // empty without an error. The zero in runopts is a valid code too: it checks cbxAnnealOn
         // and cbxHeuroOn but not cbxItImpOn.
         EXPECT_EQ(t.Tinit, 1000.0);
         EXPECT_EQ(t.Tcool, 0.0);
         EXPECT_EQ(t.savename, "");
         EXPECT_EQ(t.runopts, 0);
         EXPECT_EQ(t.Edit6->text(), "0");
         EXPECT_EQ(t.Edit16->text(), "");
         EXPECT_TRUE(t.cbxAnnealOn->checked());
         EXPECT_TRUE(t.cbxHeuroOn->checked());
         EXPECT_FALSE(t.cbxItImpOn->checked());
       }},
      {"an empty file reads as zeros", "", "", [](Tmain& t) {
         // The version is not checked against a known value: 0 replaces the 99 set before the
         // load, and Edit3 loses its "before".
         EXPECT_EQ(t.version, 0.0);
         EXPECT_EQ(t.Edit3->text(), "0");
         EXPECT_EQ(t.Edit17->text(), "");
       }},
      {"lines ended by LF alone", Join(kTypicalLines, "\n"), "", [](Tmain& t) {
         EXPECT_EQ(t.blm, 1.0);
         EXPECT_EQ(t.indir, "input");
         EXPECT_EQ(t.verbose, 2);
       }},
      {"lines ended by CR alone", Join(kTypicalLines, "\r"), "", [](Tmain& t) {
         EXPECT_EQ(t.outdir, "output");
         EXPECT_EQ(t.verbose, 2);
       }},
      {"Ctrl-Z ends the file", Join(std::vector<std::string>(kTypicalLines.begin(), kTypicalLines.begin() + 3)) +
                                   "\x1a" + "5\r\n",
       "", [](Tmain& t) {
         // The three lines before the mark count, but the "5" behind it is not seen, so iterations
         // is 0. In the input, "\x1a" and "5" are separate literals because a hex escape would
         // take the 5 as a further digit.
         EXPECT_EQ(t.prop, 0.5);
         EXPECT_EQ(t.iterations, 0);
       }},
      {"codes outside the combo boxes' items select nothing",
       Join(WithLine(WithLine(kTypicalLines, 25, "8"), 26, "-3")), "", [](Tmain& t) {
         // The read succeeds all the same; -1 means that no item is selected.
         EXPECT_EQ(t.ComboBox1->itemIndex(), -1);
         EXPECT_EQ(t.ComboBox2->itemIndex(), -1);
       }},
      {"a number token ends after 32 characters for an integer and 64 for a real; the line skip passes the rest",
       Join(WithLine(WithLine(WithLine(WithLine(kTypicalLines, 2, "0." + std::string(62, '0') + "1"), 3,
                                       "0." + std::string(61, '0') + "1"),
                              4, std::string(32, '0') + "5"),
                     10, std::string(31, '0') + "7")),
       "", [](Tmain& t) {
         EXPECT_EQ(t.blm, 0.0);
         EXPECT_DOUBLE_EQ(t.prop, 1e-62);
         EXPECT_EQ(t.iterations, 0);
         EXPECT_EQ(t.repeats, 7);
       }},
      {"an integer token cut at 32 characters is still checked for its range",
       Join(WithLine(kTypicalLines, 4, std::string(1, '1').append(32, '0'))), "Invalid numeric input", nullptr},
      {"hexadecimal after either sign, up to the 32-bit range",
       Join(WithLine(WithLine(WithLine(kTypicalLines, 4, "-$FF"), 7, "+0XfF"), 10, "-$80000000")), "",
       [](Tmain& t) {
         // The range is checked with the sign applied: "-$80000000" is the lowest 32-bit integer,
         // while the same digits without the minus are refused in the next case. The expected
         // value is spelled -2147483647 - 1 because 2147483648 does not fit an int.
         EXPECT_EQ(t.iterations, -255);
         EXPECT_EQ(t.Titns, 255);
         EXPECT_EQ(t.repeats, -2147483647 - 1);
       }},
      {"hexadecimal beyond the range", Join(WithLine(kTypicalLines, 10, "$80000000")), "Invalid numeric input",
       nullptr},
      {"a hexadecimal prefix without digits", Join(WithLine(kTypicalLines, 4, "0x")), "Invalid numeric input",
       nullptr},
      {"a point alone is no real", Join(WithLine(kTypicalLines, 2, ".")), "Invalid numeric input", nullptr},
      {"an exponent needs a digit", Join(WithLine(kTypicalLines, 2, "1e+")), "Invalid numeric input", nullptr},
      {"control characters before a number are blank space",
       Join(WithLine(kTypicalLines, 2, std::string("\x01\x1f\0 7", 5))), "",
       [](Tmain& t) { EXPECT_EQ(t.blm, 7.0); }},
      {"a character above the blanks joined to a number makes it invalid",
       Join(WithLine(kTypicalLines, 2, "7\x7f")), "Invalid numeric input", nullptr},
      {"Ctrl-Z inside a text ends the file there", Join(WithLine(kTypicalLines, 20, "out\x1aput")), "",
       [](Tmain& t) {
         // The characters before the mark are kept as the text. All later reads find the end of
         // the file, although more bytes follow, and give empty texts and zeros.
         EXPECT_EQ(t.savename, "out");
         EXPECT_EQ(t.indir, "");
         EXPECT_EQ(t.runopts, 0);
         EXPECT_EQ(t.verbose, 0);
       }},
      {"a directory line keeps 200 characters and the rest of its line is passed over",
       Join(WithLine(kTypicalLines, 21, std::string(250, 'd'))), "", [](Tmain& t) {
         // The 50 characters beyond the limit are skipped with their line; otherwise they would
         // turn up as outdir and shift every later value.
         EXPECT_EQ(t.indir, std::string(200, 'd'));
         EXPECT_EQ(t.outdir, "output");
         EXPECT_EQ(t.Edit17->text(), std::string(200, 'd'));
       }},
      {"a freeform file stops at line 1",
       "Input file for Annealing program.\r\n\r\nGeneral Parameters\r\nVERSION 0.1\r\nBLM  1.0E+0000\r\n",
       "Invalid numeric input", nullptr},
  };
  for (const ReadCase& c : cases) {
    SCOPED_TRACE(c.what);
    // These values mark the state before the read. "before" shows whether the fill ran, and 99
    // shows that version was stored anew and is not left from the previous case.
    m.Edit3->setText("before");
    m.version = 99;
    load(c.bytes);
    if (*c.error) {
      EXPECT_EQ(takeBoxes(), std::vector<ShownBox>{ErrorBox(std::string(c.error) + ".")});
      EXPECT_EQ(m.Edit3->text(), "before") << "no control is filled";
    } else {
      EXPECT_TRUE(takeBoxes().empty());
      EXPECT_FALSE(m.ButtonSave->enabled());
    }
    if (c.expect) c.expect(m);
  }
}

// The button is clicked directly, without LoadGoingOn. The single box expected therefore also
// shows that no question about unsaved changes came first.
TEST_F(Traditional, AMissingFileNamesTheCause) {
  platform.fileChoices.push_back(dir.file("none.dat"));
  m.Button1->userClick();
  EXPECT_EQ(takeBoxes(), std::vector<ShownBox>{ErrorBox("File not found.")});
}

// ---- The fill: what it sets, and what it leaves to the freeform file ----

TEST_F(Traditional, FillLeavesWhatTheFileDoesNotHold) {
  // None of these controls has a line in the traditional file. They get values other than those of
  // an untouched window, so that a fill that reset them would be noticed.
  m.Edit12->setText("species.dat");
  m.Edit21->setText("blocks.dat");
  m.CheckBox13->setChecked(true);
  m.CheckBox18->setChecked(true);
  m.CheckBox20->setChecked(true);
  m.Edit23->setText("7");
  m.ComboBox4->setItemIndex(2);
  m.ComboBoxClumpType->setItemIndex(1);
  m.Edit23->setVisible(false);  // the fill recomputes the visibility from the check boxes
  load(Join(kTypicalLines));
  EXPECT_EQ(m.Edit12->text(), "species.dat");
  EXPECT_EQ(m.Edit21->text(), "blocks.dat");
  EXPECT_TRUE(m.CheckBox13->checked());
  EXPECT_TRUE(m.CheckBox18->checked());
  EXPECT_TRUE(m.CheckBox20->checked());
  EXPECT_EQ(m.Edit23->text(), "7");
  EXPECT_TRUE(m.Edit23->visible());
  EXPECT_EQ(m.ComboBox4->itemIndex(), 2);
  EXPECT_EQ(m.ComboBoxClumpType->itemIndex(), 1);
  EXPECT_FALSE(warning.shown()) << "no missing-variable warning";
}

TEST_F(Traditional, FillShowsAdaptiveAnnealingThresholdAndArcView) {
  // The three changed lines are the starting temperature, the first threshold value and the second
  // of the six flags. The other flags keep their "1", so only the 2 can be what checks CheckBox10.
  auto lines = WithLine(WithLine(WithLine(kTypicalLines, 5, "-5"), 11, "250"), 16, "2");
  load(Join(lines));
  EXPECT_TRUE(m.CheckBox1->checked());
  EXPECT_EQ(m.Edit4->text(), "-1") << "whatever negative value was read";
  EXPECT_EQ(m.Label16->caption(), "adaptive annealing");
  EXPECT_FALSE(m.Edit4->enabled());
  EXPECT_TRUE(m.CheckBox3->checked());
  EXPECT_TRUE(m.Edit13->enabled() && m.Edit14->enabled() && m.Edit1->enabled());
  EXPECT_EQ(m.Edit13->text(), "250");
  EXPECT_TRUE(m.CheckBox10->checked()) << "a 2 in SAVESUMMARY alone checks ArcView Format";

  // ArcView Format writes 2 for every checked flag, 0 for the others; -1 is written for STARTTEMP.
  auto written = WithLine(WithLine(WithLine(WithLine(lines, 5, "-1.00000000000000E+0000"), 11,
                                            " 2.50000000000000E+0002"),
                                   15, "2"),
                          16, "2");
  for (int n : {17, 18, 19}) written = WithLine(written, n, "2");
  EXPECT_EQ(saveAs(), Join(written));
}

// A read shows the file whatever the window held: the cases where the earlier state used to win.
TEST_F(Traditional, AReadIsNotOverruledByTheWindowsEarlierState) {
  // Cooling from final checked with a final temperature, then a file with adaptive annealing and
  // 5 decreases: the cooling factor read stays and nothing fails.
  load(Join(WithLine(kTypicalLines, 11, "3")));  // threshold enabled
  // userClick and userSetText act as the user would and run the handlers that tie controls
  // together. Those handlers must not change the values of the next file while it fills the
  // window.
  m.CheckBox2->userClick();
  m.Edit7->userSetText("2");
  m.CheckBox9->userClick();  // seed specified by hand
  m.CheckBox10->userClick();
  // Boxes raised by the clicks are dropped here, so the check after the load concerns the read
  // alone.
  takeBoxes();
  load(Join(WithLine(WithLine(WithLine(kTypicalLines, 5, "-5"), 7, "5"), 8, "-7")));
  EXPECT_TRUE(takeBoxes().empty());
  EXPECT_EQ(m.Edit6->text(), "0.99");
  EXPECT_EQ(m.Edit2->text(), "5");
  EXPECT_EQ(m.Edit4->text(), "-1");
  EXPECT_FALSE(m.CheckBox3->checked());
  EXPECT_EQ(m.Edit13->text(), "0") << "the threshold read, disabled";
  EXPECT_FALSE(m.Edit13->enabled());
  // A negative seed clears the box the user had checked, whatever the number is.
  EXPECT_FALSE(m.CheckBox9->checked());
  EXPECT_EQ(m.Edit9->text(), "-7") << "the seed read, not the neutral -1";
  EXPECT_FALSE(m.Edit9->enabled());
  EXPECT_FALSE(m.CheckBox10->checked());

  // Adaptive annealing cleared: Edit4 shows the temperature read, not "1", and the label its
  // schedule; the checked CheckBox2 takes the label into Edit7 without touching Edit6.
  load(Join(WithLine(WithLine(WithLine(WithLine(kTypicalLines, 5, "20"), 6, "0.5"), 7, "3"), 11, "-2")));
  EXPECT_TRUE(takeBoxes().empty());
  EXPECT_FALSE(m.CheckBox1->checked());
  EXPECT_EQ(m.Edit4->text(), "20");
  EXPECT_EQ(m.Edit6->text(), "0.5");
  EXPECT_EQ(m.Edit2->text(), "3");
  // The label is worked out from the new file: 20 * 0.5^3 = 2.5. CheckBox2 has no line in the file
  // and stays checked, so Edit7 takes over the same 2.5.
  EXPECT_EQ(m.Label16->caption(), "2.5");
  EXPECT_EQ(m.Edit7->text(), "2.5");
  EXPECT_TRUE(m.Edit4->enabled());
  EXPECT_FALSE(m.Edit6->enabled()) << "CheckBox2 is still checked";
  EXPECT_EQ(m.Edit13->text(), "-2");

  // A schedule too steep to show leaves the label and fails nothing.
  load(Join(WithLine(WithLine(kTypicalLines, 6, "2"), 7, "100000")));
  EXPECT_TRUE(takeBoxes().empty());
  EXPECT_EQ(m.Label16->caption(), "2.5");
  EXPECT_EQ(m.Edit2->text(), "100000");
  EXPECT_EQ(m.Edit19->text(), "1") << "the fill went on to the end";
}

// ---- Writer ----

TEST_F(Traditional, WriterCutsTextsAndWritesEmptyDirectoriesAsZero) {
  load(Join(kTypicalLines));
  // The box accepts all 40 characters; the cut to 30 happens on writing, the same length the
  // reader keeps.
  m.Edit16->setText(std::string(40, 'n'));
  m.Edit17->setText("");
  m.Edit18->setText("");
  m.CheckBox10->setChecked(true);
  for (forms::CheckBox* c : {m.CheckBox5, m.CheckBox6, m.CheckBox7, m.CheckBox8, m.CheckBox11}) c->setChecked(false);
  auto expected = WithLine(WithLine(WithLine(kTypicalLines, 20, std::string(30, 'n')), 21, "0"), 22, "0");
  for (int n = 14; n <= 19; ++n) expected = WithLine(expected, n, "0");
  EXPECT_EQ(saveAs(), Join(expected));
  EXPECT_EQ(m.Edit17->text(), "") << "the box keeps its empty text";

  // The "0" written for an empty directory is read back as the text "0", so an empty directory
  // does not survive a save and a load.
  load(ReadBytes(dir.file("out.dat")));
  EXPECT_EQ(m.Edit17->text(), "0");
  EXPECT_EQ(m.Edit18->text(), "0");
}

// Saving puts the box values into the file but leaves costthresh and tpf1 as the last read set
// them. This differs from a field such as blm, which takes its new value when the controls are
// collected.
TEST_F(Traditional, ThresholdValuesAreWrittenFromTheBoxesNotStored) {
  load(Join(WithLine(kTypicalLines, 11, "3")));
  m.Edit13->setText("7");
  m.Edit14->setText("0.25");
  auto bytes = saveAs();
  EXPECT_EQ(m.costthresh, 3.0);
  EXPECT_EQ(m.tpf1, 0.0);
  EXPECT_EQ(bytes, Join(WithLine(WithLine(kTypicalLines, 11, " 7.00000000000000E+0000"), 12,
                                 " 2.50000000000000E-0001")));
}

TEST_F(Traditional, WriterFailuresLeaveTheFileAsItWas) {
  // Loading makes keep.dat the current file, so the Save button below writes to it without a
  // dialog.
  load(Join(kTypicalLines), "keep.dat");
  const std::string before = ReadBytes(dir.file("keep.dat"));

  m.Edit3->setText("4");
  m.Edit19->setText("1,5");
  m.ButtonSave->userClick();
  EXPECT_EQ(takeBoxes(), std::vector<ShownBox>{ErrorBox("'1,5' is not a valid floating point value.")});
  EXPECT_TRUE(m.ButtonSave->enabled());
  EXPECT_EQ(m.blm, 4.0) << "fields collected before the failure keep their new values";
  EXPECT_EQ(ReadBytes(dir.file("keep.dat")), before);
  // Edit19 is valid again, so the next failure comes from Edit3 alone.
  m.Edit19->setText("1");

  m.Edit3->setText("-1");
  m.ButtonSave->userClick();
  // A value that parses but is out of range gets its own message, followed by one with the number
  // of errors. The extra parentheses keep the macro from splitting the list at its comma.
  EXPECT_EQ(takeBoxes(), (std::vector<ShownBox>{Info("Boundary modifier must be greater than or equal to 0"),
                                                 Info("1 errors must be corrected before saving.")}));
  EXPECT_TRUE(m.ButtonSave->enabled()) << "nothing was written";
  EXPECT_EQ(ReadBytes(dir.file("keep.dat")), before);

  m.Edit3->setText("2");
  m.ButtonSave->userClick();
  EXPECT_TRUE(takeBoxes().empty());
  EXPECT_FALSE(m.ButtonSave->enabled());
  EXPECT_EQ(ReadBytes(dir.file("keep.dat")), Join(WithLine(kTypicalLines, 2, " 2.00000000000000E+0000")));

  // A folder that does not exist.
  m.Edit3->setText("3");
  // Save As does not create folders. The failure keeps Save enabled, as the change to Edit3 is
  // still unsaved.
  platform.fileChoices.push_back(dir.file("no/such/out.dat"));
  m.ButtonSaveAs->userClick();
  EXPECT_EQ(takeBoxes(), std::vector<ShownBox>{ErrorBox("Invalid filename.")});
  EXPECT_TRUE(m.ButtonSave->enabled());
  EXPECT_FALSE(std::filesystem::exists(dir.file("no")));
}

TEST_F(Traditional, ChoosingTheStyleWarnsEveryTime) {
  // The constructor chose index 0, so the test moves to 1 first to make the user's choice of 0 a
  // real change.
  m.RadioGroup1->setItemIndex(1);
  const ShownBox warning =
      Info("Warning: Tradional Formatted Style does not support all options. See manual for details.");
  m.RadioGroup1->userSelect(0);
  m.RadioGroup1->userSelect(1);
  m.RadioGroup1->userSelect(0);
  // Two choices of the traditional style give two warnings, and going back to the other style
  // between them gives none.
  EXPECT_EQ(takeBoxes(), (std::vector<ShownBox>{warning, warning}));
  EXPECT_TRUE(m.ButtonSave->enabled());
}

}  // namespace
}  // namespace ui_test

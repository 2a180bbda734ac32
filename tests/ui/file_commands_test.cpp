// Program start and the file commands: Load, Save, Save As, Exit, the close box, the file-style
// choice, the validation before a save and the hidden button; the changed state each leaves.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "ui_fixture.h"

namespace ui_test {
namespace {

// Each test queues the answers it needs in platform.confirmations and platform.fileChoices, acts
// through a user... call, then reads back what the platform recorded. The answers must be queued
// before the act, because the question or dialog is answered while the click is still being
// handled.
class Commands : public Program {
 protected:
  // The enabled state of ButtonSave is the mark of unsaved changes, so the tests read it here and
  // some reset it by hand with setEnabled.
  bool saveEnabled() const { return m.ButtonSave->enabled(); }
  // Starts on the worked example and marks a change.
  void startEdited() {
    startWith(Crlf(WorkedLines()));
    // Drops whatever the start raised, so that a later takeBoxes holds only the boxes of the act
    // under test.
    takeBoxes();
    // The worked example holds 10 here, so 12 is a real difference, and a save can be recognised
    // by NUMREPS 12 in the written bytes.
    m.Edit11->userSetText("12");
    // A failed ASSERT in a helper leaves only the helper; the calling test would go on.
    ASSERT_TRUE(saveEnabled());
  }
  // Titles in the order the dialogs opened. Comparing the whole list also checks how many there
  // were.
  std::vector<std::string> dialogTitles() const {
    std::vector<std::string> out;
    for (auto& d : platform.dialogs) out.push_back(d.title);
    return out;
  }
};

TEST_F(Commands, StartReadsInputDatOfTheCurrentDirectory) {
  startWith(Crlf(WorkedLines()));
  EXPECT_TRUE(platform.boxes.empty());
  EXPECT_EQ(m.filename, dir.path().string() + "/input.dat");
  EXPECT_EQ(m.pakmordir, dir.path().string());
  EXPECT_EQ(m.StatusBar1->text(), m.filename);
  EXPECT_FALSE(saveEnabled());
  EXPECT_TRUE(m.shown());
  EXPECT_EQ(m.Edit11->text(), "10");
  EXPECT_EQ(m.Edit12->text(), "spec.dat");
  // The trailing blank belongs to the item's text and is compared with it.
  EXPECT_EQ(m.ComboBox1->text(), "Greedy ");
  // The whole list is compared, so this also shows that the warning window stayed away.
  EXPECT_EQ(platform.nonModalShown, std::vector<std::string>{"main"});
}

TEST_F(Commands, StartDirectoryIsJoinedWithOneSeparatorAndCutTo200) {
  // The root already ends in a separator: adding another would give "//input.dat".
  platform.cwd = "/";
  start();
  EXPECT_EQ(m.filename, "/input.dat");
  EXPECT_EQ(m.pakmordir, "/");
  // A second program on the same platform, since the first has already taken its directory at
  // start.
  Pakmor other(platform);
  // 251 characters in all. pakmordir keeps the first 200, while filename is built from the full
  // path and so still names a file in the right directory.
  platform.cwd = "/" + std::string(250, 'p');
  other.Start();
  EXPECT_EQ(other.main->pakmordir, platform.cwd.substr(0, 200));
  EXPECT_EQ(other.main->filename, platform.cwd + "/input.dat");
}

TEST_F(Commands, StartWithoutInputDatShowsTheErrorAndThePlaceholders) {
  start();
  EXPECT_EQ(platform.boxes, std::vector<ShownBox>{ErrorBox("File not found.")});
  EXPECT_TRUE(m.shown());
  EXPECT_EQ(m.StatusBar1->text(), "");
  EXPECT_FALSE(saveEnabled());
  // The name is set although nothing was read, so the path is known even when the start fails.
  EXPECT_EQ(m.filename, inputPath());
  // With no file read, the boxes keep the texts the layout gave them.
  EXPECT_EQ(m.Edit12->text(), "Edit12");
  EXPECT_EQ(m.ComboBox1->text(), "Heuristic");
  EXPECT_EQ(m.ComboBox4->text(), "Iterative Improvement Type");
  EXPECT_EQ(m.ComboBox2->text(), "Verbosity");
  EXPECT_EQ(m.ComboBoxClumpType->text(), "Clumping Rule");
  EXPECT_FALSE(warning.shown());
}

TEST_F(Commands, StartWithAWordForANumberKeepsTheFileFromBeingOverwritten) {
  const std::string bytes = Crlf(WorkedWith("NUMREPS", "NUMREPS many"));
  startWith(bytes);
  // The quoted text starts with a blank because the value is taken from right behind the keyword,
  // separator included.
  EXPECT_EQ(takeBoxes(), std::vector<ShownBox>{ErrorBox("' many' is not a valid integer value.")});
  EXPECT_FALSE(warning.shown());
  EXPECT_EQ(m.Edit11->text(), "11");
  EXPECT_EQ(m.StatusBar1->text(), "");
  // The file that could not be read is not replaced by the placeholders: Save asks for a name,
  // proposing that file.
  m.Edit3->userSetText("2");
  // An empty choice stands for a cancelled dialog.
  platform.fileChoices.push_back(std::nullopt);
  m.ButtonSave->userClick();
  // ASSERT rather than EXPECT, because the next line indexes the first dialog and would read past
  // an empty list.
  ASSERT_EQ(dialogTitles(), std::vector<std::string>{"Save Input File"});
  EXPECT_EQ(platform.dialogs[0].fileName, inputPath());
  EXPECT_EQ(ReadBytes(inputPath()), bytes);
  EXPECT_TRUE(saveEnabled());
}

TEST_F(Commands, StartWithMissingKeywordsShowsTheWarningWindow) {
  startWith(Crlf(WorkedWith("NUMREPS", nullptr)));
  EXPECT_TRUE(platform.boxes.empty());
  // The order matters: the warning window is shown while the file is read, before the main window
  // appears.
  EXPECT_EQ(platform.nonModalShown, (std::vector<std::string>{"frmWarning", "main"}));
  EXPECT_TRUE(warning.shown());
  EXPECT_EQ(warning.Memo1->lines(), std::vector<std::string>{"NUMREPS"});
  // A missing keyword is only warned about. The load still counts as done and leaves no unsaved
  // change, unlike a value that cannot be converted.
  EXPECT_FALSE(saveEnabled());
}

TEST_F(Commands, LoadAsksBeforeDiscardingChangesThenReadsTheChosenFile) {
  startEdited();
  WriteBytes(dir.file("other.dat"), Crlf(WorkedWith("NUMREPS", "NUMREPS 3")));
  // The first pass answers No and queues no file, since the chooser must not be reached.
  platform.confirmations.push_back(false);
  m.Button1->userClick();
  EXPECT_EQ(takeBoxes(), std::vector<ShownBox>{Confirm("Load without saving changes?")});
  EXPECT_TRUE(platform.dialogs.empty());  // No: nothing changes
  EXPECT_EQ(m.filename, inputPath());
  EXPECT_EQ(m.Edit11->text(), "12");
  EXPECT_TRUE(saveEnabled());

  platform.confirmations.push_back(true);
  platform.fileChoices.push_back(dir.file("other.dat"));
  m.Button1->userClick();
  EXPECT_EQ(takeBoxes(), std::vector<ShownBox>{Confirm("Load without saving changes?")});
  // A single dialog after two clicks: the refused Load opened none.
  ASSERT_EQ(platform.dialogs.size(), 1u);
  // This refers into platform.dialogs, so it has to be read before the next Load, which may grow
  // the list and leave the reference dangling.
  const auto& d = platform.dialogs[0];
  EXPECT_EQ(d.mode, forms::FileDialogRequest::Mode::Open);
  EXPECT_EQ(d.title, "Open Input File");
  EXPECT_EQ(d.defaultExtension, "*.dat");
  EXPECT_EQ(m.filename, dir.file("other.dat"));
  EXPECT_EQ(m.StatusBar1->text(), dir.file("other.dat"));
  EXPECT_EQ(m.Edit11->text(), "3");
  // Setting a box from code marks a change just as typing does, so the load must end with Save
  // switched off although it has filled the boxes.
  EXPECT_FALSE(saveEnabled());

  // Without unsaved changes Load asks nothing.
  platform.fileChoices.push_back(inputPath());
  m.Button1->userClick();
  EXPECT_TRUE(platform.boxes.empty());
  EXPECT_EQ(m.Edit11->text(), "10");
}

TEST_F(Commands, LoadCancelledChangesNothing) {
  startEdited();
  // Yes to the question only lets the chooser open. The edits are given up when a file is read,
  // not at the answer.
  platform.confirmations.push_back(true);
  platform.fileChoices.push_back(std::nullopt);
  m.Button1->userClick();
  EXPECT_EQ(m.filename, inputPath());
  EXPECT_EQ(m.Edit11->text(), "12");
  EXPECT_TRUE(saveEnabled());
}

TEST_F(Commands, FailedLoadLeavesStatusAndSaveAndProtectsTheUnreadFile) {
  startEdited();
  const std::string bad = Crlf(WorkedWith("BLM", "BLM wide"));
  WriteBytes(dir.file("bad.dat"), bad);
  LoadGoingOn(platform, m, dir.file("bad.dat"));
  EXPECT_EQ(takeBoxes(), std::vector<ShownBox>{ErrorBox("' wide' is not a valid floating point value.")});
  // After a failed load the two names differ: filename already points at the unread file, while
  // the status bar still shows the last one read. A Save that trusted filename alone would
  // overwrite bad.dat.
  EXPECT_EQ(m.filename, dir.file("bad.dat"));
  EXPECT_EQ(m.StatusBar1->text(), inputPath());
  EXPECT_TRUE(saveEnabled());
  // Save goes through Save As, proposing the file that could not be read.
  platform.fileChoices.push_back(dir.file("saved.dat"));
  m.ButtonSave->userClick();
  EXPECT_EQ(platform.dialogs.back().title, "Save Input File");
  EXPECT_EQ(platform.dialogs.back().fileName, dir.file("bad.dat"));
  EXPECT_EQ(ReadBytes(dir.file("bad.dat")), bad);
  EXPECT_TRUE(std::filesystem::exists(dir.file("saved.dat")));
  EXPECT_EQ(m.StatusBar1->text(), dir.file("saved.dat"));
  EXPECT_FALSE(saveEnabled());
  // The written file is the current one now: Save writes it in place.
  m.Edit11->userSetText("13");
  m.ButtonSave->userClick();
  // Two dialogs in total, none of them for this save.
  EXPECT_EQ(platform.dialogs.size(), 2u);
  // Searching with the line end included rules out a longer number such as 130 and checks that the
  // file is written with CRLF.
  EXPECT_NE(ReadBytes(dir.file("saved.dat")).find("NUMREPS 13\r\n"), std::string::npos);
}

TEST_F(Commands, SaveWritesTheCurrentFileInPlace) {
  startEdited();
  m.ButtonSave->userClick();
  EXPECT_TRUE(platform.dialogs.empty());
  EXPECT_TRUE(platform.boxes.empty());
  EXPECT_FALSE(saveEnabled());
  EXPECT_NE(ReadBytes(inputPath()).find("NUMREPS 12\r\n"), std::string::npos);
}

TEST_F(Commands, SaveOfADeletedFileGoesThroughSaveAs) {
  startEdited();
  // filename still holds the path, but the file is gone, so an unchanged name is not enough for
  // Save to write without asking.
  std::filesystem::remove(inputPath());
  platform.fileChoices.push_back(std::nullopt);
  m.ButtonSave->userClick();
  EXPECT_EQ(dialogTitles(), std::vector<std::string>{"Save Input File"});
  EXPECT_EQ(platform.dialogs[0].fileName, inputPath());
  EXPECT_TRUE(saveEnabled());
}

TEST_F(Commands, SaveAsProposesTheCurrentFileAndShowsTheNewPath) {
  startEdited();
  platform.fileChoices.push_back(std::nullopt);
  m.ButtonSaveAs->userClick();
  ASSERT_EQ(platform.dialogs.size(), 1u);
  const auto& d = platform.dialogs[0];
  EXPECT_EQ(d.mode, forms::FileDialogRequest::Mode::Save);
  EXPECT_EQ(d.fileName, inputPath());
  EXPECT_EQ(d.filters, (std::vector<forms::FileFilter>{{"(*.dat)", "*.dat"}, {"(*.txt)", "*.txt"}, {"All", "*.*"}}));
  EXPECT_EQ(m.filename, inputPath());  // cancelled: nothing changes
  EXPECT_TRUE(saveEnabled());

  platform.fileChoices.push_back(dir.file("copy.dat"));
  m.ButtonSaveAs->userClick();
  EXPECT_EQ(m.filename, dir.file("copy.dat"));
  EXPECT_EQ(m.StatusBar1->text(), dir.file("copy.dat"));
  EXPECT_FALSE(saveEnabled());
  EXPECT_NE(ReadBytes(dir.file("copy.dat")).find("NUMREPS 12\r\n"), std::string::npos);
  // Save As leaves the earlier file alone: it still has 10 where the copy has 12.
  EXPECT_EQ(ReadBytes(inputPath()), Crlf(WorkedLines()));
}

TEST_F(Commands, RefusedValidationWritesNothingAndKeepsSaveEnabled) {
  startEdited();
  m.Edit3->userSetText("-1");
  m.Edit11->userSetText("-2");
  m.ButtonSave->userClick();
  // The checks do not stop at the first refusal. Each value out of range gets its box, and the
  // last box gives the count.
  EXPECT_EQ(takeBoxes(), (std::vector<ShownBox>{Info("Boundary modifier must be greater than or equal to 0"),
                                                Info("repeat runs should be at least 0"),
                                                Info("2 errors must be corrected before saving.")}));
  EXPECT_EQ(ReadBytes(inputPath()), Crlf(WorkedLines()));
  EXPECT_TRUE(saveEnabled());  // so Exit still asks
}

// After the boxes of a refused save, the person is taken to the box at fault: its page is shown
// and the view is asked for the focus there, once; the boxes and the file are as without it.
TEST_F(Commands, RefusedSaveTakesThePersonToTheBoxAtFault) {
  struct Case {
    const char* what;
    // Boxes are named by pointer to member, so the table holds no control itself and each is
    // looked up in the window with m.*box.
    std::vector<std::pair<forms::Edit * Tmain::*, std::string>> typed;
    std::function<void()> save;
    std::vector<ShownBox> boxes;
    forms::Edit* Tmain::*atFault;  // null: no box at fault
    int page;
  };
  auto ctrlS = [this] { m.userShortcut("Ctrl+S"); };
  // The file choice is queued inside the action, so that only the case that opens the dialog
  // leaves an answer for it.
  auto saveAs = [this] {
    platform.fileChoices.push_back(dir.file("copy.dat"));
    m.ButtonSaveAs->userClick();
  };
  // The page shown follows the order of the checks, not of the typing. In the third case Edit11 is
  // typed first and is also wrong, but Edit5 is checked before it, so page 2 is expected and not
  // page 0.
  const Case cases[] = {
      {"a real box on Output, saved from Problem",
       {{&Tmain::Edit19, "x1"}},
       ctrlS,
       {ErrorBox("'x1' is not a valid floating point value.")},
       &Tmain::Edit19,
       4},
      {"an integer box, by Save As",
       {{&Tmain::Edit11, "abc"}},
       saveAs,
       {ErrorBox("'abc' is not a valid integer value.")},
       &Tmain::Edit11,
       0},
      {"the checks: the first box refused",
       {{&Tmain::Edit11, "-2"}, {&Tmain::Edit5, "-1"}},
       ctrlS,
       {Info("Number of Iterations must be an integer 0 or greater"), Info("repeat runs should be at least 0"),
        Info("2 errors must be corrected before saving.")},
       &Tmain::Edit5,
       2},
      {"a boundary modifier that is no number",
       {{&Tmain::Edit3, "1,5"}},
       ctrlS,
       {ErrorBox("'1,5' is not a valid floating point value.")},
       &Tmain::Edit3,
       0},
      {"nothing at fault", {{&Tmain::Edit8, "0.25"}}, ctrlS, {}, nullptr, 6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case starts again from the worked example, so no earlier typing or save carries over.
    startWith(Crlf(WorkedLines()));
    std::vector<std::string> focused;
    // Records each request for the focus by control name. The callback holds a reference to a
    // vector that lives for one pass of the loop, so it has to be removed before the pass ends.
    m.onPropertyChanged = [&focused](forms::Control& control, forms::Property p) {
      if (p == forms::Property::Focus) focused.push_back(control.name());
    };
    for (auto& [box, text] : c.typed) (m.*box)->userSetText(text);
    m.PageControl1->userSelectPage(6);  // Misc: away from every box at fault
    // Typing and changing the page may raise boxes of their own; only those of the save are
    // compared.
    takeBoxes();
    c.save();
    EXPECT_EQ(takeBoxes(), c.boxes);
    EXPECT_EQ(m.PageControl1->activePage(), c.page);
    // A list of exactly one name also fails when the focus is asked for twice. With nothing at
    // fault the list is empty and page 6 stays.
    EXPECT_EQ(focused, c.atFault ? std::vector<std::string>{(m.*c.atFault)->name()} : std::vector<std::string>{});
    if (c.atFault) {
      EXPECT_EQ(ReadBytes(inputPath()), Crlf(WorkedLines()));
      EXPECT_FALSE(std::filesystem::exists(dir.file("copy.dat")));
    }
    // The next event that finds nothing wrong moves nothing.
    focused.clear();
    m.Edit8->userSetText("0.5");
    EXPECT_TRUE(focused.empty());
    m.onPropertyChanged = nullptr;
  }
}

// Nothing written by Save As: the target goes back with the status bar, so Save writes there.
TEST_F(Commands, FailedSaveAsKeepsItsTarget) {
  const struct {
    const char* what;
    std::function<void(Tmain&)> edit;
    std::string target;
    std::vector<ShownBox> boxes;
  } cases[] = {
      {"refused by the validation",
       [](Tmain& m) { m.Edit11->userSetText("-2"); },
       "copy.dat",
       {Info("repeat runs should be at least 0"), Info("1 errors must be corrected before saving.")}},
      {"a box that is no number",
       [](Tmain& m) { m.Edit8->userSetText("wide"); },
       "copy.dat",
       {ErrorBox("'wide' is not a valid floating point value.")}},
      {"a folder that does not exist", [](Tmain&) {}, "missing/copy.dat", {ErrorBox("Invalid filename.")}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh program for each case, so that the state left by one failed save cannot help or hide
    // the next.
    Pakmor other(platform);
    Tmain& w = *other.main;
    // The file is written anew because the pass before ended by saving 13 into it.
    WriteBytes(inputPath(), Crlf(WorkedLines()));
    other.Start();
    // Makes a change in every case. The one with the missing folder edits nothing itself, yet Save
    // must be on afterwards.
    w.Edit11->userSetText("12");
    c.edit(w);
    takeBoxes();
    platform.fileChoices.push_back(dir.file(c.target));
    w.ButtonSaveAs->userClick();
    EXPECT_EQ(takeBoxes(), c.boxes);
    EXPECT_FALSE(std::filesystem::exists(dir.file(c.target)));
    // Had filename stayed on the refused target, the next Save would write there or ask for a name
    // again.
    EXPECT_EQ(w.filename, inputPath());
    EXPECT_EQ(w.StatusBar1->text(), inputPath());
    EXPECT_TRUE(w.ButtonSave->enabled());

    // Corrected, Save writes where the status bar says, without a dialog.
    w.Edit8->userSetText("0.5");
    // Together with Edit8 above, this puts right both boxes the cases may have spoiled, whichever
    // one it was.
    w.Edit11->userSetText("13");
    platform.dialogs.clear();
    w.ButtonSave->userClick();
    EXPECT_TRUE(platform.dialogs.empty());
    EXPECT_TRUE(takeBoxes().empty());
    EXPECT_NE(ReadBytes(inputPath()).find("NUMREPS 13\r\n"), std::string::npos);
    EXPECT_FALSE(w.ButtonSave->enabled());
  }
}

TEST_F(Commands, ValidationChecksEachValueAndCounts) {
  struct Case {
    std::string blm, iterations, repeats;
    std::vector<ShownBox> boxes;
  };
  // Values out of range are gathered and counted, but text that is no number ends the save at once
  // with a single box and no count. In the last case the literals are split so that the 7 is not
  // read as part of the escape before it, and the length 2 is given because a plain C string would
  // end at the NUL.
  const Case cases[] = {
      {"0", "0", "0", {}},
      {"0",
       "-1",
       "0",
       {Info("Number of Iterations must be an integer 0 or greater"),
        Info("1 errors must be corrected before saving.")}},
      {"-0.5",
       "-1",
       "-1",
       {Info("Boundary modifier must be greater than or equal to 0"),
        Info("Number of Iterations must be an integer 0 or greater"), Info("repeat runs should be at least 0"),
        Info("3 errors must be corrected before saving.")}},
      {"abc", "0", "0", {ErrorBox("'abc' is not a valid floating point value.")}},
      {"1", "1.5", "0", {ErrorBox("'1.5' is not a valid integer value.")}},
      {"1", "0", "", {ErrorBox("'' is not a valid integer value.")}},
      // A NUL typed into a box shows as a visible symbol: the message keeps every byte.
      {"1",
       "0",
       std::string("\0"
                   "7",
                   2),
       {ErrorBox("'\xE2\x90\x80"
                 "7' is not a valid integer value.")}},
  };
  startWith(Crlf(WorkedLines()));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.blm + " " + c.iterations + " " + c.repeats);
    m.Edit3->userSetText(c.blm);
    m.Edit5->userSetText(c.iterations);
    m.Edit11->userSetText(c.repeats);
    takeBoxes();
    m.ButtonSave->userClick();
    EXPECT_EQ(takeBoxes(), c.boxes);
    // An empty list of boxes means the save went through, which switches Save off.
    EXPECT_EQ(saveEnabled(), !c.boxes.empty());
    // Puts Save back on after a pass that saved, so that the next one starts alike whether or not
    // its typing changes a box.
    m.ButtonSave->setEnabled(true);
  }
}

TEST_F(Commands, ExitAsksOnlyWithUnsavedChanges) {
  startWith(Crlf(WorkedLines()));
  m.Memo1->userSetText("notes");  // typing in the memo is a change
  EXPECT_TRUE(saveEnabled());
  platform.confirmations.push_back(false);
  m.Button3->userClick();
  EXPECT_EQ(takeBoxes(), std::vector<ShownBox>{Confirm("Exit without saving changes?")});
  EXPECT_TRUE(m.shown());
  EXPECT_TRUE(saveEnabled());
  platform.confirmations.push_back(true);
  m.Button3->userClick();
  EXPECT_FALSE(m.shown());

  // The edits above were never saved, so this program reads the same file and has no change. No
  // answer is queued, as no question may come.
  Pakmor quiet(platform);
  quiet.Start();
  takeBoxes();
  quiet.main->Button3->userClick();
  EXPECT_TRUE(platform.boxes.empty());
  EXPECT_FALSE(quiet.main->shown());
}

// Enter answers the box's default: the questions whose Yes throws the changes away start on No.
TEST_F(Commands, QuestionsThatDiscardChangesStartOnNo) {
  using forms::DefaultAnswer;
  struct Case {
    const char* what;
    std::function<void()> act;
    DefaultAnswer start;
  };
  // Yes to the hidden button's question saves and loses nothing, so that one alone starts on Yes.
  const std::vector<Case> cases = {
      {"Load", [&] { m.Button1->userClick(); }, DefaultAnswer::No},
      {"Exit", [&] { m.Button3->userClick(); }, DefaultAnswer::No},
      {"close box", [&] { m.userClose(); }, DefaultAnswer::No},
      {"hidden Tarsel button", [&] { m.ButtonTarsel->click(); }, DefaultAnswer::Yes},
  };
  // One edit serves the whole table: every question is answered No, so the change is still there
  // for the next row.
  startEdited();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    platform.confirmations.push_back(false);
    // Cleared so that the comparison sees only the default of this act.
    platform.confirmationDefaults.clear();
    c.act();
    EXPECT_EQ(platform.confirmationDefaults, std::vector<DefaultAnswer>{c.start});
    EXPECT_TRUE(m.shown());
  }
  takeBoxes();
}

TEST_F(Commands, CloseBoxAsksLikeExit) {
  startEdited();
  platform.confirmations.push_back(false);
  m.userClose();
  EXPECT_EQ(takeBoxes(), std::vector<ShownBox>{Confirm("Exit without saving changes?")});
  EXPECT_TRUE(m.shown());
  platform.confirmations.push_back(true);
  m.userClose();
  EXPECT_FALSE(m.shown());

  Pakmor quiet(platform);
  quiet.Start();
  takeBoxes();
  quiet.main->userClose();
  EXPECT_TRUE(platform.boxes.empty());
  EXPECT_FALSE(quiet.main->shown());
}

TEST_F(Commands, FileStyleChoiceWarnsForTheTraditionalStyleAndMarksAChange) {
  startWith(Crlf(WorkedLines()));
  m.RadioGroup1->userSelect(0);
  EXPECT_EQ(takeBoxes(),
            std::vector<ShownBox>{
                Info("Warning: Tradional Formatted Style does not support all options. See manual for details.")});
  EXPECT_TRUE(saveEnabled());
  // Takes the mark off by hand, so that the second choice has to set it again itself.
  m.ButtonSave->setEnabled(false);
  m.RadioGroup1->userSelect(1);
  EXPECT_TRUE(platform.boxes.empty());
  EXPECT_TRUE(saveEnabled());
  m.RadioGroup1->userSelect(0);
  EXPECT_EQ(takeBoxes().size(), 1u);  // every time
  EXPECT_EQ(m.Edit11->text(), "10");  // nothing converted or reloaded
}

TEST_F(Commands, HiddenButtonSavesOnlyAfterItsQuestion) {
  startWith(Crlf(WorkedLines()));
  // The button is hidden, so it is pressed from code with click() and not as the person would with
  // userClick().
  m.ButtonTarsel->click();  // unchanged: nothing happens
  EXPECT_TRUE(platform.boxes.empty());
  m.Edit11->userSetText("12");
  platform.confirmations.push_back(false);
  m.ButtonTarsel->click();
  EXPECT_EQ(takeBoxes(), std::vector<ShownBox>{Confirm("String")});
  EXPECT_EQ(ReadBytes(inputPath()), Crlf(WorkedLines()));
  EXPECT_TRUE(saveEnabled());
  platform.confirmations.push_back(true);
  m.ButtonTarsel->click();
  EXPECT_FALSE(saveEnabled());
  EXPECT_NE(ReadBytes(inputPath()).find("NUMREPS 12\r\n"), std::string::npos);

  // Yes does not get round the validation: -1 is still refused and the change stays unsaved.
  m.Edit3->userSetText("-1");  // refused: still changed
  platform.confirmations.push_back(true);
  m.ButtonTarsel->click();
  EXPECT_TRUE(saveEnabled());
}

TEST_F(Commands, ConversionErrorOnSaveKeepsSaveEnabled) {
  startEdited();
  m.Edit6->userSetText("x");  // the schedule rule may complain too; only the save matters here
  // Clears what the typing raised, so the comparison below holds the save's box alone.
  takeBoxes();
  m.ButtonSave->userClick();
  EXPECT_EQ(takeBoxes(), std::vector<ShownBox>{ErrorBox("'x' is not a valid floating point value.")});
  EXPECT_TRUE(saveEnabled());
  EXPECT_EQ(ReadBytes(inputPath()), Crlf(WorkedLines()));
}

TEST_F(Commands, SavingKeepsPermissionsAndWritesThroughALink) {
#ifdef _WIN32
  GTEST_SKIP() << "POSIX modes and links";
#endif
  startEdited();
  // Owner may read and write, group may read. The mode is set before the rename, which carries it
  // along to real.dat.
  std::filesystem::permissions(inputPath(), std::filesystem::perms(0640));
  std::filesystem::rename(inputPath(), dir.file("real.dat"));
  // The link's target is relative and is resolved from the link's own directory, where real.dat
  // now lies.
  std::filesystem::create_symlink("real.dat", inputPath());
  m.ButtonSave->userClick();
  EXPECT_TRUE(platform.boxes.empty());
  // A save that wrote a new file and renamed it over the path would replace the link with a plain
  // file and leave real.dat at 10.
  EXPECT_TRUE(std::filesystem::is_symlink(inputPath()));
  EXPECT_EQ(std::filesystem::status(dir.file("real.dat")).permissions(), std::filesystem::perms(0640));
  EXPECT_NE(ReadBytes(dir.file("real.dat")).find("NUMREPS 12\r\n"), std::string::npos);
}

}  // namespace
}  // namespace ui_test

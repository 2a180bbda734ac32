// The Browse buttons over a temporary folder tree: the Choose Directory window with its list,
// OK, Cancel and close box, and the shared file dialog with its plain-text folder comparison.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

#include "ui_fixture.h"

namespace ui_test {
namespace {

namespace fs = std::filesystem;

// The exact text is part of the expected behaviour: the file cases below compare the whole box
// with it, so a change of wording in the program fails them.
const char* const kNotInInputDirectory = "Warning: This file is not in the current input directory.";

// root/input/sub, root/output; the program starts in root.
class Pickers : public ::testing::Test {
 public:  // the case tables reach the tree and the windows
  // Members are destroyed in reverse order of declaration, so the program goes first, then the
  // platform it was given, and the folder tree last. Keep this order.
  TempDir tree;
  testing_support::ScriptedPlatform platform;
  // Held by pointer because construction has to wait until the folders exist and the platform's
  // current folder is set.
  std::unique_ptr<Pakmor> program;
  std::string root, input, sub, output;

  Pickers() {
    root = tree.path().string();
    input = root + "/input";
    sub = input + "/sub";
    output = root + "/output";
    fs::create_directories(sub);
    fs::create_directories(output);
    // Must come before the program is built: the chooser's list takes its starting folder from it,
    // which the inventory test checks against root.
    platform.cwd = root;
    program = std::make_unique<Pakmor>(platform);
  }
  Tmain& m() { return *program->main; }
  TFdir& chooser() { return *program->Fdir; }
  // Call this after a test has put its texts in place, so that an enabled Save button or a shown
  // box afterwards can only come from the action under test.
  void settle() {
    m().ButtonSave->setEnabled(false);
    platform.boxes.clear();
  }
  // Finds the row of a folder by its full path, compared as text. The index holds only for the
  // list as it stands now, so look it up again after a folder is opened. A missing path records a
  // failure and gives -1 without stopping the test.
  int entryOf(const std::string& path) {
    const auto& entries = chooser().DirectoryListBox1->entries();
    for (std::size_t i = 0; i < entries.size(); ++i)
      if (entries[i].path == path) return static_cast<int>(i);
    ADD_FAILURE() << "no entry for " << path;
    return -1;
  }
  // What the person does in the chooser; it records the folder the chooser opened at.
  void inChooser(std::function<void(TFdir&)> act, std::string* openedAt = nullptr) {
    // Queues the script for a modal window, so it has to be called before the click that opens the
    // chooser. The cast relies on that window being Fdir, and the string behind openedAt must
    // still exist when the click runs the script.
    platform.modalScripts.push_back([act, openedAt](forms::Window& w) {
      auto& f = static_cast<TFdir&>(w);
      // Read before act runs, because opening a folder in the list changes Edit1 at once.
      if (openedAt) *openedAt = f.Edit1->text();
      act(f);
    });
  }
};

TEST_F(Pickers, ChooseDirectoryWindowInventory) {
  TFdir& f = chooser();
  EXPECT_EQ(f.name(), "Fdir");
  EXPECT_EQ(f.caption(), "Choose Directory");
  EXPECT_EQ(f.bounds(), (forms::Rect{233, 146, 306, 257}));
  EXPECT_TRUE(f.fixedScreenPosition());
  // No use yet. Browsing for the input folder sets 1 and for the output folder 2, and the value
  // remains after the window closes.
  EXPECT_EQ(f.mode, 0);
  EXPECT_FALSE(f.shown());
  struct {
    forms::Control* control;
    forms::Rect place;
    int tab;
  } rows[] = {
      {f.DirectoryListBox1, {24, 16, 241, 121}, 0},
      {f.Edit1, {24, 152, 241, 21}, 1},
      {f.Button1, {24, 184, 75, 25}, 2},
      {f.Button2, {192, 184, 75, 25}, 3},
  };
  for (auto& r : rows) {
    EXPECT_EQ(r.control->bounds(), r.place) << r.control->name();
    EXPECT_EQ(r.control->tabOrder(), r.tab) << r.control->name();
    EXPECT_EQ(r.control->font(), forms::Font{}) << r.control->name();
  }
  EXPECT_EQ(f.Button1->caption(), "OK");
  EXPECT_EQ(f.Button2->caption(), "Cancel");
  EXPECT_TRUE(f.Edit1->readOnly());
  // Before the first use the list stands at the folder the program started in.
  EXPECT_EQ(f.DirectoryListBox1->directory(), root);
  // The roots of the system's other drives stand beside the folders; they are not this test's.
  std::vector<forms::DirectoryList::Entry> entries;
  // Keeps the open folders from the root of the path down to the current one, plus everything
  // below the top level. A closed entry at depth 0 is another drive.
  for (const auto& e : f.DirectoryListBox1->entries())
    if (e.open || e.depth > 0) entries.push_back(e);
  // At least the file system's root, input and output must be there. This stops the test before
  // the size() - 2 index below could run out of range.
  ASSERT_GE(entries.size(), 3u);
#ifdef _WIN32
  EXPECT_EQ(entries.front().path, root.substr(0, 3)) << "the drive's root";
#else
  EXPECT_EQ(entries.front().path, "/");
#endif
  EXPECT_EQ(entries[entries.size() - 2].path, input) << "then the subfolders";
  EXPECT_EQ(entries.back().path, output);
}

// One visit to the chooser: the text of Edit17 beforehand, the folder the list should open at,
// what the person does, the text afterwards and whether Save ends up enabled. The paths are
// functions of the fixture because each test has its own temporary tree.
struct DirectoryCase {
  const char* what;
  std::function<std::string(Pickers&)> boxText;
  std::function<std::string(Pickers&)> openedAt;
  std::function<void(Pickers&, TFdir&)> act;
  std::function<std::string(Pickers&)> after;
  bool marked;
};

// The rows share one program and their order matters. Cancel and the close box leave Edit17 alone
// but do not move the list back, so the missing folder row opens at sub, and the empty box row
// after it does too. Save follows the text: going from "input/" to "input" counts as a change,
// while OK on an unchanged folder does not.
TEST_F(Pickers, DirectoryBrowse) {
  const std::vector<DirectoryCase> cases = {
      {"the folder the box shows: OK leaves the box and Save as they were", [](Pickers& p) { return p.input; },
       [](Pickers& p) { return p.input; }, [](Pickers&, TFdir& f) { f.Button1->userClick(); },
       [](Pickers& p) { return p.input; }, false},
      {"a trailing separator: opens there, OK writes the folder without it",
       [](Pickers& p) { return p.input + "/"; }, [](Pickers& p) { return p.input; },
       [](Pickers&, TFdir& f) { f.Button1->userClick(); }, [](Pickers& p) { return p.input; }, true},
      {"a subfolder opened in the list", [](Pickers& p) { return p.input; }, [](Pickers& p) { return p.input; },
       [](Pickers& p, TFdir& f) {
         f.DirectoryListBox1->userOpen(p.entryOf(p.sub));
         EXPECT_EQ(f.Edit1->text(), p.sub);
         f.Button1->userClick();
       },
       [](Pickers& p) { return p.sub; }, true},
      {"a merely highlighted entry is not sent", [](Pickers& p) { return p.input; },
       [](Pickers& p) { return p.input; },
       [](Pickers& p, TFdir& f) {
         // Highlighting alone does not move the list out of input, so OK still sends input.
         f.DirectoryListBox1->userHighlight(p.entryOf(p.sub));
         f.Button1->userClick();
       },
       [](Pickers& p) { return p.input; }, false},
      {"the parent opened from the list", [](Pickers& p) { return p.sub; }, [](Pickers& p) { return p.sub; },
       [](Pickers& p, TFdir& f) {
         // The list stands in sub here, and input is still among its entries because the open
         // parent folders are listed above the current one.
         f.DirectoryListBox1->userOpen(p.entryOf(p.input));
         f.Button1->userClick();
       },
       [](Pickers& p) { return p.input; }, true},
      {"Cancel", [](Pickers& p) { return p.input; }, [](Pickers& p) { return p.input; },
       [](Pickers& p, TFdir& f) {
         f.DirectoryListBox1->userOpen(p.entryOf(p.sub));
         f.Button2->userClick();
       },
       [](Pickers& p) { return p.input; }, false},
      {"the close box does what Cancel does", [](Pickers& p) { return p.input; },
       [](Pickers& p) { return p.input; },
       [](Pickers& p, TFdir& f) {
         f.DirectoryListBox1->userOpen(p.entryOf(p.sub));
         f.userClose();
         EXPECT_FALSE(f.shown());
       },
       [](Pickers& p) { return p.input; }, false},
      // The close box case left the list in sub.
      {"a missing folder: the list stays where the last use left it",
       [](Pickers& p) { return p.root + "/missing"; }, [](Pickers& p) { return p.sub; },
       [](Pickers&, TFdir& f) { f.Button1->userClick(); }, [](Pickers& p) { return p.sub; }, true},
      {"an empty box: the same", [](Pickers&) { return std::string(); }, [](Pickers& p) { return p.sub; },
       [](Pickers&, TFdir& f) { f.Button2->userClick(); }, [](Pickers&) { return std::string(); }, false},
  };
  for (const DirectoryCase& c : cases) {
    SCOPED_TRACE(c.what);
    // Set before settle, so that a mark left by this set-up is not taken for the chooser's.
    m().Edit17->setText(c.boxText(*this));
    settle();
    std::string openedAt;
    inChooser([this, &c](TFdir& f) { c.act(*this, f); }, &openedAt);
    m().Button4->userClick();
    // The record grows over all the rows, so the last element belongs to this click.
    EXPECT_EQ(platform.modalShown.back(), "Fdir");
    EXPECT_EQ(openedAt, c.openedAt(*this));
    EXPECT_EQ(chooser().mode, 1);
    EXPECT_EQ(m().Edit17->text(), c.after(*this));
    EXPECT_EQ(m().ButtonSave->enabled(), c.marked);
    EXPECT_TRUE(platform.boxes.empty());
    EXPECT_FALSE(chooser().shown());
  }
}

// The first visit only moves the list to sub and is cancelled. The second starts from the output
// button, and OK must replace "elsewhere" with the folder the list still holds.
TEST_F(Pickers, OutputDirectoryBrowseFillsTheOutputBoxAndTheListKeepsItsFolder) {
  m().Edit17->setText(sub);
  inChooser([](TFdir& f) { f.Button2->userClick(); });
  m().Button4->userClick();
  m().Edit18->setText("elsewhere");
  std::string openedAt;
  inChooser([](TFdir& f) { f.Button1->userClick(); }, &openedAt);
  m().Button5->userClick();
  EXPECT_EQ(openedAt, sub) << "the list keeps its folder from one use to the next";
  EXPECT_EQ(chooser().mode, 2);
  EXPECT_EQ(m().Edit18->text(), sub);
  EXPECT_EQ(m().Edit17->text(), sub);
}

TEST_F(Pickers, AFolderTheListCannotEnterStopsBeforeTheChooser) {
#ifdef _WIN32
  GTEST_SKIP() << "folder permissions are POSIX modes";
#else
  // Root is not held back by permission bits, so the locked folder would open and no error would
  // appear.
  if (::geteuid() == 0) GTEST_SKIP() << "root enters every folder";
#endif
  const std::string locked = root + "/locked";
  fs::create_directory(locked);
  fs::permissions(locked, fs::perms::none);
  m().Edit17->setText(locked);
  m().Button4->userClick();
  // Restored straight after the click and before any check, so that the temporary tree can be
  // cleared away whatever the checks find.
  fs::permissions(locked, fs::perms::owner_all);
  EXPECT_EQ(platform.boxes, std::vector<ShownBox>{ErrorBox("File access denied.")});
  EXPECT_TRUE(platform.modalShown.empty());
  // The failure comes before the mode is set, so it still has its initial value.
  EXPECT_EQ(chooser().mode, 0);
}

// ---- File Browse ----

struct FileCase {
  const char* what;
  std::function<std::string(Pickers&)> inputBox;
  std::function<std::string(Pickers&)> chosen;
  bool warned;
};

// The folder part of the chosen path must equal the input box character for character, or the
// warning appears. With "input/" in the box, a file in "input" is therefore warned about, while
// "/" matches "/spec.dat" because the root keeps its separator. None of the chosen files is ever
// created, so the comparison cannot depend on their existence.
TEST_F(Pickers, FileBrowseTakesTheBareNameAndComparesFoldersAsText) {
  const std::vector<FileCase> cases = {
      {"in the input folder", [](Pickers& p) { return p.input; }, [](Pickers& p) { return p.input + "/spec.dat"; },
       false},
      {"a name typed for a file that does not exist yet", [](Pickers& p) { return p.input; },
       [](Pickers& p) { return p.input + "/new name.dat"; }, false},
      {"the input box ends with a separator", [](Pickers& p) { return p.input + "/"; },
       [](Pickers& p) { return p.input + "/spec.dat"; }, true},
      {"another letter case", [](Pickers& p) { return p.input; },
       [](Pickers& p) { return p.root + "/INPUT/spec.dat"; }, true},
      {"a subfolder of the input folder", [](Pickers& p) { return p.input; },
       [](Pickers& p) { return p.sub + "/spec.dat"; }, true},
      {"an empty input box", [](Pickers&) { return std::string(); },
       [](Pickers& p) { return p.input + "/spec.dat"; }, true},
      {"the root keeps its separator", [](Pickers&) { return std::string("/"); },
       [](Pickers&) { return std::string("/spec.dat"); }, false},
  };
  struct Target {
    forms::Button* button;
    forms::Edit* box;
  };
  // Five buttons, each with the box it fills. All of them go through every case and are expected
  // to show the same dialog, title included.
  const Target targets[] = {{m().Button6, m().Edit12}, {m().Button7, m().Edit15}, {m().Button8, m().Edit20},
                            {m().Button9, m().Edit21}, {m().Button10, m().Edit22}};
  for (const Target& t : targets) {
    for (const FileCase& c : cases) {
      SCOPED_TRACE(t.button->name() + ": " + c.what);
      m().Edit17->setText(c.inputBox(*this));
      t.box->setText("old.dat");
      settle();
      // Cleared for each case so that exactly one request, at index 0, belongs to the click below.
      platform.dialogs.clear();
      const std::string chosen = c.chosen(*this);
      platform.fileChoices.push_back(chosen);
      t.button->userClick();
      ASSERT_EQ(platform.dialogs.size(), 1u);
      const forms::FileDialogRequest& d = platform.dialogs[0];
      EXPECT_EQ(d.mode, forms::FileDialogRequest::Mode::Save);
      EXPECT_EQ(d.title, "Species File");
      EXPECT_EQ(d.fileName, "old.dat");
      // The input box's text is passed on as it stands, even when it is empty or ends with a
      // separator.
      EXPECT_EQ(d.initialDirectory, m().Edit17->text());
      EXPECT_TRUE(d.filters.empty());
      EXPECT_EQ(d.defaultExtension, "");
      // Only what follows the last slash is kept: "/spec.dat" has its slash at 0, so the name
      // starts at 1 and gives "spec.dat".
      EXPECT_EQ(t.box->text(), chosen.substr(chosen.rfind('/') + 1));
      if (c.warned)
        EXPECT_EQ(platform.boxes, std::vector<ShownBox>{Info(kNotInInputDirectory)});
      else
        EXPECT_TRUE(platform.boxes.empty());
      // Holds for the warned cases too: the warning informs, but the name is still taken.
      EXPECT_TRUE(m().ButtonSave->enabled());
    }
  }
}

// The text does not change here, so the mark cannot come from a change of text. The directory
// chooser differs: OK on the folder already in the box leaves Save disabled.
TEST_F(Pickers, ChoosingTheNameTheBoxHoldsStillMarksTheChange) {
  m().Edit17->setText(input);
  m().Edit12->setText("spec.dat");
  settle();
  platform.fileChoices.push_back(input + "/spec.dat");
  m().Button6->userClick();
  EXPECT_EQ(m().Edit12->text(), "spec.dat");
  EXPECT_TRUE(m().ButtonSave->enabled());
}

TEST_F(Pickers, CancellingTheFileDialogChangesNothing) {
  m().Edit17->setText(input);
  m().Edit15->setText("pu.dat");
  settle();
  // An empty optional stands for the person cancelling the dialog.
  platform.fileChoices.push_back(std::nullopt);
  m().Button7->userClick();
  ASSERT_EQ(platform.dialogs.size(), 1u);
  EXPECT_EQ(platform.dialogs[0].fileName, "pu.dat");
  EXPECT_EQ(m().Edit15->text(), "pu.dat");
  EXPECT_FALSE(m().ButtonSave->enabled());
  EXPECT_TRUE(platform.boxes.empty());

  // Nothing carries over: the next use proposes its own box's name.
  m().Edit20->setText("puvspr.dat");
  platform.fileChoices.push_back(std::nullopt);
  m().Button8->userClick();
  // The record is not cleared between the two clicks, so the second request is at index 1.
  EXPECT_EQ(platform.dialogs[1].fileName, "puvspr.dat");
}

TEST_F(Pickers, AFileInTheFolderTheChooserWroteDrawsNoWarning) {
  // The trailing separator would draw the warning for a file in this folder. The chooser replaces
  // it with a path that has none, which is the form the file comparison needs.
  m().Edit17->setText(input + "/");
  inChooser([this](TFdir& f) {
    f.DirectoryListBox1->userOpen(entryOf(sub));
    f.Button1->userClick();
  });
  m().Button4->userClick();
  // Stops here if the chooser wrote anything else, since the missing warning below means something
  // only when the box holds sub.
  ASSERT_EQ(m().Edit17->text(), sub);
  platform.fileChoices.push_back(sub + "/bound.dat");
  m().Button10->userClick();
  EXPECT_EQ(m().Edit22->text(), "bound.dat");
  EXPECT_TRUE(platform.boxes.empty());
}

}  // namespace
}  // namespace ui_test

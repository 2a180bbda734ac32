// The command line of the program: none, a folder or a file, and what a start on a named file
// reads and shows; the keys of the file commands.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "ui/start_place.h"
#include "ui_fixture.h"

namespace ui_test {
namespace {

// Checks how command-line arguments become a start folder and file, and what the program does once
// started on them or driven by its shortcut keys. The first two tests call StartPlaceOf on a real
// temporary folder and compare plain strings, so a path must come back resolved and with '/'
// between folders. The fixture tests write their input files first, then start the headless
// program and act through its model. Answers to dialogs and questions are queued on the scripted
// platform before the key that needs them.
TEST(StartPlace, TakesNothingOneFolderOrOneExistingFile) {
  TempDir dir;
  WriteBytes(dir.file("scenario.dat"), "x");
  std::filesystem::create_directories(dir.path() / "sub");
  const std::string d = dir.path().string();
#ifdef _WIN32
  // The root of the current drive; a path may use '\\' as well.
  const std::string root = std::filesystem::current_path().root_name().generic_string() + "/";
  const std::string backslashed = d + "\\sub\\..\\scenario.dat";
#else
  const std::string root = "/";
  const std::string backslashed = d + "/sub/../scenario.dat";
#endif
  struct Case {
    std::vector<std::string> arguments;
    // Here nullopt means refused arguments; an empty command line is accepted and gives a place
    // with two empty strings.
    std::optional<StartPlace> place;
  };
  const Case cases[] = {
      {{}, StartPlace{}},
      {{d}, StartPlace{d, ""}},
      {{d + "/sub/"}, StartPlace{d + "/sub", ""}},
      {{d + "/sub/.."}, StartPlace{d, ""}},
      {{d + "/scenario.dat"}, StartPlace{d, d + "/scenario.dat"}},
      {{d + "/sub/../scenario.dat"}, StartPlace{d, d + "/scenario.dat"}},
      {{"/"}, StartPlace{root, ""}},
      {{backslashed}, StartPlace{d, d + "/scenario.dat"}},
      {{d + "/missing.dat"}, std::nullopt},
      {{""}, std::nullopt},
      {{d, d + "/scenario.dat"}, std::nullopt},
  };
  for (const auto& c : cases) {
    const std::string shown = c.arguments.empty() ? "(none)" : c.arguments[0];
    const auto place = StartPlaceOf(c.arguments);
    // The ASSERT leaves the test on a mismatch, because the lines below dereference both places.
    ASSERT_EQ(place.has_value(), c.place.has_value()) << shown;
    if (!place) continue;
    EXPECT_EQ(place->folder, c.place->folder) << shown;
    EXPECT_EQ(place->file, c.place->file) << shown;
  }
}

TEST(StartPlace, ARelativeFileCountsFromTheCurrentFolder) {
  TempDir dir;
  WriteBytes(dir.file("a.dat"), "x");
  const auto old = std::filesystem::current_path();
  std::filesystem::current_path(dir.path());
  const auto place = StartPlaceOf({"./a.dat"});
  // The current folder belongs to the whole process, so it is put back before an ASSERT can leave
  // the test; TempDir then deletes the folder.
  std::filesystem::current_path(old);
  ASSERT_TRUE(place);
  EXPECT_EQ(place->file, dir.file("a.dat"));
  EXPECT_EQ(place->folder, dir.path().string());
}

class ProgramStart : public Program {};

TEST_F(ProgramStart, AStartFileIsReadInsteadOfInputDatAndShownInTheStatusBar) {
  WriteBytes(inputPath(), Crlf(WorkedLines()));
  // input.dat is there too, with 10 repeats, so the 3 in Edit11 shows which file was read.
  WriteBytes(dir.file("other.dat"), Crlf(WorkedWith("NUMREPS", "NUMREPS 3")));
  m.startFile = dir.file("other.dat");
  start();
  EXPECT_TRUE(platform.boxes.empty());
  EXPECT_EQ(m.filename, dir.file("other.dat"));
  EXPECT_EQ(m.StatusBar1->text(), dir.file("other.dat"));
  EXPECT_EQ(m.pakmordir, dir.path().string());
  EXPECT_EQ(m.Edit11->text(), "3");
  EXPECT_FALSE(m.ButtonSave->enabled());
}

// The file commands' keys press their buttons, with the buttons' own rules and questions.
class FileKeys : public Program {};

TEST_F(FileKeys, PressTheFileCommandButtons) {
  startWith(Crlf(WorkedLines()));
  // The result says whether the window knows the key, not whether it did anything: Ctrl+S gives
  // true even with Save disabled.
  EXPECT_FALSE(m.userShortcut("Ctrl+X"));
  EXPECT_TRUE(m.userShortcut("Ctrl+S"));  // Save is disabled: nothing happens
  EXPECT_TRUE(platform.dialogs.empty());

  platform.fileChoices.push_back(std::nullopt);
  m.userShortcut("Ctrl+O");
  platform.fileChoices.push_back(std::nullopt);
  m.userShortcut("Ctrl+Shift+S");
  ASSERT_EQ(platform.dialogs.size(), 2u);
  EXPECT_EQ(platform.dialogs[0].title, "Open Input File");
  EXPECT_EQ(platform.dialogs[1].mode, forms::FileDialogRequest::Mode::Save);

  m.Edit11->userSetText("12");
  m.userShortcut("Ctrl+S");
  EXPECT_NE(ReadBytes(inputPath()).find("NUMREPS 12\r\n"), std::string::npos);
  EXPECT_FALSE(m.ButtonSave->enabled());

  // The save left nothing unsaved, so a new edit is needed before Ctrl+Q has a question to ask.
  m.Edit11->userSetText("13");
  platform.confirmations.push_back(false);
  m.userShortcut("Ctrl+Q");
  EXPECT_EQ(takeBoxes(), std::vector<ShownBox>{Confirm("Exit without saving changes?")});
  EXPECT_TRUE(m.shown());
  platform.confirmations.push_back(true);
  m.userShortcut("Ctrl+Q");
  EXPECT_FALSE(m.shown());
}

}  // namespace
}  // namespace ui_test

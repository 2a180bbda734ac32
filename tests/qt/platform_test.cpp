// The Qt platform: the three boxes with their titles, icons and buttons, and the file dialog
// driven for real (filters, default extension, names of files that do not exist yet).
#include <gtest/gtest.h>

#include <QComboBox>
#include <QFileDialog>
#include <QLineEdit>

#include <unistd.h>

#include "qt/qt_platform.h"
#include "modal_driver.h"
#include "qt_fixture.h"

namespace {

using namespace qt_testing;
using Buttons = std::vector<QMessageBox::StandardButton>;

// Every box here blocks in its own event loop until it closes, so each case queues its step before
// calling show. The driver's 10 ms timer fires inside that loop, records the box and presses the
// button, and only then does show return.
TEST(QtPlatform, BoxesCarryTheirTitlesIconsButtonsAndPlainText) {
  pakmor_qt::QtPlatform platform;
  struct Case {
    const char* what;
    std::function<bool()> show;  // the box's answer where it has one
    QMessageBox::StandardButton press;
    SeenBox expected;
    bool answer;
  };
  const std::vector<Case> cases = {
      {"information",
       [&] {
         // QMessageBox::text() gives back the string as it was set, so tags that were escaped or
         // stripped on the way would fail the comparison.
         platform.informationBox("Pakmor", "Warning: <b>not</b> bold");
         return false;
       },
       QMessageBox::Ok,
       {"Pakmor", "Warning: <b>not</b> bold", QMessageBox::NoIcon, Buttons{QMessageBox::Ok}},
       false},
      {"confirmation, Yes",
       [&] { return platform.confirmationBox("Exit without saving changes?", forms::DefaultAnswer::No); },
       QMessageBox::Yes,
       {"Confirm", "Exit without saving changes?", QMessageBox::Question, Buttons{QMessageBox::Yes, QMessageBox::No}},
       true},
      {"confirmation, No",
       [&] { return platform.confirmationBox("String", forms::DefaultAnswer::Yes); },
       QMessageBox::No,
       {"Confirm", "String", QMessageBox::Question, Buttons{QMessageBox::Yes, QMessageBox::No}},
       false},
      {"error",
       [&] {
         platform.errorBox("Pakmor", "File not found.");
         return false;
       },
       QMessageBox::Ok,
       {"Pakmor", "File not found.", QMessageBox::Critical, Buttons{QMessageBox::Ok}},
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<SeenBox> seen;
    // A new driver for each case keeps a step that never ran from answering the next case's box.
    ModalDriver driver;
    driver.box(c.press, &seen);
    const bool answer = c.show();
    // Stops the test here if nothing was recorded, because seen[0] below would read past the end
    // of an empty vector.
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].title, c.expected.title);
    EXPECT_EQ(seen[0].text, c.expected.text);
    EXPECT_EQ(seen[0].icon, c.expected.icon);
    EXPECT_EQ(seen[0].buttons, c.expected.buttons);
    // Only the confirmations test anything here; the other lambdas return a fixed false.
    EXPECT_EQ(answer, c.answer);
    // If the button to press is missing, the step leaves the box open and the watchdog rejects it
    // after two seconds, which puts its title in this list.
    EXPECT_TRUE(driver.unexpected().empty());
  }
}

TEST(QtPlatform, EnterPressesTheDefaultAnswerAndEscapeAnswersNo) {
  pakmor_qt::QtPlatform platform;
  using forms::DefaultAnswer;
  struct Case {
    DefaultAnswer start;
    Qt::Key key;
    bool answer;
  };
  // Return gives the default answer, so it is true only when the box starts on Yes. Escape gives
  // false from either start.
  for (const Case& c :
       {Case{DefaultAnswer::Yes, Qt::Key_Return, true}, Case{DefaultAnswer::Yes, Qt::Key_Escape, false},
        Case{DefaultAnswer::No, Qt::Key_Return, false}, Case{DefaultAnswer::No, Qt::Key_Escape, false}}) {
    SCOPED_TRACE(std::to_string(static_cast<int>(c.start)) + " " + std::to_string(c.key));
    ModalDriver driver;
    // The key goes to the box itself and not to one of its buttons, so the box has to find the
    // default or escape button on its own.
    driver.then([key = c.key](QWidget* w) { QTest::keyClick(w, key); });
    EXPECT_EQ(platform.confirmationBox("Exit without saving changes?", c.start), c.answer);
    EXPECT_TRUE(driver.unexpected().empty());
  }
}

TEST(QtPlatform, NameFiltersShowTheirTextAndFilterByTheirPattern) {
  struct Case {
    forms::FileFilter filter;
    std::string qt;
  };
  // The list type is spelled out because nested braces alone give the loop no type to deduce. The
  // cases cover a text that already is its pattern and is not doubled, *.* turning into *, and
  // semicolons turning into spaces.
  for (const Case& c : std::initializer_list<Case>{{{"(*.dat)", "*.dat"}, "(*.dat)"},
                                                   {{"All", "*.*"}, "All (*)"},
                                                   {{"Text files", "*.txt;*.csv"}, "Text files (*.txt *.csv)"}})
    EXPECT_EQ(pakmor_qt::QtNameFilter(c.filter), c.qt) << c.filter.shown;
  // The suffix loses its leading star and dot, or the dot alone, and an empty one stays empty.
  EXPECT_EQ(pakmor_qt::QtDefaultSuffix("*.dat"), "dat");
  EXPECT_EQ(pakmor_qt::QtDefaultSuffix(".txt"), "txt");
  EXPECT_EQ(pakmor_qt::QtDefaultSuffix(""), "");
}

// Leaves fileName unset; a test that wants a proposed name fills it in.
forms::FileDialogRequest inputFileRequest(forms::FileDialogRequest::Mode mode, const std::string& dir) {
  forms::FileDialogRequest r;
  r.mode = mode;
  r.title = mode == forms::FileDialogRequest::Mode::Open ? "Open Input File" : "Save Input File";
  r.filters = {{"(*.dat)", "*.dat"}, {"(*.txt)", "*.txt"}, {"All", "*.*"}};
  r.defaultExtension = "*.dat";
  r.initialDirectory = dir;
  return r;
}

struct DialogSeen {
  std::string title;
  std::vector<std::string> filters;
  std::string selectedFilter;
  std::string directory;
  std::string proposed;
  bool open = false;
};

// Types a name into the dialog and accepts it, recording what the dialog showed.
ModalDriver::Step typeAndAccept(const std::string& name, DialogSeen& seen) {
  // The name is copied but seen is held by reference, so the caller's record must outlive the
  // dialog. A failed ASSERT leaves only this step; the dialog then stays open until the watchdog
  // rejects it.
  return [name, &seen](QWidget* w) {
    auto* dialog = qobject_cast<QFileDialog*>(w);
    ASSERT_NE(dialog, nullptr);
    seen.title = dialog->windowTitle().toStdString();
    seen.directory = dialog->directory().absolutePath().toStdString();
    seen.open = dialog->acceptMode() == QFileDialog::AcceptOpen;
    // Both children are looked up by the object names Qt gives them in its own widget dialog. A
    // native dialog has no such children, and the lookup would return null.
    auto* types = dialog->findChild<QComboBox*>("fileTypeCombo");
    ASSERT_NE(types, nullptr);
    for (int i = 0; i < types->count(); ++i) seen.filters.push_back(types->itemText(i).toStdString());
    seen.selectedFilter = types->currentText().toStdString();
    auto* edit = dialog->findChild<QLineEdit*>("fileNameEdit");
    ASSERT_NE(edit, nullptr);
    // Read before setText below overwrites the proposed name.
    seen.proposed = edit->text().toStdString();
    // A person types into the name box, which has the focus then.
    ASSERT_TRUE(QTest::qWaitForWindowActive(dialog));
    edit->setFocus();
    edit->setText(QString::fromStdString(name));
    // QFileDialog declares accept as protected, while QDialog has it public and virtual, hence the
    // cast to the base.
    static_cast<QDialog*>(dialog)->accept();  // runs the file dialog's own accept
  };
}

TEST(QtPlatform, TheOpenDialogShowsTheFiltersAndTakesANameThatDoesNotExist) {
  TempDir dir;
  dir.write("input.dat", "x");
  pakmor_qt::QtPlatform platform;
  auto request = inputFileRequest(forms::FileDialogRequest::Mode::Open, dir.str());
  // The request carries a full path, yet the name box is expected to show just input.dat, with the
  // folder checked separately.
  request.fileName = (dir.path() / "input.dat").string();
  DialogSeen seen;
  ModalDriver driver;
  driver.then(typeAndAccept("other", seen));
  auto chosen = platform.runFileDialog(request);
  ASSERT_TRUE(chosen.has_value());
  EXPECT_EQ(*chosen, (dir.path() / "other.dat").string());  // the default extension completes the name
  EXPECT_EQ(seen.title, "Open Input File");
  EXPECT_TRUE(seen.open);
  // The list shows All, not the All (*) that QtNameFilter makes of the same filter.
  EXPECT_EQ(seen.filters, (std::vector<std::string>{"(*.dat)", "(*.txt)", "All"}));
  EXPECT_EQ(seen.selectedFilter, "(*.dat)");
  EXPECT_EQ(seen.directory, dir.str());
  EXPECT_EQ(seen.proposed, "input.dat");
  EXPECT_TRUE(driver.unexpected().empty());
}

TEST(QtPlatform, TheSaveDialogReplacesAFileWithoutAskingAndCancelReturnsNothing) {
  TempDir dir;
  // The file has to exist beforehand, or accepting its name would give no reason to ask about
  // replacing it.
  dir.write("old.txt", "x");
  pakmor_qt::QtPlatform platform;
  auto request = inputFileRequest(forms::FileDialogRequest::Mode::Save, dir.str());
  DialogSeen seen;
  {
    // Each driver has its own block, so the first one's timer stops before the second dialog
    // opens.
    ModalDriver driver;
    driver.then(typeAndAccept("old.txt", seen));
    auto chosen = platform.runFileDialog(request);
    ASSERT_TRUE(chosen.has_value());
    // The name keeps .txt although the default extension is dat: the default only completes a name
    // that has none.
    EXPECT_EQ(*chosen, (dir.path() / "old.txt").string());
    EXPECT_FALSE(seen.open);
    EXPECT_EQ(seen.title, "Save Input File");
    EXPECT_TRUE(driver.unexpected().empty());  // no question about replacing the file
  }
  {
    ModalDriver driver;
    driver.then([](QWidget* w) { qobject_cast<QDialog*>(w)->reject(); });
    EXPECT_FALSE(platform.runFileDialog(request).has_value());
  }
}

TEST(QtPlatform, CurrentDirectoryAndDecimalSeparator) {
  TempDir dir;
  InFolder in(dir.path());
  pakmor_qt::QtPlatform platform;
  EXPECT_EQ(platform.currentDirectory(), std::filesystem::current_path().string());
  // Taken from the system locale, not from the C library, whose LC_NUMERIC main sets to "C".
  const QString point = QLocale::system().decimalPoint();
  // The platform returns a single character, so a system separator of any other length is expected
  // to come back as a dot; a comma stays a comma.
  EXPECT_EQ(QString(QChar(platform.decimalSeparator())), point.size() == 1 ? point : QString("."));
}

}  // namespace

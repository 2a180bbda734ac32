// The editor's own windows as rendered: every control of the model present with its text,
// place, hint, state and tab order; a person's typing, saving, choosing a folder and a file;
// and screenshots of every page and of the two other windows, with no text cut off.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>
#include <QStyle>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>
#include <QListWidget>

#include <fstream>
#include <map>
#include <memory>
#include <sstream>

#include "forms/controls.h"
#include "forms/directory_list.h"
#include "qt/qt_platform.h"
#include "qt/window_view.h"
#include "ui/Pakmor.h"
#include "modal_driver.h"
#include "support/accessible_names.h"
#include "support/worked_example.h"
#include "qt_fixture.h"

namespace {

using namespace qt_testing;
using forms::Kind;
using pakmor_qt::WindowView;

// A freeform file with every keyword (the worked example of the file format).
std::string ExampleFile(int repeats = 10) {
  // Kept in a named string so that the pointer from c_str() stays valid during the call below.
  const std::string numreps = "NUMREPS " + std::to_string(repeats);
  return test_support::Crlf(test_support::WorkedWith("NUMREPS", numreps.c_str()));
}

// Reads in binary mode, so line ends are compared byte for byte. A file that cannot be opened
// gives an empty string.
std::string ReadFile(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// The program as the entry builds it, started in a temporary folder holding input.dat.
class Program : public ::testing::Test {
 protected:
  // The order matters: the files exist before the folder becomes the current one, and the three
  // views are built on windows that the program object already owns. Nothing is read from
  // input.dat until start(), so a test can still replace the file first.
  void SetUp() override {
    dir.write("input.dat", ExampleFile());
    dir.mkdir("input/alpha");
    dir.mkdir("input/beta");
    in = std::make_unique<InFolder>(dir.path());
    program = std::make_unique<Pakmor>(platform);
    mainView = std::make_unique<WindowView>(*program->main, platform);
    warningView = std::make_unique<WindowView>(*program->frmWarning, platform);
    chooserView = std::make_unique<WindowView>(*program->Fdir, platform);
  }
  // Takes things down in the opposite order. The views refer to windows owned by the program, so
  // they go before it.
  void TearDown() override {
    chooserView.reset();
    warningView.reset();
    mainView.reset();
    program.reset();
  }
  // Starts the program: the main window reads input.dat and comes up.
  void start() {
    ModalDriver driver;  // any box here would be a fault: the watchdog reports it
    program->Start();
    // A failed ASSERT here ends start() and marks the test as failed, but the calling test goes
    // on.
    ASSERT_TRUE(driver.unexpected().empty());
    // Keyboard focus belongs to the active window, so tests that type or press Tab depend on this
    // wait.
    ASSERT_TRUE(QTest::qWaitForWindowActive(mainView.get()));
  }
  Tmain& m() { return *program->main; }
  template <class W = QWidget>
  W* w(const forms::Control* c) {
    return widget<W>(*mainView, c);
  }
  // Changes the page as a person would, by clicking the middle of its tab, so the path from the
  // click to the shown page is exercised too. The index is looked up from the page's widget
  // instead of being fixed.
  void showPage(forms::TabSheet* page) {
    QTabWidget* tabs = w<QTabWidget>(m().PageControl1);
    QTabBar* bar = tabs->tabBar();
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(tabs->indexOf(w(page))).center());
    ASSERT_EQ(tabs->currentWidget(), w(page));
  }
  void type(forms::Edit* box, const char* keys) {
    auto* edit = w<QLineEdit>(box);
    edit->setFocus();
    // Moves the cursor behind the text and drops a selection, so the keys are appended: typing "0"
    // into "10" gives "100" instead of replacing it.
    edit->end(false);
    QTest::keyClicks(edit, keys);
  }

  // Members are destroyed from the last to the first, so the platform outlives the program and the
  // views that were given it, and the folder object dir goes last.
  TempDir dir;
  std::unique_ptr<InFolder> in;
  pakmor_qt::QtPlatform platform;
  std::unique_ptr<Pakmor> program;
  std::unique_ptr<WindowView> mainView, warningView, chooserView;
};

std::vector<std::string> itemTexts(const QComboBox* c) {
  std::vector<std::string> out;
  for (int i = 0; i < c->count(); ++i) out.push_back(c->itemText(i).toStdString());
  return out;
}

std::string utf8(const QString& s) { return s.toUtf8().toStdString(); }

// One control of the model against its widget: text, items, state, place, hint, font.
void ExpectRendered(const WindowView& view, forms::Control& c) {
  // Traces nest with the recursion at the end of the function, so a failure deep in a window is
  // reported with its chain of parents.
  SCOPED_TRACE(view.model().name() + "." + c.name());
  QWidget* w = view.widgetFor(c);
  // Returns from this call when there is no widget, which also skips the control's children; the
  // lines below dereference the widget.
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->objectName(), qs(c.name()));
  // Model bounds are converted to screen pixels by the view, so the expected places follow the
  // scale of the run.
  const QRect place = view.scaled(c.bounds());
  switch (c.kind()) {
    case Kind::Window: {
      auto& win = static_cast<forms::Window&>(c);
      EXPECT_EQ(utf8(w->windowTitle()), win.caption());
      // The model's size is the outer one; the window is its inside, and never smaller.
      const forms::Rect inside = win.clientBounds();
      const QSize size = view.scaled({0, 0, inside.width, inside.height}).size();
      EXPECT_EQ(w->size(), size);
      EXPECT_EQ(w->minimumSize(), size);
      // Otherwise the model does not fix the window's place on the screen, and there is nothing to
      // compare.
      if (win.fixedScreenPosition()) {
        EXPECT_EQ(w->pos(), place.topLeft());
      }
      break;
    }
    case Kind::Button:
      EXPECT_EQ(utf8(static_cast<QPushButton*>(w)->text()), static_cast<forms::Button&>(c).caption());
      break;
    case Kind::Edit: {
      auto& m = static_cast<forms::Edit&>(c);
      EXPECT_EQ(utf8(static_cast<QLineEdit*>(w)->text()), m.text());
      EXPECT_EQ(static_cast<QLineEdit*>(w)->isReadOnly(), m.readOnly());
      break;
    }
    case Kind::CheckBox: {
      auto& m = static_cast<forms::CheckBox&>(c);
      EXPECT_EQ(utf8(static_cast<QCheckBox*>(w)->text()), m.caption());
      EXPECT_EQ(static_cast<QCheckBox*>(w)->isChecked(), m.checked());
      break;
    }
    case Kind::ComboBox: {
      auto& m = static_cast<forms::ComboBox&>(c);
      auto* combo = static_cast<QComboBox*>(w);
      EXPECT_EQ(itemTexts(combo), m.items());
      EXPECT_EQ(combo->currentIndex(), m.itemIndex());
      EXPECT_EQ(utf8(combo->currentText()), m.text());
      break;
    }
    case Kind::RadioGroup: {
      auto& m = static_cast<forms::RadioGroup&>(c);
      EXPECT_EQ(utf8(static_cast<QGroupBox*>(w)->title()), m.caption());
      auto radios = view.radioButtons(c);
      // Must hold before the loop, which indexes both lists with the same counter.
      ASSERT_EQ(radios.size(), m.items().size());
      for (std::size_t i = 0; i < radios.size(); ++i) {
        EXPECT_EQ(utf8(radios[i]->text()), m.items()[i]);
        // With an item index of -1 no button may be checked, because no position equals -1.
        EXPECT_EQ(radios[i]->isChecked(), static_cast<int>(i) == m.itemIndex());
      }
      break;
    }
    case Kind::Label:
      EXPECT_EQ(utf8(static_cast<QLabel*>(w)->text()), static_cast<forms::Label&>(c).caption());
      EXPECT_EQ(static_cast<QLabel*>(w)->wordWrap(), static_cast<forms::Label&>(c).wordWrap());
      break;
    case Kind::Memo: {
      EXPECT_EQ(static_cast<QPlainTextEdit*>(w)->verticalScrollBarPolicy() == Qt::ScrollBarAlwaysOn,
                static_cast<forms::Memo&>(c).verticalScrollBar());
      std::string shown = utf8(static_cast<QPlainTextEdit*>(w)->toPlainText()), model;
      // The model's text may end its lines with CR LF, while toPlainText() separates lines with LF
      // alone. Dropping the CRs makes "PROP\r\n" comparable with "PROP\n".
      for (char ch : static_cast<forms::Memo&>(c).text())
        if (ch != '\r') model += ch;
      EXPECT_EQ(shown, model);
      break;
    }
    case Kind::GroupBox:
      EXPECT_EQ(utf8(static_cast<QGroupBox*>(w)->title()), static_cast<forms::GroupBox&>(c).caption());
      break;
    case Kind::TabSheet: {
      // Found through the model's parent, because QTabWidget puts its pages into an inner stack
      // and the page's direct parent widget is therefore not the tab widget.
      auto* tabs = qobject_cast<QTabWidget*>(view.widgetFor(*c.parent()));
      ASSERT_NE(tabs, nullptr);
      auto pages = static_cast<forms::PageControl*>(c.parent())->pages();
      const int index = static_cast<int>(std::find(pages.begin(), pages.end(), &c) - pages.begin());
      EXPECT_EQ(tabs->indexOf(w), index);
      EXPECT_EQ(utf8(tabs->tabText(index)), static_cast<forms::TabSheet&>(c).caption());
      // Asks the tab and not the page, since a page that is not the current one is hidden even
      // when its tab can be chosen.
      EXPECT_EQ(tabs->isTabVisible(index), c.visible());
      break;
    }
    case Kind::PageControl:
      EXPECT_EQ(static_cast<QTabWidget*>(w)->currentIndex(), static_cast<forms::PageControl&>(c).activePage());
      break;
    case Kind::StatusBar:
      // The text sits in a label inside the bar, not in the bar's temporary message.
      EXPECT_EQ(utf8(w->findChild<QLabel*>()->text()), static_cast<forms::StatusBar&>(c).text());
      break;
    case Kind::DirectoryList: {
      auto& m = static_cast<forms::DirectoryList&>(c);
      auto* list = static_cast<QListWidget*>(w);
      // The loop below reads the model's entries by the list's row numbers, so the counts have to
      // agree first.
      ASSERT_EQ(list->count(), static_cast<int>(m.entries().size()));
      for (int i = 0; i < list->count(); ++i) EXPECT_EQ(utf8(list->item(i)->text()), m.entries()[i].label);
      EXPECT_EQ(list->currentRow(), m.highlighted());
      break;
    }
  }
  // Places: labels and check boxes may grow to the right to show all their text; the status
  // bar runs along the bottom edge; pages are placed by their page control.
  switch (c.kind()) {
    case Kind::Window:
    case Kind::TabSheet: break;
    case Kind::StatusBar:
      EXPECT_EQ(w->geometry(), QRect(0, view.height() - place.height(), view.width(), place.height()));
      break;
    case Kind::Label:
    case Kind::CheckBox:
      EXPECT_EQ(w->pos(), place.topLeft());
      // A label that sizes itself has no binding size in the model, so one pixel is enough here.
      // For other labels and for check boxes the model's size is a minimum.
      EXPECT_GE(w->width(), c.kind() == Kind::Label && static_cast<forms::Label&>(c).autoSize() ? 1 : place.width());
      EXPECT_GE(w->height(), c.kind() == Kind::Label && static_cast<forms::Label&>(c).autoSize() ? 1 : place.height());
      break;
    default: EXPECT_EQ(w->geometry(), place); break;
  }
  if (c.kind() != Kind::Window) {
    EXPECT_EQ(utf8(w->toolTip()), c.shownHint());
    // WA_ForceDisabled tells whether the widget itself was disabled. isEnabled() would also be
    // false under a disabled parent, while the model's flag is compared for this control alone.
    EXPECT_EQ(!w->testAttribute(Qt::WA_ForceDisabled), c.enabled());
    if (c.kind() != Kind::TabSheet) {
      // isHidden() reflects the widget's own flag, where isVisible() would be false for everything
      // in a window not yet shown, as in the first round of the test. Tab pages are left out
      // because the tab widget hides those that are not current.
      EXPECT_EQ(!w->isHidden(), c.visible());
    }
  }
  EXPECT_EQ(w->font().pointSize(), c.font().pointSize);
  EXPECT_EQ(w->font().bold(), c.font().bold);
  EXPECT_EQ(w->font().italic(), c.font().italic);
  for (auto& child : c.children()) ExpectRendered(view, *child);
}

// Among siblings, a lower tab position comes first in the view's tab chain.
void ExpectTabOrder(const WindowView& view, const forms::Control& parent) {
  const std::vector<QWidget*> chain = view.tabChain();
  // Gives the first place in the chain held by the control or by something inside it, found by
  // climbing the parents from each stop. A container is thus ranked by its first stop, and -1
  // means it has none.
  auto firstOf = [&](const forms::Control& c) {
    for (std::size_t i = 0; i < chain.size(); ++i)
      for (const forms::Control* p = view.controlAt(chain[i]); p; p = p->parent())
        if (p == &c) return static_cast<int>(i);
    return -1;
  };
  for (auto& a : parent.children())
    for (auto& b : parent.children()) {
      // Keeps the pairs in which a has a real tab position and b a strictly higher one. Each such
      // pair is checked once, and equal positions demand no order.
      if (a->tabOrder() < 0 || b->tabOrder() <= a->tabOrder()) continue;
      const int pa = firstOf(*a), pb = firstOf(*b);
      // A control without a stop in the chain has no place to compare.
      if (pa < 0 || pb < 0) continue;
      EXPECT_LT(pa, pb) << a->name() << " (" << a->tabOrder() << ") before " << b->name() << " (" << b->tabOrder()
                        << ")";
    }
  // Positions are compared among siblings, so each container's children need a pass of their own.
  for (auto& child : parent.children()) ExpectTabOrder(view, *child);
}

TEST_F(Program, TheMainWindowComesUpWithTheValuesOfInputDat) {
  start();
  EXPECT_EQ(mainView->windowTitle(), "Input File Editor for Tarsel");
  EXPECT_TRUE(mainView->isVisible());
  EXPECT_FALSE(warningView->isVisible());
  EXPECT_EQ(w<QLineEdit>(m().Edit11)->text(), "10");
  EXPECT_EQ(w<QLineEdit>(m().Edit12)->text(), "spec.dat");
  EXPECT_EQ(utf8(w<QStatusBar>(m().StatusBar1)->findChild<QLabel*>()->text()), (dir.path() / "input.dat").string());
  EXPECT_FALSE(w(m().ButtonSave)->isEnabled());
  // Hints show on Load and on the pages, not on Save As.
  EXPECT_EQ(w(m().Button1)->toolTip(), "Loads options");
  EXPECT_EQ(w(m().ButtonSaveAs)->toolTip(), "");
  EXPECT_EQ(w(m().Edit11)->toolTip(), "Number of runs");
}

TEST_F(Program, EveryControlOfTheThreeWindowsIsRenderedAsTheModelHoldsIt) {
  // Before the start (placeholders) and after it (the file's values, the rules' states).
  for (bool started : {false, true}) {
    SCOPED_TRACE(started ? "after the start-up read" : "as created");
    // The views are built before the start, so the second round also shows that they followed the
    // changes made to the model by the read.
    if (started) start();
    for (const WindowView* view : {mainView.get(), warningView.get(), chooserView.get()}) {
      ExpectRendered(*view, view->model());
      ExpectTabOrder(*view, view->model());
    }
  }
}

TEST_F(Program, TabWalksThePagesInTheModelsOrder) {
  start();
  // Notes the focused control before each press of Tab, so the starting control is the first name.
  // In the first walk eight steps end on Button1 again, which shows that the seven stops form a
  // closed ring.
  auto walk = [&](QWidget* from, int steps) {
    from->setFocus();
    std::vector<std::string> names;
    for (int i = 0; i < steps; ++i) {
      forms::Control* c = mainView->controlAt(QApplication::focusWidget());
      names.push_back(c ? c->name() : "?");
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    }
    return names;
  };
  // Save is disabled and the hidden button is no stop; on the Problem page the Boundaries group
  // comes before the Miscellaneous group above it, then the radio group.
  EXPECT_EQ(walk(w(m().Button1), 8), (std::vector<std::string>{"Button1", "Button3", "PageControl1", "Edit3", "Edit11",
                                                               "RadioGroup1", "ButtonSaveAs", "Button1"}));
  showPage(m().TabSheet6);
  EXPECT_EQ(walk(w(m().Button3), 5),
            (std::vector<std::string>{"Button3", "PageControl1", "Button4", "Edit17", "Edit12"}));
}

TEST_F(Program, TypingIntoAnEditBoxEnablesSave) {
  start();
  ASSERT_FALSE(w(m().ButtonSave)->isEnabled());
  type(m().Edit11, "0");
  // The model is checked as well as the button: the keys went into the widget, and "10" with "0"
  // appended must have reached the control behind it.
  EXPECT_EQ(m().Edit11->text(), "100");
  EXPECT_TRUE(w(m().ButtonSave)->isEnabled());
}

TEST_F(Program, ABadNumberOnSaveShowsTheErrorBoxAndWritesNothing) {
  start();
  // Taken before the attempt, so that the comparison after the failed save covers the file's every
  // byte.
  const std::string before = ReadFile(dir.path() / "input.dat");
  // The box holds "1", so the appended letter makes the "1x" quoted in the message.
  type(m().Edit3, "x");
  std::vector<SeenBox> seen;
  ModalDriver driver;
  driver.box(QMessageBox::Ok, &seen);
  QTest::mouseClick(w(m().ButtonSave), Qt::LeftButton);
  ASSERT_TRUE(driver.allStepsRan());
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].title, "Pakmor");
  EXPECT_EQ(seen[0].text, "'1x' is not a valid floating point value.");
  EXPECT_EQ(seen[0].icon, QMessageBox::Critical);
  EXPECT_EQ(ReadFile(dir.path() / "input.dat"), before);
  // The changes are still unsaved after the error, so a second attempt must remain possible.
  EXPECT_TRUE(w(m().ButtonSave)->isEnabled());
  EXPECT_TRUE(driver.unexpected().empty());
}

// Saved from another page, a wrong value's error box is followed by its page and its box, with
// the keyboard focus there and the wrong text selected for typing over.
TEST_F(Program, AfterTheErrorBoxTheWindowShowsTheBoxAtFaultWithTheFocus) {
  start();
  showPage(m().h);
  auto* box = w<QLineEdit>(m().Edit19);
  box->setFocus();
  box->selectAll();
  QTest::keyClicks(box, "x1");
  showPage(m().TabSheet1);
  std::vector<SeenBox> seen;
  ModalDriver driver;
  driver.box(QMessageBox::Ok, &seen);
  QTest::keyClick(mainView.get(), Qt::Key_S, Qt::ControlModifier);
  ASSERT_TRUE(driver.allStepsRan());
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].text, "'x1' is not a valid floating point value.");
  QApplication::processEvents();
  EXPECT_EQ(w<QTabWidget>(m().PageControl1)->currentWidget(), w(m().h));
  EXPECT_EQ(mainView->focusWidget(), box);
  EXPECT_EQ(box->text(), "x1");
  EXPECT_EQ(box->selectedText(), "x1");
  EXPECT_TRUE(driver.unexpected().empty());
}

// As a screen reader hears them, through Qt's accessibility interface: every control of the
// three windows, on every page, against the table a person read.
TEST_F(Program, ScreenReadersHearEachControlByTheNameOfTheTable) {
  start();
  const std::map<std::string, WindowView*> views = {
      {"main", mainView.get()}, {"frmWarning", warningView.get()}, {"Fdir", chooserView.get()}};
  const auto rows = testing_support::ReadAccessibleNames();
  ASSERT_GT(rows.size(), 60u);
  for (const auto& row : rows) {
    SCOPED_TRACE(row.window + "." + row.control);
    const WindowView& view = *views.at(row.window);
    const std::size_t slash = row.control.find('/');
    forms::Control* c = view.model().find(row.control.substr(0, slash));
    ASSERT_NE(c, nullptr);
    QWidget* shown = slash == std::string::npos ? view.widgetFor(*c)
                                                : view.radioButtons(*c).at(std::stoul(row.control.substr(slash + 1)));
    // An editable combo box is named by its text on Linux (Qt's rule); its field is named as the table says.
    if (auto* combo = qobject_cast<QComboBox*>(shown)) {
      EXPECT_EQ(utf8(combo->accessibleName()), row.name);
      shown = combo->lineEdit();
    }
    QAccessibleInterface* reader = QAccessible::queryAccessibleInterface(shown);
    ASSERT_NE(reader, nullptr);
    EXPECT_EQ(utf8(reader->text(QAccessible::Name)), row.name);
    EXPECT_EQ(utf8(reader->text(QAccessible::Description)), row.description);
  }
}

TEST_F(Program, TheChooserAndTheFileDialogFillTheInputBoxes) {
  start();
  showPage(m().TabSheet6);
  const std::string input = (dir.path() / "input").string();

  // Browse for the input directory: open "beta" by double click, go back up with the keyboard,
  // open "beta" again with Enter, and send it with OK.
  std::string shownAtStart, caption;
  bool modal = false;
  ModalDriver driver;
  // This runs from the driver's timer while the click on Button4 further down is still waiting for
  // the chooser to close. The locals it writes by reference are alive for that time.
  driver.then([&](QWidget* modalWidget) {
    ASSERT_EQ(modalWidget, chooserView.get());
    modal = modalWidget->isModal();
    caption = utf8(modalWidget->windowTitle());
    auto* list = widget<QListWidget>(*chooserView, program->Fdir->DirectoryListBox1);
    auto* edit = widget<QLineEdit>(*chooserView, program->Fdir->Edit1);
    shownAtStart = utf8(edit->text());
    // Looks the entry up by its label at each use, so no item pointer is kept while the list moves
    // to another folder.
    auto item = [&](const char* label) -> QListWidgetItem* {
      auto found = list->findItems(label, Qt::MatchExactly);
      return found.isEmpty() ? nullptr : found.first();
    };
    ASSERT_NE(item("beta"), nullptr);
    // An item's rectangle is given in the viewport's coordinates, and the viewport is also the
    // widget that receives the list's mouse events.
    doubleClick(list->viewport(), list->visualItemRect(item("beta")).center());
    EXPECT_EQ(utf8(edit->text()), input + "/beta");
    list->setFocus();
    // After the double click, Up moves to the entry above the opened folder and Enter opens that
    // one, which brings the path back to the input folder.
    QTest::keyClick(list, Qt::Key_Up);
    QTest::keyClick(list, Qt::Key_Return);
    EXPECT_EQ(utf8(edit->text()), input);
    // End jumps to the last entry, which is beta, as it comes after alpha.
    QTest::keyClick(list, Qt::Key_End);
    QTest::keyClick(list, Qt::Key_Return);
    EXPECT_EQ(utf8(edit->text()), input + "/beta");
    QTest::mouseClick(chooserView->widgetFor(*program->Fdir->Button1), Qt::LeftButton);
  });
  QTest::mouseClick(w(m().Button4), Qt::LeftButton);
  ASSERT_TRUE(driver.allStepsRan());
  EXPECT_TRUE(modal);
  EXPECT_EQ(caption, "Choose Directory");
  EXPECT_EQ(shownAtStart, input);
  EXPECT_FALSE(chooserView->isVisible());
  EXPECT_EQ(utf8(w<QLineEdit>(m().Edit17)->text()), input + "/beta");
  EXPECT_TRUE(w(m().ButtonSave)->isEnabled());

  // Browse for the species file: the dialog opens in the input directory; a new name is taken
  // bare and, being in that directory, draws no warning.
  std::string title, opened;
  // The same driver serves again: its queue is empty, and the file dialog is a different widget
  // from the chooser it handled last, so the new step runs on it.
  driver.then([&](QWidget* modalWidget) {
    auto* dialog = qobject_cast<QFileDialog*>(modalWidget);
    ASSERT_NE(dialog, nullptr);
    title = utf8(dialog->windowTitle());
    opened = utf8(dialog->directory().absolutePath());
    dialog->findChild<QLineEdit*>("fileNameEdit")->setText("newspec.dat");
    static_cast<QDialog*>(dialog)->accept();  // runs the file dialog's own accept
  });
  QTest::mouseClick(w(m().Button6), Qt::LeftButton);
  ASSERT_TRUE(driver.allStepsRan());
  EXPECT_EQ(title, "Species File");
  // The folder sent by the chooser is in the input directory box by now, and the file dialog
  // starts from there.
  EXPECT_EQ(opened, input + "/beta");
  EXPECT_EQ(utf8(w<QLineEdit>(m().Edit12)->text()), "newspec.dat");

  // A file outside the input directory: the bare name still, and the warning.
  std::vector<SeenBox> seen;
  // Two steps in a row: the first answers the file dialog, the second waits for the warning that
  // comes up after it. The chosen file lies in the temporary folder itself, two levels above
  // input/beta.
  driver
      .then([&](QWidget* modalWidget) {
        auto* dialog = qobject_cast<QFileDialog*>(modalWidget);
        ASSERT_NE(dialog, nullptr);
        dialog->findChild<QLineEdit*>("fileNameEdit")->setText(QString::fromStdString(dir.str() + "/units.dat"));
        static_cast<QDialog*>(dialog)->accept();  // runs the file dialog's own accept
      })
      .box(QMessageBox::Ok, &seen);
  QTest::mouseClick(w(m().Button7), Qt::LeftButton);
  ASSERT_TRUE(driver.allStepsRan());
  EXPECT_EQ(utf8(w<QLineEdit>(m().Edit15)->text()), "units.dat");
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].text, "Warning: This file is not in the current input directory.");
  EXPECT_EQ(seen[0].title, "Pakmor");
  // One driver served the whole test, so this covers the chooser, both file dialogs and the
  // warning.
  EXPECT_TRUE(driver.unexpected().empty());
}

TEST_F(Program, LoadGoesThroughTheOpenDialogWithItsFilters) {
  // Differs from input.dat in its number of repeats, so a 7 in the box proves that the second file
  // was read.
  dir.write("second.dat", ExampleFile(7));
  start();
  std::vector<std::string> filters;
  std::string title;
  ModalDriver driver;
  driver.then([&](QWidget* modalWidget) {
    auto* dialog = qobject_cast<QFileDialog*>(modalWidget);
    ASSERT_NE(dialog, nullptr);
    title = utf8(dialog->windowTitle());
    auto* types = dialog->findChild<QComboBox*>("fileTypeCombo");
    for (int i = 0; i < types->count(); ++i) filters.push_back(utf8(types->itemText(i)));
    dialog->findChild<QLineEdit*>("fileNameEdit")->setText("second");  // completed with ".dat"
    static_cast<QDialog*>(dialog)->accept();                           // runs the file dialog's own accept
  });
  QTest::mouseClick(w(m().Button1), Qt::LeftButton);
  ASSERT_TRUE(driver.allStepsRan());
  EXPECT_EQ(title, "Open Input File");
  EXPECT_EQ(filters, (std::vector<std::string>{"(*.dat)", "(*.txt)", "All"}));
  // The values and the path in the status bar must change together, as both describe the loaded
  // file.
  EXPECT_EQ(w<QLineEdit>(m().Edit11)->text(), "7");
  EXPECT_EQ(utf8(w<QStatusBar>(m().StatusBar1)->findChild<QLabel*>()->text()), (dir.path() / "second.dat").string());
  EXPECT_TRUE(driver.unexpected().empty());
}

TEST_F(Program, ExitAndTheCloseBoxAskOnlyWithUnsavedChanges) {
  start();
  type(m().Edit11, "1");
  std::vector<SeenBox> seen;
  ModalDriver driver;
  // The answers are used up in this order: No to the Exit button, No to the close box, Yes to the
  // Exit button again. The first two must leave the window open.
  driver.box(QMessageBox::No, &seen).box(QMessageBox::No, &seen).box(QMessageBox::Yes, &seen);
  QTest::mouseClick(w(m().Button3), Qt::LeftButton);
  EXPECT_TRUE(mainView->isVisible());
  // close() sends the widget the same close event as the button in the window's frame, so the view
  // has to ask the model and refuse when the answer is No.
  mainView->close();  // the close box
  EXPECT_TRUE(mainView->isVisible());
  QTest::mouseClick(w(m().Button3), Qt::LeftButton);
  EXPECT_FALSE(mainView->isVisible());
  // The model must know that it was closed, not just the widget.
  EXPECT_FALSE(m().shown());
  ASSERT_EQ(seen.size(), 3u);
  for (auto& box : seen) {
    EXPECT_EQ(box.title, "Confirm");
    EXPECT_EQ(box.text, "Exit without saving changes?");
    EXPECT_EQ(box.icon, QMessageBox::Question);
  }
}

// ---- Screenshots, at the scale of the run (see the CMake file) ----

void SaveShot(QWidget& w, const std::string& name) {
  std::filesystem::create_directories(SCREENSHOT_DIR);
  // The suffix from the environment keeps runs at different scales from overwriting each other's
  // pictures; when it is not set, the name has none.
  const std::string path =
      std::string(SCREENSHOT_DIR) + "/" + name + qEnvironmentVariable("SCREENSHOT_SUFFIX").toStdString() + ".png";
  EXPECT_TRUE(w.grab().save(QString::fromStdString(path))) << path;
}

// Every text a person should read fits its widget.
void ExpectNoTextCutOff(const QWidget& root) {
  // isVisibleTo() asks whether the widget would show if the root did, and the window test leaves
  // out children that are windows of their own.
  auto shown = [&](const QWidget* w) { return w->isVisibleTo(&root) && w->window() == &root; };
  for (const QLabel* l : root.findChildren<QLabel*>()) {
    // The label in a status bar is exempt, so a long path there does not count as cut off.
    if (!shown(l) || l->text().isEmpty() || qobject_cast<QStatusBar*>(l->parentWidget())) continue;
    // A wrapped label has to be high enough for its text at the width it got; a label without
    // wrapping has to be wide enough for its preferred size.
    if (l->wordWrap())
      EXPECT_LE(l->heightForWidth(l->width()), l->height()) << utf8(l->text());
    else
      EXPECT_LE(l->sizeHint().width(), l->width()) << utf8(l->text());
  }
  for (const QAbstractButton* b : root.findChildren<QAbstractButton*>()) {
    if (!shown(b) || b->text().isEmpty() || qobject_cast<const QToolButton*>(b)) continue;
    // A push button is measured by its caption plus 8 pixels, since its size hint also holds the
    // style's padding. Check boxes and radio buttons use the size hint, which includes the
    // indicator beside the text.
    const int needed =
        qobject_cast<const QPushButton*>(b) ? b->fontMetrics().horizontalAdvance(b->text()) + 8 : b->sizeHint().width();
    EXPECT_LE(needed, b->width()) << utf8(b->text());
  }
  for (const QGroupBox* g : root.findChildren<QGroupBox*>())
    if (shown(g)) {
      EXPECT_LE(g->fontMetrics().horizontalAdvance(g->title()) + 12, g->width()) << utf8(g->title());
    }
  for (const QTabBar* bar : root.findChildren<QTabBar*>()) {
    if (!shown(bar)) continue;
    // A tab shows its caption whole when it is as wide as the caption and the style's margins.
    const int margins = bar->style()->pixelMetric(QStyle::PM_TabBarTabHSpace, nullptr, bar);
    for (int i = 0; i < bar->count(); ++i) {
      EXPECT_LE(bar->fontMetrics().horizontalAdvance(bar->tabText(i)) + margins, bar->tabRect(i).width())
          << utf8(bar->tabText(i));
    }
    // The last tab's right edge has to lie inside the bar; together with the width check above,
    // this means the captions are whole without scrolling.
    EXPECT_LE(bar->tabRect(bar->count() - 1).right(), bar->width()) << "all tabs side by side";
    // Qt shows these scroll buttons when the tabs do not fit into the bar.
    for (const QToolButton* scroll : bar->findChildren<QToolButton*>()) EXPECT_FALSE(scroll->isVisible());
  }
}

// No two controls overlap on screen unless they overlap in the model's layout too.
void ExpectNoNewOverlaps(const WindowView& view, const forms::Control& parent) {
  // Pages share one area and the status bar is placed by the view along the bottom edge, so
  // neither is compared with its siblings.
  std::vector<const forms::Control*> kids;
  for (auto& c : parent.children())
    if (c->visible() && c->kind() != Kind::TabSheet && c->kind() != Kind::StatusBar) kids.push_back(c.get());
  for (std::size_t i = 0; i < kids.size(); ++i)
    for (std::size_t j = i + 1; j < kids.size(); ++j) {
      // Siblings have the same parent, so their geometries are in the same coordinates and can be
      // intersected directly.
      const QRect a = view.widgetFor(*kids[i])->geometry(), b = view.widgetFor(*kids[j])->geometry();
      // Labels and check boxes may be wider than in the model, which is how an overlap can arise
      // that the scaled layout does not have.
      if (a.intersects(b) && !view.scaled(kids[i]->bounds()).intersects(view.scaled(kids[j]->bounds())))
        ADD_FAILURE() << kids[i]->name() << " overlaps " << kids[j]->name();
    }
  // Goes into the skipped children as well, so the controls on the tab pages are compared with
  // each other.
  for (auto& c : parent.children()) ExpectNoNewOverlaps(view, *c);
}

// Adds nothing to Program but a suite name of its own, so the pictures can be run or left out with
// a filter such as Screens.*.
class Screens : public Program {};

TEST_F(Screens, EachPageOfTheMainWindow) {
  start();
  // The pictures (the README's among them) show a plain path rather than the test's folder.
  m().StatusBar1->setText("/home/planner/scenarios/koala/input.dat");
  ExpectNoNewOverlaps(*mainView, m());
  auto pages = m().PageControl1->pages();
  for (std::size_t i = 0; i < pages.size(); ++i) {
    SCOPED_TRACE(pages[i]->caption());
    // Switches through the model here, so this also needs the view to follow a change that did not
    // start with a click.
    m().PageControl1->setActivePage(static_cast<int>(i));
    // Lets pending layout and paint events run before the texts are measured and the picture is
    // taken.
    QApplication::processEvents();
    ExpectNoTextCutOff(*mainView);
    std::string name = pages[i]->caption();
    // Spaces in the caption become hyphens in the file name, and the number in front counts from 1
    // in page order.
    std::replace(name.begin(), name.end(), ' ', '-');
    SaveShot(*mainView, "main-" + std::to_string(i + 1) + "-" + name);
  }
}

TEST_F(Screens, TheChooseDirectoryWindow) {
  start();
  program->Fdir->DirectoryListBox1->setDirectory((dir.path() / "input").string());
  program->Fdir->show();  // not modal here, so the picture can be taken
  ASSERT_TRUE(QTest::qWaitForWindowExposed(chooserView.get()));
  ExpectNoTextCutOff(*chooserView);
  ExpectNoNewOverlaps(*chooserView, *program->Fdir);
  SaveShot(*chooserView, "choose-directory");
}

TEST_F(Screens, TheWarningWindow) {
  // A file that lacks three required keywords.
  std::string file = ExampleFile();
  // The fragments must match the example text exactly, CR LF included. If one is not found, find()
  // returns npos and erase() throws out_of_range.
  for (const char* gone : {"PROP  5.00000000000000E-0001\r\n", "NUMREPS 10\r\n", "VERBOSITY 1\r\n"})
    file.erase(file.find(gone), std::string(gone).size());
  // Replaces the file from SetUp, which has to happen before start() reads it.
  dir.write("input.dat", file);
  start();
  ASSERT_TRUE(warningView->isVisible());
  // The window is expected to name the missing keywords, one on each line, in the order in which
  // they are listed here.
  EXPECT_EQ(utf8(widget<QPlainTextEdit>(*warningView, program->frmWarning->Memo1)->toPlainText()),
            "PROP\nNUMREPS\nVERBOSITY\n");
  ExpectNoTextCutOff(*warningView);
  ExpectNoNewOverlaps(*warningView, *program->frmWarning);
  SaveShot(*warningView, "warning");
}

}  // namespace

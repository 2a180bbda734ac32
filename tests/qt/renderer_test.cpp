// The renderer against a small window built here: it mirrors what code sets without raising
// events of its own, routes only a person's actions back, keeps the model's tab order, runs
// modal windows, and leaves the close box to the model.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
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
#include <QWheelEvent>
#include <QListWidget>

#include <stdexcept>

#include "forms/application.h"
#include "forms/controls.h"
#include "forms/directory_list.h"
#include "qt/qt_platform.h"
#include "qt/window_view.h"
#include "modal_driver.h"
#include "qt_fixture.h"

namespace {

using namespace qt_testing;
using pakmor_qt::WindowView;

// One control of each kind, with counters for every event the model raises.
struct Sample : forms::Window {
  // These pointers are addresses of the references that add() and addPage() return; nothing here
  // deletes them, and they are used only while the window lives.
  forms::Button* button;
  forms::Edit* edit;
  forms::CheckBox* check;
  forms::ComboBox* combo;
  forms::RadioGroup* radio;
  forms::Label* label;
  forms::PageControl* pages;
  forms::TabSheet* first;
  forms::TabSheet* second;
  forms::GroupBox* group;
  forms::Edit* inGroup;
  forms::Memo* memo;
  forms::StatusBar* status;
  // The handlers below add to these counters. Some tests compare them with exact totals, so they
  // must still be zero when the constructor ends.
  int editChanges = 0, checkClicks = 0, comboChanges = 0, radioClicks = 0, buttonClicks = 0, memoChanges = 0;

  explicit Sample(forms::Application& app) : Window(&app, "Sample") {
    setCaption("Sample window");
    setBounds({0, 0, 320, 300});
    // The button is created before the page control but comes after it in tab order (1 against 0),
    // so a chain that merely followed creation order would fail the tab test.
    button = &add<forms::Button>("Button1");
    button->setCaption("Go");
    button->setBounds({8, 240, 75, 25});
    button->setTabOrder(1);
    button->onClick = [this] { ++buttonClicks; };
    // The shortcut is tied to the button itself rather than to a handler, so pressing it goes
    // through the button's click and obeys its enabled state.
    addShortcut("Ctrl+G", *button);
    pages = &add<forms::PageControl>("Pages");
    pages->setBounds({0, 0, 312, 230});
    pages->setTabOrder(0);
    // Hints are switched on here, at the page control, and not at the edit. The edit's tool tip
    // depends on this setting of its ancestor, which the "hints off" case checks.
    pages->setShowHint(true);
    first = &pages->addPage("First", "One");
    second = &pages->addPage("Second", "Two");

    edit = &first->add<forms::Edit>("Edit1");
    // The text is set before onChange is attached, so this first value is not counted and three
    // typed keys later give exactly 3.
    edit->setText("start");
    edit->setBounds({100, 8, 121, 21});
    // The first page's tab orders run against creation order too: Edit1 is made first but has 2,
    // Check1 has 0 and Combo1 has 1.
    edit->setTabOrder(2);
    edit->setHint("An edit box");
    edit->onChange = [this] { ++editChanges; };
    check = &first->add<forms::CheckBox>("Check1");
    check->setCaption("Tick me");
    check->setBounds({8, 40, 120, 17});
    check->setTabOrder(0);
    check->onClick = [this] { ++checkClicks; };
    combo = &first->add<forms::ComboBox>("Combo1");
    // The blank at the end of "Beta " is deliberate test data: the text must reach the widget
    // unchanged, so a renderer that trimmed items would fail.
    combo->setItems({"Alpha", "Beta ", "Gamma"});
    // This text matches no item, so the item index starts at -1. The first step down, by key or
    // wheel, therefore lands on item 0, "Alpha".
    combo->setText("Pick one");
    combo->setBounds({8, 64, 150, 21});
    combo->setTabOrder(1);
    combo->onChange = [this] { ++comboChanges; };
    label = &first->add<forms::Label>("Label1");
    label->setCaption("A label");
    label->setBounds({8, 10, 60, 13});
    group = &first->add<forms::GroupBox>("Group1");
    group->setCaption("Group");
    group->setBounds({8, 96, 280, 50});
    group->setTabOrder(3);
    inGroup = &group->add<forms::Edit>("Edit2");
    inGroup->setText("in group");
    inGroup->setBounds({16, 20, 100, 21});
    inGroup->setTabOrder(0);

    radio = &second->add<forms::RadioGroup>("Radio1");
    radio->setCaption("Style");
    radio->setItems({"Old", "New"});
    // Item 1 starts selected, so a click on item 0 is a real change and a second click on it is
    // not.
    radio->setItemIndex(1);
    radio->setBounds({8, 8, 200, 65});
    radio->setTabOrder(0);
    radio->onClick = [this] { ++radioClicks; };
    memo = &second->add<forms::Memo>("Memo1");
    memo->setBounds({8, 80, 200, 60});
    memo->setTabOrder(1);
    memo->onChange = [this] { ++memoChanges; };

    status = &add<forms::StatusBar>("Status");
    // 281 + 19 = 300 reaches the outer height of the window, not the bottom of its 273 high
    // inside. The view places the bar by itself, so these bounds are not compared with the
    // widget's geometry.
    status->setBounds({0, 281, 312, 19});
  }
};

// A second window, shown modally by the sample's button in the modal test.
struct Dialog : forms::Window {
  forms::Button* ok;
  explicit Dialog(forms::Application& app) : Window(&app, "Dialog") {
    setCaption("Choose");
    setBounds({233, 146, 200, 100});
    // The modal test relies on this: the dialog has to open at 233, 146, scaled, and not wherever
    // the window system would put it.
    setFixedScreenPosition(true);
    ok = &add<forms::Button>("OK");
    ok->setCaption("OK");
    ok->setBounds({8, 8, 75, 25});
    ok->setTabOrder(0);
    // Closing the model window is what ends the showModal() call that opened it.
    ok->onClick = [this] { close(); };
  }
};

// Each test gets a fresh platform, application, sample window and view, so handlers and counters
// changed by one test do not reach the next. The view is built but not shown; tests that need a
// visible or active window show it themselves.
class Renderer : public ::testing::Test {
 protected:
  // The title is set because the error box carries it as its own caption, which the error test
  // compares.
  Renderer() : app(platform), sample(app), view(sample, platform) { app.setTitle("Pakmor"); }

  // Gives null when the control's widget is not a W, so a wrong widget class shows up as a null
  // pointer in the test.
  template <class W>
  W* w(const forms::Control* c) {
    return widget<W>(view, c);
  }
  QTabWidget* tabs() { return w<QTabWidget>(sample.pages); }

  // The order of these members matters: each is built from ones above it, and destruction runs
  // backwards, so the view goes before the sample it shows and the platform goes last.
  pakmor_qt::QtPlatform platform;
  forms::Application app;
  Sample sample;
  WindowView view;
};

TEST_F(Renderer, BuildsOneWidgetPerControlAtItsScaledPlace) {
  struct Case {
    forms::Control* control;
    const char* widgetClass;
  };
  // A radio group is expected as a QGroupBox, the same class as a plain group; its items are
  // separate buttons, reached through radioButtons().
  for (const Case& c : std::initializer_list<Case>{{sample.button, "QPushButton"},
                                                   {sample.edit, "QLineEdit"},
                                                   {sample.check, "QCheckBox"},
                                                   {sample.combo, "QComboBox"},
                                                   {sample.radio, "QGroupBox"},
                                                   {sample.group, "QGroupBox"},
                                                   {sample.inGroup, "QLineEdit"},
                                                   {sample.memo, "QPlainTextEdit"},
                                                   {sample.status, "QStatusBar"}}) {
    SCOPED_TRACE(c.control->name());
    QWidget* widget = view.widgetFor(*c.control);
    // A null widget ends the test here, because the checks below dereference it.
    ASSERT_NE(widget, nullptr);
    EXPECT_TRUE(widget->inherits(c.widgetClass));
    EXPECT_EQ(widget->objectName(), qs(c.control->name()));
    // The status bar is left out because it follows the window's bottom edge instead of its model
    // bounds; its place is checked after the resize below.
    if (c.control != sample.status) {
      EXPECT_EQ(widget->geometry(), view.scaled(c.control->bounds()));
    }
  }
  EXPECT_EQ(view.windowTitle(), "Sample window");
  // The layout's 320 x 300 are the outer size: the inside is 8 narrower and 27 lower.
  EXPECT_EQ(view.size(), view.scaled({0, 0, 312, 273}).size());
  // The status bar runs along the bottom edge, whatever the window's size, and the window
  // never shrinks below its inside.
  view.show();
  // 100 x 100 is smaller than the inside in both directions, so the request has to be raised to
  // the scaled 312 x 273.
  view.resize(100, 100);
  EXPECT_EQ(view.size(), view.scaled({0, 0, 312, 273}).size());
  view.resize(400, 350);
  // At a scale of one the bar is 19 high, so in a window of 400 x 350 it starts at y = 350 - 19 =
  // 331 and is 400 wide.
  EXPECT_EQ(w<QStatusBar>(sample.status)->geometry(),
            QRect(0, 350 - view.scaled({0, 0, 0, 19}).height(), 400, view.scaled({0, 0, 0, 19}).height()));
  ASSERT_EQ(tabs()->count(), 2);
  EXPECT_EQ(tabs()->tabText(0), "One");
  EXPECT_EQ(tabs()->tabText(1), "Two");
  // Free text such as "Pick one" needs an editable box, and NoInsert keeps Return from adding the
  // typed text as a new item, which would put the widget's list out of step with the model's.
  EXPECT_TRUE(w<QComboBox>(sample.combo)->isEditable());
  EXPECT_EQ(w<QComboBox>(sample.combo)->insertPolicy(), QComboBox::NoInsert);
}

// The cases run in order on one window, and each starts from what the earlier ones left. "same
// text" expects no event only because "edit text" has just set that very text, so moving or
// removing a case can change the counts of another.
TEST_F(Renderer, MirrorsWhatCodeSetsAndRaisesNothingOfItsOwn) {
  struct Case {
    const char* what;
    std::function<void()> change;
    std::function<bool()> shown;
    int editChanges = 0;  // what the kit's own rule raises for code: a new text, a new state
    int checkClicks = 0;
  };
  // The widgets are looked up once, before any change, so every case also requires that the view
  // updates the existing widget instead of replacing it.
  auto* edit = w<QLineEdit>(sample.edit);
  auto* check = w<QCheckBox>(sample.check);
  auto* combo = w<QComboBox>(sample.combo);
  auto radios = view.radioButtons(*sample.radio);
  auto* memo = w<QPlainTextEdit>(sample.memo);
  auto* label = w<QLabel>(sample.label);
  // A case holds the change to the model, the check on the widget and the number of events
  // expected. Item 7 of a list of three counts as no item: the widget must show index -1 and an
  // empty text, not the last item.
  const std::vector<Case> cases = {
      {"edit text", [&] { sample.edit->setText("typed by code"); }, [&] { return edit->text() == "typed by code"; }, 1},
      {"same text", [&] { sample.edit->setText("typed by code"); }, [&] { return edit->text() == "typed by code"; }},
      {"UTF-8 text",
       [&] {
         // The literal is split because a hexadecimal escape takes in all hex digits that follow
         // it, and the "e" is one. Joined up, it would become part of the last escape.
         sample.edit->setText(
             "Gr\xC3\xBC\xC3\x9F"
             "e");
       },
       [&] {
         return edit->text() == QString::fromUtf8(
                                    "Gr\xC3\xBC\xC3\x9F"
                                    "e");
       },
       1},
      {"read-only", [&] { sample.edit->setReadOnly(true); }, [&] { return edit->isReadOnly(); }},
      {"checked", [&] { sample.check->setChecked(true); }, [&] { return check->isChecked(); }, 0, 1},
      {"check caption", [&] { sample.check->setCaption("Other"); }, [&] { return check->text() == "Other"; }},
      {"combo item", [&] { sample.combo->setItemIndex(1); },
       [&] { return combo->currentIndex() == 1 && combo->currentText() == "Beta "; }},
      {"combo no item", [&] { sample.combo->setItemIndex(7); },
       [&] { return combo->currentIndex() == -1 && combo->currentText().isEmpty(); }},
      {"combo free text", [&] { sample.combo->setText("Delta"); },
       [&] { return combo->currentIndex() == -1 && combo->currentText() == "Delta"; }},
      {"combo items",
       [&] {
         // The widget's list must be replaced, not extended: three old items and two new ones have
         // to leave a count of 2.
         sample.combo->setItems({"One", "Two"});
       },
       [&] { return combo->count() == 2 && combo->itemText(1) == "Two"; }},
      {"radio item", [&] { sample.radio->setItemIndex(0); },
       [&] { return radios[0]->isChecked() && !radios[1]->isChecked(); }},
      {"radio none", [&] { sample.radio->setItemIndex(-1); },
       [&] { return !radios[0]->isChecked() && !radios[1]->isChecked(); }},
      {"label caption", [&] { sample.label->setCaption("Renamed"); }, [&] { return label->text() == "Renamed"; }},
      {"label font",
       [&] {
         sample.label->setFont({10, true, true, forms::Color::Maroon});
       },
       [&] {
         // The colour is read from the palette's WindowText role, the one a label draws its text
         // with; Maroon has to arrive there as 128, 0, 0.
         return label->font().bold() && label->font().italic() && label->font().pointSize() == 10 &&
                label->palette().color(QPalette::WindowText) == QColor(128, 0, 0);
       }},
      {"memo lines",
       [&] {
         // Each added line ends with its own line break, so two calls leave a trailing one in the
         // expected text.
         sample.memo->addLine("first");
         sample.memo->addLine("second");
       },
       [&] { return memo->toPlainText() == "first\nsecond\n"; }},
      {"disabled", [&] { sample.edit->setEnabled(false); }, [&] { return !edit->isEnabled(); }},
      {"hidden", [&] { sample.check->setVisible(false); }, [&] { return check->isHidden(); }},
      {"hidden page", [&] { sample.second->setVisible(false); }, [&] { return !tabs()->isTabVisible(1); }},
      {"hint", [&] { sample.inGroup->setHint("Inner"); },
       [&] { return w<QLineEdit>(sample.inGroup)->toolTip() == "Inner"; }},
      {"hints off", [&] { sample.pages->setShowHint(false); }, [&] { return edit->toolTip().isEmpty(); }},
      {"bounds",
       [&] {
         sample.edit->setBounds({10, 20, 30, 21});
       },
       [&] {
         // The expected place goes through scaled(), so the case holds on displays with other
         // scale factors.
         return edit->geometry() == view.scaled({10, 20, 30, 21});
       }},
      {"status text", [&] { sample.status->setText("/tmp/input.dat"); },
       [&] { return w<QStatusBar>(sample.status)->findChild<QLabel*>()->text() == "/tmp/input.dat"; }},
      {"active page", [&] { sample.pages->setActivePage(1); }, [&] { return tabs()->currentIndex() == 1; }},
      {"caption", [&] { sample.setCaption("New caption"); }, [&] { return view.windowTitle() == "New caption"; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The counts are taken just before the change, so a case answers for its own events and not
    // for those of earlier cases.
    const int edits = sample.editChanges, clicks = sample.checkClicks;
    c.change();
    // EXPECT rather than ASSERT lets the remaining cases run after a failure, with the trace
    // naming the one that failed.
    EXPECT_TRUE(c.shown());
    EXPECT_EQ(sample.editChanges - edits, c.editChanges);
    EXPECT_EQ(sample.checkClicks - clicks, c.checkClicks);
    // Combo boxes, radio groups and buttons raise nothing for code; the widgets add nothing.
    EXPECT_EQ(sample.comboChanges, 0);
    EXPECT_EQ(sample.radioClicks, 0);
    EXPECT_EQ(sample.buttonClicks, 0);
  }
}

TEST_F(Renderer, RoutesAPersonsActionsIntoTheModel) {
  // Keys and focus changes need an active window, so there is no point in going on without one.
  ASSERT_TRUE(showActive(view));
  auto* edit = w<QLineEdit>(sample.edit);
  edit->setFocus();
  // With "start" selected, the first key replaces it, and the text goes through "a", "ab" and
  // "abc".
  edit->selectAll();
  QTest::keyClicks(edit, "abc");
  EXPECT_EQ(sample.edit->text(), "abc");
  EXPECT_EQ(sample.editChanges, 3);  // one per key, as the text changes each time

  // The click aims at the box on the left: the middle of a wide check box can lie past its
  // caption, where a click does nothing.
  QTest::mouseClick(w<QCheckBox>(sample.check), Qt::LeftButton, {}, QPoint(6, 8));
  EXPECT_TRUE(sample.check->checked());
  EXPECT_EQ(sample.checkClicks, 1);

  auto* combo = w<QComboBox>(sample.combo);
  combo->setFocus();
  QTest::keyClick(combo, Qt::Key_Down);  // picks the next item, as choosing from the list does
  EXPECT_EQ(sample.combo->itemIndex(), 0);
  EXPECT_EQ(sample.combo->text(), "Alpha");
  EXPECT_EQ(sample.comboChanges, 1);
  // "B" replaces the selected "Alpha" and "e" follows, so two more changes bring the count from 1
  // to 3. The text must stay "Be", not be completed to "Beta ", and as it equals no item the index
  // falls back to -1.
  combo->lineEdit()->selectAll();
  QTest::keyClicks(combo->lineEdit(), "Be");
  EXPECT_EQ(sample.combo->text(), "Be");
  EXPECT_EQ(sample.combo->itemIndex(), -1);
  EXPECT_EQ(sample.comboChanges, 3);
  QTest::keyClick(combo->lineEdit(), Qt::Key_Return);  // no item is added by Return
  EXPECT_EQ(combo->count(), 3);
  EXPECT_EQ(sample.combo->items().size(), 3u);

  QTest::mouseClick(view.widgetFor(*sample.button), Qt::LeftButton);
  EXPECT_EQ(sample.buttonClicks, 1);

  QTabBar* bar = tabs()->tabBar();
  // This also brings the second page into view, which the clicks on the radio buttons and the
  // typing in the memo below need.
  QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(1).center());
  EXPECT_EQ(sample.pages->activePage(), 1);

  auto radios = view.radioButtons(*sample.radio);
  // As with the check box, the click goes to the round mark at the left, half way down the button.
  QTest::mouseClick(radios[0], Qt::LeftButton, {}, QPoint(6, radios[0]->height() / 2));
  EXPECT_EQ(sample.radio->itemIndex(), 0);
  EXPECT_EQ(sample.radioClicks, 1);
  QTest::mouseClick(radios[0], Qt::LeftButton, {}, QPoint(6, radios[0]->height() / 2));
  EXPECT_EQ(sample.radioClicks, 1);  // the item already selected raises nothing

  auto* memo = w<QPlainTextEdit>(sample.memo);
  memo->setFocus();
  QTest::keyClicks(memo, "ab");
  QTest::keyClick(memo, Qt::Key_Return);
  QTest::keyClicks(memo, "c");
  // The model joins lines with CR LF, while QPlainTextEdit uses a single line feed in its plain
  // text, so the break is converted on its way into the model.
  EXPECT_EQ(sample.memo->text(), "ab\r\nc");
  EXPECT_EQ(sample.memo->lines(), (std::vector<std::string>{"ab", "c"}));
}

TEST_F(Renderer, AShortcutClicksItsButtonAndTheWheelChangesOnlyWhatHasTheFocus) {
  ASSERT_TRUE(showActive(view));
  w<QLineEdit>(sample.edit)->setFocus();
  // The key goes to the edit that has the focus, not to the button, so this shows that the
  // shortcut works from elsewhere in the window.
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_G, Qt::ControlModifier);
  EXPECT_EQ(sample.buttonClicks, 1);
  sample.button->setEnabled(false);  // a shortcut is a click: nothing while disabled
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_G, Qt::ControlModifier);
  EXPECT_EQ(sample.buttonClicks, 1);

  auto turn = [](QWidget* target) {  // one notch towards the user
    // The angle is given in eighths of a degree, so -120 is 15 degrees, the usual single notch;
    // the negative sign steps to the next item or page.
    const QPointF at(5, 5);
    QWheelEvent e(at, target->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                  Qt::NoScrollPhase, false);
    // Sending the event straight to the target delivers it whether or not that widget has the
    // focus, so it is the receiving side that must turn it down.
    QApplication::sendEvent(target, &e);
  };
  auto* combo = w<QComboBox>(sample.combo);
  QTabBar* bar = tabs()->tabBar();
  // The edit still has the focus here, so neither the combo box nor the tab bar may react.
  turn(combo);
  turn(bar);
  EXPECT_EQ(sample.comboChanges, 0);
  EXPECT_EQ(sample.combo->text(), "Pick one");
  EXPECT_EQ(sample.pages->activePage(), 0);
  combo->setFocus();
  turn(combo);
  EXPECT_EQ(sample.comboChanges, 1);
  EXPECT_EQ(sample.combo->text(), "Alpha");
  bar->setFocus();
  turn(bar);
  EXPECT_EQ(sample.pages->activePage(), 1);
}

TEST_F(Renderer, AWidgetFollowsTheModelWhenAHandlerOverridesThePerson) {
  // Handlers that put their own value in place, nested inside the person's action.
  sample.edit->onChange = [this] {
    // Setting the text raises onChange again from inside itself. The nested call sees "X!", which
    // is not "x", so it stops there.
    if (sample.edit->text() == "x") sample.edit->setText("X!");
  };
  sample.check->onClick = [this] {
    // Unchecking from code raises onClick once more; by then checked() is false, so the nesting
    // ends after one level.
    if (sample.check->checked()) sample.check->setChecked(false);
  };
  // Clearing "start" first makes the text exactly "x" after one key, which is what the handler
  // tests for.
  sample.edit->setText("");
  QTest::keyClicks(w<QLineEdit>(sample.edit), "x");
  EXPECT_EQ(sample.edit->text(), "X!");
  EXPECT_EQ(w<QLineEdit>(sample.edit)->text(), "X!");
  // The widget has already ticked itself by the time the handler unticks the model, so the view
  // must carry the model's value back even in the middle of the person's action.
  w<QCheckBox>(sample.check)->click();
  EXPECT_FALSE(sample.check->checked());
  EXPECT_FALSE(w<QCheckBox>(sample.check)->isChecked());
  // A disabled control takes nothing from a person; its widget cannot be clicked either.
  sample.combo->setEnabled(false);
  QTest::keyClick(w<QComboBox>(sample.combo), Qt::Key_Down);
  EXPECT_EQ(sample.combo->itemIndex(), -1);
}

TEST_F(Renderer, AnErrorLeavingAHandlerIsShownInTheErrorBoxAndTheProgramGoesOn) {
  sample.button->onClick = [this] {
    ++sample.buttonClicks;
    // Only the first click throws. The counter is raised before that, so the second click finds it
    // at 2 and passes normally.
    if (sample.buttonClicks == 1) throw std::runtime_error("Disk full");
  };
  std::vector<SeenBox> seen;
  ModalDriver driver;
  // The answer is arranged before the click because the error box opens and waits while mouseClick
  // is still running; code after the click would come too late to press OK.
  driver.box(QMessageBox::Ok, &seen);
  QTest::mouseClick(view.widgetFor(*sample.button), Qt::LeftButton);
  ASSERT_TRUE(driver.allStepsRan());
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].title, "Pakmor");
  // The handler threw "Disk full" without a full stop; the box adds one.
  EXPECT_EQ(seen[0].text, "Disk full.");
  EXPECT_EQ(seen[0].icon, QMessageBox::Critical);
  EXPECT_EQ(seen[0].buttons, std::vector<QMessageBox::StandardButton>{QMessageBox::Ok});
  // A second click shows that the button still works after the error, and the check on unexpected
  // windows that no further box came up.
  QTest::mouseClick(view.widgetFor(*sample.button), Qt::LeftButton);
  EXPECT_EQ(sample.buttonClicks, 2);
  EXPECT_TRUE(driver.unexpected().empty());
}

TEST_F(Renderer, TheCloseBoxAsksTheModelAndOnlyTheModelHidesTheWindow) {
  bool answer = false;
  int asked = 0;
  // The handler reads answer by reference, so the same query first refuses and later agrees.
  sample.onCloseQuery = [&] {
    ++asked;
    return answer;
  };
  sample.show();
  ASSERT_TRUE(view.isVisible());
  // Closing the widget takes the same path as the window's close box. After a refusal both model
  // and view must stay shown, so the view may not hide itself first and ask afterwards.
  view.close();
  EXPECT_EQ(asked, 1);
  EXPECT_TRUE(sample.shown());
  EXPECT_TRUE(view.isVisible());
  answer = true;
  view.close();
  EXPECT_EQ(asked, 2);
  EXPECT_FALSE(sample.shown());
  EXPECT_FALSE(view.isVisible());
  // Hiding from code needs no question.
  sample.show();
  // The model's own close() does not go through onCloseQuery, so the count stays at 2 although the
  // window disappears.
  sample.close();
  EXPECT_EQ(asked, 2);
  EXPECT_FALSE(view.isVisible());
}

TEST_F(Renderer, AModalWindowRunsUntilTheModelHidesItAndOpensAtItsScreenPlace) {
  Dialog dialog(app);
  // The dialog needs its view before showModal() is called, since the view is what puts it on the
  // screen. Declared after the dialog, it is also destroyed first.
  WindowView dialogView(dialog, platform);
  std::vector<std::string> order;
  dialog.onShow = [&] { order.push_back("dialog shown"); };
  sample.button->onClick = [&] {
    // This call blocks until the dialog is hidden, so the next entry in order can be written only
    // after OK was pressed.
    dialog.showModal();
    order.push_back("modal show returned");
  };
  QPoint place;
  bool modal = false;
  ModalDriver driver;
  // The step is queued before the click and runs inside the dialog's modal loop. Modality and
  // position are copied there, while the dialog is still open, and compared once everything has
  // closed.
  driver.then([&](QWidget* w) {
    ASSERT_EQ(w, &dialogView);
    modal = w->isModal();
    place = w->pos();
    order.push_back("user presses OK");
    QTest::mouseClick(dialogView.widgetFor(*dialog.ok), Qt::LeftButton);
  });
  sample.show();
  QTest::mouseClick(view.widgetFor(*sample.button), Qt::LeftButton);
  EXPECT_TRUE(driver.allStepsRan());
  EXPECT_TRUE(driver.unexpected().empty());
  // The order shows that showModal() really waited: had it returned at once, "modal show returned"
  // would come before the press of OK.
  EXPECT_EQ(order, (std::vector<std::string>{"dialog shown", "user presses OK", "modal show returned"}));
  EXPECT_TRUE(modal);
  EXPECT_EQ(place, view.scaled({233, 146, 0, 0}).topLeft());
  EXPECT_FALSE(dialogView.isVisible());
  EXPECT_FALSE(dialog.shown());
}

TEST_F(Renderer, TabGoesThroughTheControlsInTheModelsOrderWithinEachParent) {
  auto names = [&] {
    std::vector<std::string> out;
    // The chain holds widgets, and controlAt() maps each back to its model control. A radio group
    // has one widget per item, so "Radio1" appears twice for its two items.
    for (QWidget* w : view.tabChain()) out.push_back(view.controlAt(w)->name());
    return out;
  };
  // Pages (0) hold Check1 (0), Combo1 (1), Edit1 (2), Group1 (3) on the first page and Radio1,
  // Memo1 on the second; Button1 (1) follows the page control.
  EXPECT_EQ(names(), (std::vector<std::string>{"Pages", "Check1", "Combo1", "Edit1", "Edit2", "Radio1", "Radio1",
                                               "Memo1", "Button1"}));
  ASSERT_TRUE(showActive(view));
  w<QCheckBox>(sample.check)->setFocus();
  std::vector<std::string> walked;
  // Each round notes the focused control before pressing Tab, so the first name is the starting
  // point, Check1, and the last press is not recorded.
  for (int i = 0; i < 5; ++i) {
    walked.push_back(view.controlAt(QApplication::focusWidget())->name());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
  }
  // The second page is not in view, so its controls are skipped.
  EXPECT_EQ(walked, (std::vector<std::string>{"Check1", "Combo1", "Edit1", "Edit2", "Button1"}));
  // An order of -1 takes Edit1 out of the chain, which must be up to date at once although the
  // window is already showing.
  sample.edit->setTabOrder(-1);  // no longer a tab stop
  EXPECT_EQ(names(),
            (std::vector<std::string>{"Pages", "Check1", "Combo1", "Edit2", "Radio1", "Radio1", "Memo1", "Button1"}));
}

// A folder list in a window of its own, over a temporary tree.
struct Chooser : forms::Window {
  forms::DirectoryList* list;
  int changes = 0;
  explicit Chooser(forms::Application& app, const std::string& start) : Window(&app, "Chooser") {
    setBounds({0, 0, 306, 257});
    list = &add<forms::DirectoryList>("List");
    list->setBounds({24, 16, 241, 121});
    list->setTabOrder(0);
    // The starting folder is set before onChange is attached, so it does not count as a change and
    // the tests can begin at 0.
    list->setDirectory(start);
    list->onChange = [this] { ++changes; };
  }
};

TEST(RendererDirectoryList, APersonNavigatesTheFoldersWithMouseAndKeyboard) {
  TempDir tree;
  tree.mkdir("top/alpha/deep");
  tree.mkdir("top/beta");
  // The starting path is put into normal form so that it can be compared as a plain string with
  // what directory() returns, also with "/alpha" or "/beta" added.
  const std::string top = forms::NormalDirectoryPath((tree.path() / "top").string());
  pakmor_qt::QtPlatform platform;
  forms::Application app(platform);
  Chooser chooser(app, top);
  // The list already has its folder when the view is built, so the view must fill the widget from
  // the model's present state and not just from later changes.
  WindowView view(chooser, platform);
  auto* list = widget<QListWidget>(view, chooser.list);
  ASSERT_NE(list, nullptr);

  auto labels = [&] {
    std::vector<std::string> out;
    for (int i = 0; i < list->count(); ++i) out.push_back(list->item(i)->text().toStdString());
    return out;
  };
  // Looks for the whole label, not a part of it, and gives null when no row has it. Items are
  // looked up afresh on each use, as the rows change when another folder is opened.
  auto itemNamed = [&](const std::string& name) -> QListWidgetItem* {
    auto found = list->findItems(QString::fromStdString(name), Qt::MatchExactly);
    return found.isEmpty() ? nullptr : found.first();
  };
  // Where a row's drawing begins: its indentation.
  auto inkStart = [&](QListWidgetItem* item) {
    // Compares the pixels of the row with one near its right end, taken as background, column by
    // column from the left. The first column with a differing pixel is where the drawing starts;
    // -1 means the row is one plain colour.
    const QImage shot = list->viewport()->grab().toImage();
    const QRect row = list->visualItemRect(item);
    const QRgb background = shot.pixel(row.right() - 1, row.center().y());
    for (int x = row.left(); x < row.right(); ++x)
      for (int y = row.top(); y <= row.bottom(); ++y)
        if (shot.pixel(x, y) != background) return x;
    return -1;
  };
  // The list runs from the root down to the open folder, followed by its direct subfolders. The
  // last three rows are therefore "top", "alpha" and "beta", while "deep" stays out because alpha
  // is not open.
  ASSERT_EQ(labels().size(), chooser.list->entries().size());
  EXPECT_EQ(labels().front(), "/");
  EXPECT_EQ(labels()[labels().size() - 3], "top");
  EXPECT_EQ(labels()[labels().size() - 2], "alpha");
  EXPECT_EQ(labels().back(), "beta");
  ASSERT_TRUE(showActive(view));
  // Rows 16 pixels high; each level further in than the one above.
  EXPECT_EQ(list->visualItemRect(itemNamed("top")).height(), view.scaled({0, 0, 0, 16}).height());
  EXPECT_GT(inkStart(itemNamed("alpha")), inkStart(itemNamed("tmp")));
  EXPECT_GT(inkStart(itemNamed("tmp")), inkStart(itemNamed("/")));
  // The folders on the way down show open, the subfolders closed.
  const QImage open = view.style()->standardIcon(QStyle::SP_DirOpenIcon).pixmap(14).toImage();
  // Icons have no equality of their own, so both sides are drawn at 14 pixels and compared as
  // images.
  const QImage closed = view.style()->standardIcon(QStyle::SP_DirClosedIcon).pixmap(14).toImage();
  EXPECT_EQ(itemNamed("top")->icon().pixmap(14).toImage(), open);
  EXPECT_EQ(itemNamed("alpha")->icon().pixmap(14).toImage(), closed);
  EXPECT_EQ(list->currentItem(), itemNamed("top"));

  // A single click only highlights.
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(itemNamed("beta")).center());
  EXPECT_EQ(chooser.list->directory(), top);
  // highlighted() is a position in entries(), so the label is read from there. The highlight has
  // moved to "beta" while the open folder is still top.
  EXPECT_EQ(chooser.list->entries()[static_cast<std::size_t>(chooser.list->highlighted())].label, "beta");
  EXPECT_EQ(chooser.changes, 0);

  // A double click opens.
  doubleClick(list->viewport(), list->visualItemRect(itemNamed("alpha")).center());
  EXPECT_EQ(chooser.list->directory(), top + "/alpha");
  EXPECT_EQ(chooser.changes, 1);
  // With alpha open its sibling beta is gone from the list, and the last rows are "top", "alpha",
  // "deep".
  EXPECT_EQ(labels().back(), "deep");

  // The arrow keys move the highlight; Enter opens the highlighted entry.
  list->setFocus();
  // The highlight rests on the opened folder, alpha, so one step up reaches "top". Moving it
  // raises no change; the count stays at 1 until Return opens the entry.
  QTest::keyClick(list, Qt::Key_Up);
  EXPECT_EQ(chooser.list->entries()[static_cast<std::size_t>(chooser.list->highlighted())].label, "top");
  EXPECT_EQ(chooser.changes, 1);
  QTest::keyClick(list, Qt::Key_Return);
  EXPECT_EQ(chooser.list->directory(), top);
  EXPECT_EQ(chooser.changes, 2);
  // With top open again, the last row is "beta". Key_Enter is the key on the number pad and must
  // open an entry just as Key_Return does.
  QTest::keyClick(list, Qt::Key_End);
  QTest::keyClick(list, Qt::Key_Enter);
  EXPECT_EQ(chooser.list->directory(), top + "/beta");
  EXPECT_EQ(chooser.changes, 3);
}

}  // namespace

// The kit's event rules, which every window of the editor relies on: code raises a change or
// click event only when the state really changes, and never for item indexes, enabled states,
// visibility or captions; a user action enters at the event boundary, where errors are shown.
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>

#include "forms/application.h"
#include "forms/controls.h"
#include "forms/window.h"
#include "support/scripted_platform.h"

namespace {

// One counter, events, receives the handler calls of all five controls that have one, so a test
// reads a single total. The members are built in declared order: the platform before the
// application that takes it, then the window, then the controls it adds. The shared handler
// captures this, so a fixture must stay where it was built and not be copied.
struct Fixture {
  testing_support::ScriptedPlatform platform;
  forms::Application app{platform};
  forms::Window window{&app, "w"};
  forms::Edit& edit = window.add<forms::Edit>("e");
  forms::CheckBox& check = window.add<forms::CheckBox>("c");
  forms::ComboBox& combo = window.add<forms::ComboBox>("cb");
  forms::RadioGroup& radio = window.add<forms::RadioGroup>("r");
  forms::Label& label = window.add<forms::Label>("l");
  forms::Memo& memo = window.add<forms::Memo>("m");
  int events = 0;
  Fixture() {
    app.setTitle("Pakmor");
    auto count = [this] { ++events; };
    edit.onChange = check.onClick = combo.onChange = radio.onClick = memo.onChange = count;
    // The handlers are already attached here, so an event raised by filling the lists would show
    // up in every expected total.
    combo.setItems({"a", "b"});
    radio.setItems({"x", "y"});
  }
};

struct EventCase {
  const char* what;
  std::function<void(Fixture&)> act;
  // The total over the whole of act, its preparing calls included.
  int events;
};

TEST(KitEvents, CodeRaisesEventsOnlyOnRealChanges) {
  const EventCase cases[] = {
      {"edit: different text", [](Fixture& f) { f.edit.setText("1"); }, 1},
      {"edit: same text",
       [](Fixture& f) {
         f.edit.setText("1");
         // The first call counts 1; the second finds the text already "1" and adds nothing, so the
         // total stays 1.
         f.edit.setText("1");
       },
       1},
      {"edit: empty to empty", [](Fixture& f) { f.edit.setText(""); }, 0},
      {"check: on", [](Fixture& f) { f.check.setChecked(true); }, 1},
      {"check: off while off", [](Fixture& f) { f.check.setChecked(false); }, 0},
      {"check: on twice",
       [](Fixture& f) {
         f.check.setChecked(true);
         f.check.setChecked(true);
       },
       1},
      {"combo: item index", [](Fixture& f) { f.combo.setItemIndex(1); }, 0},
      {"combo: text", [](Fixture& f) { f.combo.setText("zz"); }, 0},
      {"radio: item index", [](Fixture& f) { f.radio.setItemIndex(1); }, 0},
      {"enabled, visible, caption",
       [](Fixture& f) {
         f.edit.setEnabled(false);
         f.check.setVisible(false);
         f.label.setCaption("x");
       },
       0},
      {"memo: line added", [](Fixture& f) { f.memo.addLine("x"); }, 1},
      {"combo: user selects", [](Fixture& f) { f.combo.userSelect(0); }, 1},
      {"radio: user selects the selected item",
       [](Fixture& f) {
         // Setting the index from code is silent, so the expected 0 holds for both steps: the
         // user's choice of index 1 changes nothing either.
         f.radio.setItemIndex(1);
         f.radio.userSelect(1);
       },
       0},
      {"radio: user selects another item", [](Fixture& f) { f.radio.userSelect(0); }, 1},
      {"check: user clicks a disabled box",
       [](Fixture& f) {
         f.check.setEnabled(false);
         f.check.userClick();
       },
       0},
  };
  for (const auto& c : cases) {
    // A new fixture for each case, since both the count and the control states would otherwise
    // carry over.
    Fixture f;
    c.act(f);
    EXPECT_EQ(f.events, c.events) << c.what;
  }
}

TEST(KitEvents, ComboIndexOutsideItemsSelectsNothingAndEmptiesText) {
  Fixture f;
  // Text that matches neither "a" nor "b" leaves the combo without a selected item, hence index
  // -1.
  f.combo.setText("Heuristic");
  EXPECT_EQ(f.combo.itemIndex(), -1);
  f.combo.setItemIndex(1);
  EXPECT_EQ(f.combo.text(), "b");
  // With two items the valid indexes are 0 and 1; 7 is stored as -1 and also clears the "b" that
  // index 1 had put in the text.
  f.combo.setItemIndex(7);
  EXPECT_EQ(f.combo.itemIndex(), -1);
  EXPECT_EQ(f.combo.text(), "");
  EXPECT_EQ(f.events, 0);
}

TEST(KitEvents, UserActionErrorIsShownAtTheBoundaryAndStopsTheHandler) {
  Fixture f;
  bool after = false;
  f.edit.onChange = [&] {
    f.check.setChecked(true);  // runs the nested handler at once
    after = true;
  };
  // The exception leaves setChecked and the edit's handler, skipping the assignment to after, and
  // is caught only in userSetText. Both controls took their new state before their handlers ran,
  // which is why text and check mark survive.
  f.check.onClick = [] { throw std::runtime_error("Floating point overflow"); };
  f.edit.userSetText("x");
  EXPECT_FALSE(after);
  EXPECT_EQ(f.edit.text(), "x");  // nothing is rolled back
  EXPECT_TRUE(f.check.checked());
  // Two handlers were running, yet one box appears. The check is an ASSERT because the next line
  // reads boxes[0].
  ASSERT_EQ(f.platform.boxes.size(), 1u);
  EXPECT_EQ(f.platform.boxes[0],
            (testing_support::ShownBox{testing_support::ShownBox::Kind::Error, "Pakmor", "Floating point overflow."}));
}

// The last character is compared with '.', code 46: "d", "r" and "2" are higher and get a full
// stop, while "-" (45), the apostrophe (39) and "." itself do not.
TEST(KitEvents, ErrorBoxAppendsFullStopOnlyAfterCharactersSortingAfterIt) {
  EXPECT_EQ(forms::ErrorBoxText("File not found"), "File not found.");
  EXPECT_EQ(forms::ErrorBoxText("'' is not a valid integer value"), "'' is not a valid integer value.");
  EXPECT_EQ(forms::ErrorBoxText("done."), "done.");
  EXPECT_EQ(forms::ErrorBoxText("I/O error 32"), "I/O error 32.");
  EXPECT_EQ(forms::ErrorBoxText("a-"), "a-");
  EXPECT_EQ(forms::ErrorBoxText("value '"), "value '");
}

TEST(KitEvents, FirstShowErrorIsShownAndTheWindowStillShows) {
  Fixture f;
  f.window.onShow = [] { throw std::runtime_error("File not found"); };
  // The error of onShow ends inside showFirst, so the test goes on to find the window shown and
  // listed under its name.
  f.window.showFirst();
  EXPECT_TRUE(f.window.shown());
  ASSERT_EQ(f.platform.texts(), std::vector<std::string>{"File not found."});
  EXPECT_EQ(f.platform.nonModalShown, std::vector<std::string>{"w"});
}

TEST(KitEvents, CloseBoxAsksCloseQuery) {
  Fixture f;
  f.window.showFirst();
  // Captured by reference, so the one handler first refuses the close and, after the change below,
  // allows it.
  bool answer = false;
  f.window.onCloseQuery = [&] { return answer; };
  f.window.userClose();
  EXPECT_TRUE(f.window.shown());
  answer = true;
  f.window.userClose();
  EXPECT_FALSE(f.window.shown());
}

}  // namespace

// What a front end takes from the model to lay a window out and walk it: the tab chain, the
// room a caption may grow into, the property a person edits, and caption changes.
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "forms/caption_room.h"
#include "forms/controls.h"
#include "forms/tab_chain.h"
#include "forms/window.h"

namespace {

std::vector<std::string> Names(const std::vector<const forms::Control*>& chain) {
  std::vector<std::string> out;
  for (const forms::Control* c : chain) out.push_back(c->name());
  return out;
}

// Controls are created in the order of the calls, which decides between equal tab orders.
template <class T>
T& Add(forms::Control& parent, const std::string& name, int tabOrder) {
  T& c = parent.add<T>(name);
  c.setTabOrder(tabOrder);
  return c;
}

// Within the window the orders give Pages (0), Middle (1), Last (2), and everything inside Pages
// comes before Middle. On page One, A (0) and B (1) precede the contents of Frame. Pages, tab
// sheets' children and the frame's children appear, but the sheets and the frame themselves do
// not.
TEST(TabChain, FollowsTabOrderWithinEachParentAndExpandsContainersInPlace) {
  forms::Window w(nullptr, "w");
  Add<forms::Button>(w, "Last", 2);
  auto& pages = Add<forms::PageControl>(w, "Pages", 0);
  auto& one = pages.addPage("One", "1");
  auto& two = pages.addPage("Two", "2");
  Add<forms::Edit>(one, "B", 1);
  Add<forms::Edit>(one, "A", 0);
  Add<forms::Label>(one, "Caption", 5);             // takes no focus, whatever its order
  Add<forms::Edit>(one, "Off", -1);                 // no tab stop
  auto& group = one.add<forms::GroupBox>("Frame");  // no order of its own: after the stops
  Add<forms::CheckBox>(group, "InFrame", 0);
  // A radio group has a place in the chain even though TakesFocus is false for its kind, so the
  // two answers cannot be swapped for each other.
  Add<forms::RadioGroup>(two, "Choice", 0);
  Add<forms::Memo>(two, "Notes", 0);  // same order: creation order
  Add<forms::Edit>(w, "Middle", 1);
  EXPECT_EQ(Names(forms::TabChain(w)),
            (std::vector<std::string>{"Pages", "A", "B", "InFrame", "Choice", "Notes", "Middle", "Last"}));
  // Order 3 passes the 2 of Last. The chain is computed from the current orders at each call, so
  // the change shows at once.
  w.find("Middle")->setTabOrder(3);
  EXPECT_EQ(Names(forms::TabChain(w)).back(), "Middle");
}

TEST(TabChain, KindsThatTakeTheFocus) {
  using forms::Kind;
  for (Kind k :
       {Kind::Button, Kind::Edit, Kind::CheckBox, Kind::ComboBox, Kind::Memo, Kind::DirectoryList, Kind::PageControl})
    EXPECT_TRUE(forms::TakesFocus(k)) << static_cast<int>(k);
  for (Kind k : {Kind::Window, Kind::RadioGroup, Kind::Label, Kind::TabSheet, Kind::GroupBox, Kind::StatusBar})
    EXPECT_FALSE(forms::TakesFocus(k)) << static_cast<int>(k);
}

// A label at 10,10 (60 x 13) on a page of a page control 300 wide, or in a frame 200 wide.
struct RoomCase {
  const char* what;
  // Given in unscaled units, like the label's own bounds, whereas height and room are in scaled
  // ones.
  forms::Rect other;  // a sibling's place; width 0 for none
  bool inFrame;
  double scale;
  int height;
  int room;
};

TEST(CaptionRoom, GrowsToTheNextControlOnItsRowsOrTheParentsInnerEdge) {
  // The label covers rows 10 to 23, the end excluded: a box starting at 23 is clear of it, but a
  // caption 14 high reaches 24 and meets the box, leaving 120 - 3 - 10 = 107. A box counts from
  // the label's right edge, 70, onwards; one starting at 60 is ignored. At 150 % each length is
  // rounded by itself: 121 gives 181.5, so 182, the gap 4.5, so 5, and the left edge 15, leaving
  // 162.
  const RoomCase cases[] = {
      {"nothing beside it: the page's margin", {}, false, 1.0, 13, 300 - 8 - 10},
      {"in a frame: its border", {}, true, 1.0, 13, 200 - 3 - 10},
      {"a box on its row", {120, 8, 50, 21}, false, 1.0, 13, 120 - 3 - 10},
      {"a box just touching its right edge", {70, 8, 50, 21}, false, 1.0, 13, 70 - 3 - 10},
      {"a box overlapping its own place is no limit", {60, 8, 50, 21}, false, 1.0, 13, 282},
      {"a box below its rows", {120, 23, 50, 21}, false, 1.0, 13, 282},
      {"a box below, reached by a taller caption", {120, 23, 50, 21}, false, 1.0, 14, 107},
      {"a box above its rows", {120, 0, 50, 10}, false, 1.0, 13, 282},
      {"at 150 %: edges and gap scaled and rounded", {121, 8, 50, 21}, false, 1.5, 20, 182 - 5 - 15},
  };
  for (const auto& c : cases) {
    forms::Window w(nullptr, "w");
    forms::Control* parent;
    if (c.inFrame) {
      auto& frame = w.add<forms::GroupBox>("Frame");
      frame.setBounds({0, 0, 200, 100});
      parent = &frame;
    } else {
      auto& pages = w.add<forms::PageControl>("Pages");
      pages.setBounds({0, 0, 300, 200});
      // The page gets no bounds of its own; its inner edge follows from the 300 of the page
      // control.
      parent = &pages.addPage("Page", "P");
    }
    auto& label = parent->add<forms::Label>("Label");
    label.setBounds({10, 10, 60, 13});
    if (c.other.width > 0) parent->add<forms::Edit>("Other").setBounds(c.other);
    parent->add<forms::StatusBar>("Status").setBounds({11, 10, 10, 10});  // never an obstacle
    EXPECT_EQ(forms::CaptionRoom(label, c.height, c.scale), c.room) << c.what;
  }
  // A window without a parent has no edge to stop at, so the room is the largest int instead of a
  // measured width.
  forms::Window alone(nullptr, "alone");
  EXPECT_EQ(forms::CaptionRoom(alone, 13, 1.0), std::numeric_limits<int>::max());
}

// The frame takes 8 from the width (280 to 272) and 27 from the height (382 to 355). Left and top
// remain those of the outer window, so they are not the client area's own corner.
TEST(WindowClient, IsTheOuterSizeLessTheFrameAtTheSamePlace) {
  forms::Window w(nullptr, "w");
  w.setBounds({192, 107, 280, 382});
  EXPECT_EQ(w.clientBounds(), (forms::Rect{192, 107, 272, 355}));
}

TEST(UserEditedProperty, IsWhatAPersonChangesOfEachKind) {
  using forms::Kind;
  using forms::Property;
  // An empty optional marks a kind with nothing for a person to edit; a button's click, for one,
  // changes no property.
  const std::pair<Kind, std::optional<Property>> cases[] = {
      {Kind::Edit, Property::Text},
      {Kind::Memo, Property::Text},
      {Kind::CheckBox, Property::Checked},
      {Kind::ComboBox, Property::ItemIndex},
      {Kind::RadioGroup, Property::ItemIndex},
      {Kind::PageControl, Property::ActivePage},
      {Kind::DirectoryList, Property::Highlight},
      {Kind::Button, std::nullopt},
      {Kind::Label, std::nullopt},
      {Kind::Window, std::nullopt},
  };
  for (const auto& [kind, property] : cases) EXPECT_EQ(forms::UserEditedProperty(kind), property) << int(kind);
}

TEST(CaptionedControl, ACaptionChangeIsReportedOnceAndRaisesNoEvent) {
  forms::Window w(nullptr, "w");
  auto& check = w.add<forms::CheckBox>("Check");
  int clicks = 0;
  check.onClick = [&] { ++clicks; };
  std::vector<std::string> reported;
  // The window's callback hears of its controls' changes as well as its own. The filter keeps the
  // list to captions, whatever else may be reported.
  w.onPropertyChanged = [&](forms::Control& c, forms::Property p) {
    if (p == forms::Property::Caption) reported.push_back(c.name());
  };
  for (forms::CaptionedControl* c : std::initializer_list<forms::CaptionedControl*>{&check, &w}) {
    c->setCaption("x");
    // Equal to the caption just set, so it adds no second report.
    c->setCaption("x");
    EXPECT_EQ(c->caption(), "x");
  }
  EXPECT_EQ(reported, (std::vector<std::string>{"Check", "w"}));
  EXPECT_EQ(clicks, 0);
}

// A view's text area knows only "\n"; the model keeps the files' CR LF, and a lone CR (as a
// read may leave it) shows as a line break too.
TEST(MemoDisplay, LineBreaksBetweenModelAndView) {
  // The way back is not always the model: each "\n" becomes CR LF, so a lone CR or LF is lost
  // after one round trip. In "a\rb\r\r\nc" the second CR stands alone and the third belongs to the
  // LF, which makes two breaks between b and c.
  struct Case {
    std::string model, shown, back;
  } cases[] = {
      {"", "", ""},
      {"one", "one", "one"},
      {"one\r\ntwo\r\n", "one\ntwo\n", "one\r\ntwo\r\n"},
      {"a\rb\r\r\nc", "a\nb\n\nc", "a\r\nb\r\n\r\nc"},
      {"\nlone LF", "\nlone LF", "\r\nlone LF"},
  };
  forms::Window w(nullptr, "w");
  auto& memo = w.add<forms::Memo>("Memo1");
  for (const Case& c : cases) {
    memo.setText(c.model);
    EXPECT_EQ(memo.displayText(), c.shown) << c.model;
    EXPECT_EQ(forms::Memo::textFromDisplay(c.shown), c.back) << c.model;
  }
}

}  // namespace

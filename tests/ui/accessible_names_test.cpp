// Every control's accessible name and description, as the model works them out from the layout,
// against the table a person read (tests/support/accessible_names.tsv). With
// ACCESSIBLE_NAMES_DUMP set, the model's table is written there for reading.
#include <gtest/gtest.h>

#include <cstdlib>

#include "forms/accessible.h"
#include "support/accessible_names.h"
#include "ui_fixture.h"

namespace ui_test {
namespace {

using testing_support::AccessibleRow;

class AccessibleNames : public Program {};

TEST_F(AccessibleNames, EveryControlOfTheThreeWindowsIsNamedByWhatStandsForItInTheWindow) {
  start();
  std::vector<AccessibleRow> model;
  for (forms::Window* w :
       std::initializer_list<forms::Window*>{program.main.get(), program.frmWarning.get(), program.Fdir.get()})
    testing_support::ForEachNamedControl(*w, [&](forms::Control& c, int item, const std::string& row) {
      const forms::AccessibleText text = forms::Accessible(c);
      if (item < 0)
        model.push_back({w->name(), row, text.name, text.description});
      else
        model.push_back({w->name(), row, static_cast<forms::RadioGroup&>(c).items()[item], ""});
    });
  if (const char* dump = std::getenv("ACCESSIBLE_NAMES_DUMP"))
    WriteBytes(dump, testing_support::AccessibleNamesText(model));
  const std::vector<AccessibleRow> table = testing_support::ReadAccessibleNames();
  EXPECT_EQ(testing_support::AccessibleNamesText(model), testing_support::AccessibleNamesText(table));
}

// The rules on small layouts: a label beside wins over one above, a check box without a
// caption takes the label to its right, and what is too far or on another row stands for nothing.
TEST(StandingLabel, BesideThenAboveOnlyNearby) {
  struct Case {
    const char* what;
    forms::Rect label;
    forms::Kind kind;
    forms::Rect control;
    bool stands;
  };
  using forms::Kind;
  const Case cases[] = {
      {"label to the left on the row", {8, 24, 60, 13}, Kind::Edit, {80, 20, 100, 21}, true},
      {"label to the right of the box", {8, 24, 60, 13}, Kind::Edit, {0, 20, 6, 21}, false},
      {"label just above", {80, 0, 60, 13}, Kind::ComboBox, {80, 20, 100, 21}, true},
      {"label far above", {80, 0, 60, 13}, Kind::ComboBox, {80, 40, 100, 21}, false},
      {"label above but beside the column", {200, 0, 60, 13}, Kind::Edit, {80, 20, 100, 21}, false},
      {"check box without caption, label to its right", {30, 22, 60, 13}, Kind::CheckBox, {10, 20, 17, 17}, true},
      {"check box without caption, label to its left", {0, 22, 8, 13}, Kind::CheckBox, {10, 20, 17, 17}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    forms::Window w(nullptr, "w");
    auto& label = w.add<forms::Label>("label");
    label.setCaption("Name");
    label.setBounds(c.label);
    forms::Control* control = nullptr;
    if (c.kind == Kind::Edit) control = &w.add<forms::Edit>("control");
    if (c.kind == Kind::ComboBox) control = &w.add<forms::ComboBox>("control");
    if (c.kind == Kind::CheckBox) control = &w.add<forms::CheckBox>("control");
    control->setBounds(c.control);
    control->setHint("Hint");
    EXPECT_EQ(forms::StandingLabel(*control), c.stands ? &label : nullptr);
    EXPECT_EQ(forms::Accessible(*control), (forms::AccessibleText{c.stands ? "Name" : "Hint", "Hint"}));
  }
}

}  // namespace
}  // namespace ui_test

// The rules of the option controls: each with its nested order, what it marks as changed and how
// it fails, driven as a person drives them (errors reach the error box).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "params/error.h"
#include "ui_fixture.h"

namespace ui_test {
namespace {

class Rules : public Program {
 protected:
  // Puts a text in place by code, as set-up; a rule failing on the way is of no interest here.
  void put(forms::Edit& e, const std::string& text) {
    try {
      e.setText(text);
    } catch (const params::Error&) {
    }
  }
  void schedule(const std::string& initial, const std::string& cooling, const std::string& decreases) {
    put(*m.Edit4, initial);
    put(*m.Edit6, cooling);
    put(*m.Edit2, decreases);
  }
  void check(forms::CheckBox& box, bool on) {
    try {
      box.setChecked(on);
    } catch (const params::Error&) {
    }
  }
  // Forgets the set-up's marks: Save disabled, no box shown, the label at a known caption.
  void settle(const std::string& caption = "before") {
    m.Label16->setCaption(caption);
    m.ButtonSave->setEnabled(false);
    platform.boxes.clear();
  }
  bool saveEnabled() const { return m.ButtonSave->enabled(); }
};

// ---- Final temperature: Edit4 x Edit6 ^ Edit2, typed into Edit2 last ----

struct FinalCase {
  const char* initial;
  const char* cooling;
  const char* decreases;
  const char* label;  // expected caption ("before" when it keeps its caption)
  const char* error;  // expected error box text, or "" for none
};

TEST_F(Rules, FinalTemperatureByThePowerCases) {
  const FinalCase cases[] = {
      {"1000", "0.99", "10000", "2.24877484981648E-41", ""},
      {"5", "0.5", "0", "5", ""},          // exponent 0 gives 1
      {"5", "0", "0", "5", ""},            // also for a base of 0
      {"5", "0", "3", "0", ""},            // base 0, positive exponent
      {"5", "0", "-1", "before", "Floating point division by zero."},
      {"2", "2", "-2", "0.5", ""},         // 1 divided by the product
      {"2", "1.5", "3", "6.75", ""},
      {"5", "-0.5", "3", "before", ""},    // negative cooling: the label keeps its caption
      {"0", "0.5", "3", "before", ""},     // initial temperature not positive
      {"-1", "0.5", "3", "before", ""},
      {"5", "0.5", "1.5", "before", "'1.5' is not a valid integer value."},
      {"1000", "0.99", "$A", "904.382075008804", ""},  // an integer rule: hexadecimal counts
      {"1E300", "1E300", "20", "before", "Floating point overflow."},
      {"10", "2", "2147483647", "before", "Floating point overflow."},
      {"1E-300", "1E-300", "20", "0", ""},  // too small becomes 0
      {"1E300", "10", "10", "before", "Floating point overflow."},  // too large for a real
      {"1", "0.5", "2000", "0", ""},        // too small for a real
  };
  for (const FinalCase& c : cases) {
    SCOPED_TRACE(std::string(c.initial) + " x " + c.cooling + " ^ " + c.decreases);
    schedule(c.initial, c.cooling, "7");
    settle();
    m.Edit2->userSetText(c.decreases);
    EXPECT_EQ(m.Label16->caption(), c.label);
    if (*c.error) {
      EXPECT_EQ(takeBoxes(), std::vector<ShownBox>{ErrorBox(c.error)});
      EXPECT_FALSE(saveEnabled()) << "the rule's NumbersChanged is not reached";
    } else {
      EXPECT_TRUE(takeBoxes().empty());
      EXPECT_TRUE(saveEnabled());
    }
  }
}

TEST_F(Rules, EmptyOrNonNumericScheduleBoxesFailWithTheirText) {
  struct {
    forms::Edit* box;
    const char* text;
    const char* error;
  } cases[] = {
      {m.Edit6, "", "'' is not a valid floating point value."},
      {m.Edit4, "", "'' is not a valid floating point value."},
      {m.Edit4, "abc", "'abc' is not a valid floating point value."},
      {m.Edit2, "", "'' is not a valid integer value."},
  };
  for (auto& c : cases) {
    schedule("5", "0.5", "2");
    settle();
    c.box->userSetText(c.text);
    EXPECT_EQ(takeBoxes(), std::vector<ShownBox>{ErrorBox(c.error)}) << c.box->name();
    EXPECT_EQ(m.Label16->caption(), "before");
    EXPECT_EQ(c.box->text(), c.text) << "the typed text stays";
  }
}

TEST_F(Rules, TheLabelKeepsItsFirstCaptionWhileTheGuardsStopTheRule) {
  put(*m.Edit6, "-1");
  m.ButtonSave->setEnabled(false);
  m.Edit4->userSetText("100");
  EXPECT_EQ(m.Label16->caption(), "Label16");
  EXPECT_TRUE(saveEnabled());
  EXPECT_TRUE(takeBoxes().empty());
}

// ---- Cooling factor from a final temperature: (Edit7 / Edit4) ^ (1 / Edit2) ----

struct CoolingCase {
  const char* initial;
  const char* decreases;
  const char* finalTemperature;
  const char* cooling;  // expected Edit6 ("keep" when unchanged)
  const char* error;
  bool marked;  // Edit7's rule marks nothing itself; Edit6's rule does, unless it fails
};

TEST_F(Rules, CoolingFactorFromAFinalTemperature) {
  const CoolingCase cases[] = {
      {"1000", "10", "1", "0.501187233627272", "", true},  // 10 ^ -0.3
      // A real Edit2 is accepted here, but Edit6's rule then fails on it as an integer.
      {"1000", "2.5", "1", "0.0630957344480193", "'2.5' is not a valid integer value.", false},
      {"1000", "10", "", "keep", "", false},  // empty: nothing
      {"1000", "10", "0", "keep", "", false},  // not positive: nothing
      {"1000", "10", "-3", "keep", "", false},
      {"1000", "10", "-", "keep", "'-' is not a valid floating point value.", false},
      {"0", "10", "1", "keep", "Floating point division by zero.", false},
      {"1000", "0", "1", "keep", "Floating point division by zero.", false},
      {"-1", "2", "1", "keep", "Invalid floating point operation.", false},
      // Edit2 as a real: no hexadecimal, and a negative zero divides by zero.
      {"1000", "$A", "1", "keep", "'$A' is not a valid floating point value.", false},
      {"1000", "-0", "1", "keep", "Floating point division by zero.", false},
      {"-1", "1", "3", "-3", "", true},
      {"-1", "-1", "3", "-0.333333333333333", "", true},
  };
  for (const CoolingCase& c : cases) {
    SCOPED_TRACE(std::string("(") + c.finalTemperature + " / " + c.initial + ") ^ (1 / " + c.decreases + ")");
    check(*m.CheckBox2, false);
    schedule("1000", "0.75", "10");
    check(*m.CheckBox2, true);
    put(*m.Edit7, "9");
    schedule(c.initial, "0.75", c.decreases);  // Edit2 recomputes Edit6 from Edit7 ...
    put(*m.Edit6, "0.75");                     // ... so the factor is put back for the case
    settle();
    m.Edit7->userSetText(c.finalTemperature);
    EXPECT_EQ(m.Edit6->text(), std::string(*c.cooling == 'k' ? "0.75" : c.cooling));
    EXPECT_EQ(m.Edit7->text(), c.finalTemperature);
    if (*c.error)
      EXPECT_EQ(takeBoxes(), std::vector<ShownBox>{ErrorBox(c.error)});
    else
      EXPECT_TRUE(takeBoxes().empty());
    EXPECT_EQ(saveEnabled(), c.marked);
  }
}

// ---- Edit2 follows CheckBox2; Edit4 always recomputes the label ----

TEST_F(Rules, WithCoolingFromFinalEdit2MovesTheFactorAndEdit4TheLabel) {
  schedule("1000", "0.99", "10");
  check(*m.CheckBox2, true);  // copies the label into Edit7, which recomputes Edit6
  const std::string label = m.Label16->caption();
  EXPECT_EQ(m.Edit7->text(), label);
  EXPECT_EQ(m.Edit6->text(), "0.99") << "the same factor, rounded to 15 digits";
  EXPECT_FALSE(m.Edit6->enabled());
  EXPECT_TRUE(m.Edit7->enabled());

  put(*m.Edit7, "1");
  settle();
  m.Edit2->userSetText("20");
  EXPECT_EQ(m.Edit7->text(), "1");
  EXPECT_EQ(m.Edit6->text(), "0.707945784384138");  // (1/1000)^(1/20)
  EXPECT_TRUE(saveEnabled());

  const std::string cooling = m.Edit6->text();
  m.Edit4->userSetText("500");
  EXPECT_EQ(m.Edit6->text(), cooling);
  EXPECT_EQ(m.Edit7->text(), "1");
  // 500 x factor^20, with the factor as shown, rounded to 15 digits.
  EXPECT_EQ(m.Label16->caption(), "0.500000000000001");
  EXPECT_TRUE(takeBoxes().empty());
}

TEST_F(Rules, CheckingCoolingFromFinalCopiesTheLabelEvenWhenItIsNoNumber) {
  m.CheckBox2->userClick();
  EXPECT_EQ(m.Edit7->text(), "Label16");
  EXPECT_EQ(takeBoxes(), std::vector<ShownBox>{ErrorBox("'Label16' is not a valid floating point value.")});
  EXPECT_TRUE(m.Edit7->enabled());
  EXPECT_FALSE(m.Edit6->enabled());

  m.CheckBox2->userClick();  // unchecking leaves Edit7's text
  EXPECT_EQ(m.Edit7->text(), "Label16");
  EXPECT_FALSE(m.Edit7->enabled());
  EXPECT_TRUE(m.Edit6->enabled());
  EXPECT_FALSE(saveEnabled()) << "CheckBox2's rule marks nothing itself";
}

TEST_F(Rules, OnlyTheCheckedStateOfCoolingFromFinalCounts) {
  schedule("1000", "0.5", "10");
  check(*m.CheckBox2, true);
  put(*m.Edit7, "3");
  check(*m.CheckBox1, true);  // adaptive: Edit4 "-1", CheckBox2 disabled but still checked
  ASSERT_FALSE(m.CheckBox2->enabled());
  settle();
  m.Edit2->userSetText("2");
  EXPECT_EQ(takeBoxes(), std::vector<ShownBox>{ErrorBox("Invalid floating point operation.")});
  m.Edit2->userSetText("1");
  EXPECT_EQ(m.Edit6->text(), "-3");
  EXPECT_TRUE(takeBoxes().empty());
}

// ---- Adaptive annealing ----

TEST_F(Rules, AdaptiveAnnealingOnAndOff) {
  schedule("1000", "0.5", "2");
  settle();
  m.CheckBox1->userClick();
  EXPECT_EQ(m.Label16->caption(), "adaptive annealing");
  EXPECT_EQ(m.Edit4->text(), "-1");
  for (forms::Control* c : std::vector<forms::Control*>{m.Edit4, m.Edit6, m.Edit7, m.CheckBox2})
    EXPECT_FALSE(c->enabled()) << c->name();
  EXPECT_TRUE(saveEnabled()) << "through Edit4's rule";

  settle();
  m.CheckBox1->userClick();
  EXPECT_EQ(m.Edit4->text(), "1") << "not its earlier value";
  EXPECT_EQ(m.Label16->caption(), "0.25");  // the final temperature for an initial temperature of 1
  EXPECT_TRUE(m.Edit4->enabled());
  EXPECT_TRUE(m.Edit6->enabled());
  EXPECT_FALSE(m.Edit7->enabled()) << "CheckBox2's rule restores what matches CheckBox2";
  EXPECT_TRUE(m.CheckBox2->enabled());
  EXPECT_TRUE(saveEnabled());
  EXPECT_TRUE(takeBoxes().empty());
}

TEST_F(Rules, AdaptiveOffWithCoolingFromFinalCopiesTheNewLabel) {
  schedule("1000", "0.5", "2");
  check(*m.CheckBox2, true);
  check(*m.CheckBox1, true);
  settle();
  m.CheckBox1->userClick();
  EXPECT_EQ(m.Label16->caption(), "0.25");
  EXPECT_EQ(m.Edit7->text(), "0.25");
  EXPECT_EQ(m.Edit6->text(), "0.5");  // (0.25 / 1) ^ (1/2)
  EXPECT_TRUE(m.Edit7->enabled());
  EXPECT_FALSE(m.Edit6->enabled());
}

TEST_F(Rules, AdaptiveOffStopsAtABadCoolingFactorBeforeCheckBox2sRule) {
  check(*m.CheckBox1, true);
  put(*m.Edit6, "x");
  settle();
  m.CheckBox1->userClick();
  EXPECT_EQ(takeBoxes(), std::vector<ShownBox>{ErrorBox("'x' is not a valid floating point value.")});
  EXPECT_EQ(m.Label16->caption(), "compute final an set things up ");
  EXPECT_EQ(m.Edit4->text(), "1");
  EXPECT_TRUE(m.Edit7->enabled()) << "step 1 enabled it; CheckBox2's rule did not run";
  EXPECT_FALSE(saveEnabled());
}

TEST_F(Rules, AdaptiveOffWithEdit4AlreadyOneKeepsTheComputeCaption) {
  schedule("1000", "0.5", "2");
  check(*m.CheckBox1, true);
  put(*m.Edit4, "1");  // enabled state aside, code can still set it
  settle();
  m.CheckBox1->userClick();
  EXPECT_EQ(m.Label16->caption(), "compute final an set things up ");
  EXPECT_EQ(std::string("compute final an set things up ").size(), 31u);
}

TEST_F(Rules, AdaptiveOffWithANegativeFactorCopiesTheComputeCaptionIntoEdit7AndFailsThere) {
  schedule("1000", "0.5", "2");
  check(*m.CheckBox2, true);
  check(*m.CheckBox1, true);
  put(*m.Edit6, "-0.5");  // the label keeps "adaptive annealing"
  settle();
  m.CheckBox1->userClick();
  // Edit4 "1" leaves the caption (the factor is negative); CheckBox2's rule then copies it.
  const std::string caption = "compute final an set things up ";
  EXPECT_EQ(m.Edit4->text(), "1");
  EXPECT_EQ(m.Label16->caption(), caption);
  EXPECT_EQ(m.Edit7->text(), caption);
  EXPECT_EQ(takeBoxes(), std::vector<ShownBox>{ErrorBox("'" + caption + "' is not a valid floating point value.")});
  EXPECT_EQ(m.Edit6->text(), "-0.5");
  EXPECT_TRUE(m.Edit7->enabled());
  EXPECT_FALSE(m.Edit6->enabled()) << "CheckBox2's rule ran before the failure";
  EXPECT_TRUE(saveEnabled()) << "through Edit4's rule";
}

// ---- Check boxes that govern edit boxes ----

struct GovernCase {
  forms::CheckBox* box;
  forms::Edit* edit;
  const char* neutral;  // text put in on unchecking ("" when the text stays)
  bool marksOnCheck;    // the rule calls NumbersChanged itself
  std::vector<forms::Control*> followers;  // enabled exactly when checked
};

TEST_F(Rules, CheckBoxesThatGovernEditBoxes) {
  const GovernCase cases[] = {
      {m.CheckBox3, m.Edit13, "0", false, {m.Edit14, m.Edit1}},
      {m.CheckBox9, m.Edit9, "-1", false, {}},
      {m.CheckBox14, m.Edit10, "-1", true, {}},
      {m.CheckBox12, m.Edit21, "", true, {m.Button9}},
      {m.CheckBox13, m.Edit22, "", true, {m.Button10}},
  };
  for (const GovernCase& c : cases) {
    SCOPED_TRACE(c.box->name());
    put(*c.edit, "42");
    settle();
    c.box->userClick();
    EXPECT_TRUE(c.edit->enabled());
    for (forms::Control* f : c.followers) EXPECT_TRUE(f->enabled()) << f->name();
    EXPECT_EQ(c.edit->text(), "42");
    EXPECT_EQ(saveEnabled(), c.marksOnCheck);

    settle();
    c.box->userClick();
    EXPECT_FALSE(c.edit->enabled());
    for (forms::Control* f : c.followers) EXPECT_FALSE(f->enabled()) << f->name();
    EXPECT_EQ(c.edit->text(), *c.neutral ? c.neutral : "42");
    EXPECT_TRUE(saveEnabled());
    EXPECT_TRUE(takeBoxes().empty());
  }
}

TEST_F(Rules, CheckingTheThresholdWithANeutralTextChangesNothing) {
  check(*m.CheckBox3, true);
  check(*m.CheckBox3, false);  // Edit13 "0"
  settle();
  m.CheckBox3->userClick();
  EXPECT_EQ(m.Edit13->text(), "0");
  EXPECT_FALSE(saveEnabled());
  m.CheckBox3->userClick();  // "0" again: no text change, nothing marked
  EXPECT_FALSE(saveEnabled());
}

TEST_F(Rules, SnapshotFrequencyIsShownWhileEitherSnapshotSaveIsOn) {
  struct Step {
    forms::CheckBox* Tmain::*box;
    bool shown;
  } steps[] = {
      {&Tmain::CheckBox19, true},   // 19 on
      {&Tmain::CheckBox20, true},   // 20 on
      {&Tmain::CheckBox19, true},   // 19 off, 20 still on
      {&Tmain::CheckBox20, false},  // both off
  };
  put(*m.Edit23, "5");
  for (const Step& s : steps) {
    settle();
    (m.*s.box)->userClick();
    EXPECT_EQ(m.Edit23->visible(), s.shown);
    EXPECT_EQ(m.Label29->visible(), s.shown);
    EXPECT_TRUE(saveEnabled());
  }
  EXPECT_EQ(m.Edit23->text(), "5") << "hiding leaves the text";
}

TEST_F(Rules, RunModeBoxesGovernTheirControlsIndependently) {
  struct {
    forms::CheckBox* box;
    forms::Control* follower;
    bool byVisibility;  // Label19 follows by visibility, the combo boxes by enabled state
  } cases[] = {
      {m.cbxAnnealOn, m.Label19, true},
      {m.cbxHeuroOn, m.ComboBox1, false},
      {m.cbxItImpOn, m.ComboBox4, false},
  };
  for (bool on : {true, false, true}) {
    for (auto& c : cases) {
      settle();
      c.box->userClick();
      EXPECT_EQ(c.byVisibility ? c.follower->visible() : c.follower->enabled(), on) << c.follower->name();
      EXPECT_TRUE(saveEnabled());
    }
  }
  EXPECT_TRUE(m.cbxAnnealOn->checked() && m.cbxHeuroOn->checked() && m.cbxItImpOn->checked());
}

}  // namespace
}  // namespace ui_test

// The rules that keep dependent option controls consistent. Setting another control inside a
// rule runs that control's rule at once, nested, so the order of the steps below is also the
// order of the nested runs; an error ends every rule that is running.
#include "params/error.h"
#include "params/extended.h"
#include "params/numbers.h"
#include "ui/pakmorp.h"

namespace {

// Exactly 31 characters, the last a blank: the caption while adaptive annealing is switched off.
constexpr const char* kComputeFinal = "compute final an set things up ";

}  // namespace

// ---- Run mode ----

void Tmain::cbxAnnealOnClick() {
  Label19->setVisible(cbxAnnealOn->checked());
  NumbersChanged();
}

void Tmain::cbxHeuroOnClick() {
  ComboBox1->setEnabled(cbxHeuroOn->checked());
  NumbersChanged();
}

void Tmain::cbxItImpOnClick() {
  ComboBox4->setEnabled(cbxItImpOn->checked());
  NumbersChanged();
}

// ---- Check boxes that govern edit boxes ----
// Unchecking puts a neutral value into the box, except while a read fills the window: the box
// then already shows the value read.

void Tmain::CheckBox3Click() {
  const bool on = CheckBox3->checked();
  Edit13->setEnabled(on);
  if (!on && !reading_) Edit13->setText("0");
  Edit14->setEnabled(on);
  Edit1->setEnabled(on);
}

void Tmain::CheckBox9Click() {
  const bool on = CheckBox9->checked();
  Edit9->setEnabled(on);
  if (!on && !reading_) Edit9->setText("-1");
}

void Tmain::CheckBox14Click() {
  const bool on = CheckBox14->checked();
  Edit10->setEnabled(on);
  NumbersChanged();
  if (!on && !reading_) Edit10->setText("-1");
}

void Tmain::CheckBox12Click() {
  const bool on = CheckBox12->checked();
  Edit21->setEnabled(on);
  Button9->setEnabled(on);
  NumbersChanged();
}

void Tmain::CheckBox13Click() {
  const bool on = CheckBox13->checked();
  Edit22->setEnabled(on);
  Button10->setEnabled(on);
  NumbersChanged();
}

void Tmain::CheckBox19Click() {
  const bool on = CheckBox19->checked() || CheckBox20->checked();
  Edit23->setVisible(on);
  Label29->setVisible(on);
  NumbersChanged();
}

void Tmain::CheckBox20Click() { CheckBox19Click(); }

// ---- Annealing schedule ----

void Tmain::showFinalTemperature() {
  const char sep = decimalSeparator();
  // Each box is parsed once, in this order, which decides the error a user sees first.
  const long double cooling = params::StrToFloat(Edit6->text(), sep);
  if (cooling < 0) return;
  const long double initial = params::StrToFloat(Edit4->text(), sep);
  if (initial <= 0) return;
  const long double decreases = params::StrToInt(Edit2->text());
  Label16->setCaption(params::FloatToStr(params::Multiply(initial, params::Power(cooling, decreases)), sep));
}

void Tmain::Edit6Change() {
  if (fillingSchedule_) {
    // Not all three boxes hold their new values yet: a label from old and new ones would be
    // no schedule at all, and an old box may hold anything. fillSchedule shows it afterwards.
  } else if (reading_) {
    // The values are the file's: a schedule too steep to show leaves the label, not the read.
    try {
      showFinalTemperature();
    } catch (const params::Error&) {
    }
  } else {
    showFinalTemperature();
  }
  NumbersChanged();
}

void Tmain::Edit7Change() {
  // A read keeps the cooling factor it puts in place; Edit7 is no parameter.
  if (reading_) return;
  if (Edit7->text().empty()) return;
  const char sep = decimalSeparator();
  const long double finalTemperature = params::StrToFloat(Edit7->text(), sep);
  if (finalTemperature <= 0) return;
  const long double ratio = params::Divide(finalTemperature, params::StrToFloat(Edit4->text(), sep));
  const long double exponent = params::Divide(1.0L, params::StrToFloat(Edit2->text(), sep));
  Edit6->setText(params::FloatToStr(params::Power(ratio, exponent), sep));
}

void Tmain::Edit2Change() {
  // Only the checked state of CheckBox2 counts, not whether it is enabled. A read keeps the
  // cooling factor it puts in place, so there the final temperature follows instead.
  if (CheckBox2->checked() && !reading_)
    Edit7Change();
  else
    Edit6Change();
}

void Tmain::CheckBox2Click() {
  const bool on = CheckBox2->checked();
  Edit7->setEnabled(on);
  Edit6->setEnabled(!on);
  if (on) Edit7->setText(Label16->caption());
}

void Tmain::CheckBox1Click() {
  const bool on = CheckBox1->checked();
  Edit4->setEnabled(!on);
  Edit6->setEnabled(!on);
  Edit7->setEnabled(!on);
  CheckBox2->setEnabled(!on);
  if (on) {
    Label16->setCaption("adaptive annealing");
    Edit4->setText("-1");
    return;
  }
  Label16->setCaption(kComputeFinal);
  if (reading_)
    Edit6Change();  // Edit4 already shows the initial temperature read; the label follows it
  else
    Edit4->setText("1");
  CheckBox2Click();
}

// ---- Filling the schedule during a read ----

void Tmain::fillSchedule() {
  const char sep = decimalSeparator();
  {
    ScopedFlag filling(fillingSchedule_);
    Edit4->setText(params::FloatToStr(Tinit, sep));
    Edit6->setText(params::FloatToStr(Tcool, sep));
    Edit2->setText(params::IntToStr(Titns));
  }
  Edit6Change();  // also when no text changed: the label shows the schedule read
}

void Tmain::fillAdaptive() {
  if (Tinit < 0) {
    CheckBox1->setChecked(true);
    CheckBox1Click();
  } else {
    CheckBox1->setChecked(false);
  }
}

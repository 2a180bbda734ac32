// Moving the scenario parameter set between its fields and the window's controls. The order of
// the steps matters: setting a control runs its rule at once.
#include "params/codes.h"
#include "params/numbers.h"
#include "params/text_fields.h"
#include "ui/pakmorp.h"

// A read shows the file: boxes that an earlier read checked are cleared when this file says so,
// and the rules keep the values the read puts in place (see the option rules' reading state).
// The traditional file holds fewer values; its fill leaves the controls of the others alone.
void Tmain::fillControls(FileStyle style) {
  ScopedFlag reading(reading_);
  const bool freeform = style == FileStyle::Freeform;
  const char sep = decimalSeparator();
  auto real = [sep](double v) { return params::FloatToStr(v, sep); };
  auto integer = [](std::int32_t v) { return params::IntToStr(v); };

  Edit3->setText(real(blm));
  Edit8->setText(real(prop));
  Edit10->setText(real(outbest));

  if (freeform) {
    CheckBox14->setChecked(outbest >= 0);
    Edit10->setEnabled(CheckBox14->checked());
  } else if (outbest < 0) {
    // Only cleared here, never checked: this style leaves the speed-up box to the freeform file.
    CheckBox14->setChecked(false);
  }

  Edit9->setText(integer(iseed));
  if (iseed < 0) {
    Edit9->setEnabled(false);
    CheckBox9->setChecked(false);
  } else {
    CheckBox9->setChecked(true);
  }

  Edit5->setText(integer(iterations));
  fillSchedule();
  Edit11->setText(integer(repeats));

  Edit13->setText(real(costthresh));
  Edit14->setText(real(tpf1));
  Edit1->setText(real(tpf2));

  const bool threshold = costthresh > 0;
  CheckBox3->setChecked(threshold);
  Edit13->setEnabled(threshold);
  Edit14->setEnabled(threshold);
  Edit1->setEnabled(threshold);

  ComboBox2->setItemIndex(verbose);

  SetControls();

  fillAdaptive();

  Edit17->setText(indir);
  Edit18->setText(outdir);
  Edit19->setText(real(misslevel));

  CheckBox4->setChecked(params::SaveBoxChecked(saverun));
  CheckBox5->setChecked(params::SaveBoxChecked(savebest));
  CheckBox6->setChecked(params::SaveBoxChecked(savesummary));
  CheckBox7->setChecked(params::SaveBoxChecked(savesen));
  CheckBox8->setChecked(params::SaveBoxChecked(savespecies));
  CheckBox11->setChecked(params::SaveBoxChecked(savesumsoln));
  if (freeform) {
    CheckBox18->setChecked(params::SaveBoxChecked(savelog));
    CheckBox19->setChecked(params::SaveBoxChecked(savesnapsteps));
    CheckBox20->setChecked(params::SaveBoxChecked(savesnapchanges));
    Edit23->setText(integer(savesnapfrequency));
  }

  // The traditional file holds no log flag, so only the freeform test looks at it.
  CheckBox10->setChecked(savesen == 2 || savespecies == 2 || savesummary == 2 || savesumsoln == 2 || savebest == 2 ||
                         saverun == 2 || (freeform && savelog == 2));

  Edit16->setText(savename);
  if (freeform) {
    Edit12->setText(specname);
    Edit15->setText(puname);
    Edit20->setText(puvsprname);

    Edit21->setText(blockdefname);
    Edit21->setEnabled(!blockdefname.empty());
    CheckBox12->setChecked(Edit21->enabled());

    Edit22->setText(boundaryname);
    Edit22->setEnabled(!boundaryname.empty());
    CheckBox13->setChecked(Edit22->enabled());

    ComboBox4->setItemIndex(itimptype);
    ComboBoxClumpType->setItemIndex(clumptype);
  }

  const bool snapshots = CheckBox19->checked() || CheckBox20->checked();
  Edit23->setVisible(snapshots);
  Label29->setVisible(snapshots);
}

void Tmain::DisplayStep() { fillControls(FileStyle::Freeform); }

void Tmain::SetControls() {
  const params::RunModeBoxes boxes = params::BoxesFromRunMode(runopts);
  cbxAnnealOn->setChecked(boxes.anneal);
  Label19->setVisible(cbxAnnealOn->checked());
  cbxHeuroOn->setChecked(boxes.heuristic);
  ComboBox1->setEnabled(cbxHeuroOn->checked());
  cbxItImpOn->setChecked(boxes.itimp);
  ComboBox4->setEnabled(cbxItImpOn->checked());
  ComboBox1->setItemIndex(heurotype);
}

// The controls to the fields, in the order of the collection step; a text that is not a number
// ends it there. The traditional file holds fewer values and leaves the other fields alone.
void Tmain::collectControls(FileStyle style) {
  const bool freeform = style == FileStyle::Freeform;
  blm = realOf(*Edit3);
  prop = realOf(*Edit8);
  misslevel = realOf(*Edit19);

  const bool arcView = CheckBox10->checked();
  saverun = params::SaveCode(CheckBox4->checked(), arcView);
  savebest = params::SaveCode(CheckBox5->checked(), arcView);
  savesummary = params::SaveCode(CheckBox6->checked(), arcView);
  savesen = params::SaveCode(CheckBox7->checked(), arcView);
  savespecies = params::SaveCode(CheckBox8->checked(), arcView);
  savesumsoln = params::SaveCode(CheckBox11->checked(), arcView);
  if (freeform) {
    savelog = params::SaveCode(CheckBox18->checked(), arcView);
    savesnapsteps = params::SaveCode(CheckBox19->checked(), arcView);
    savesnapchanges = params::SaveCode(CheckBox20->checked(), arcView);

    savesnapfrequency = intOf(*Edit23);
  }

  savename = params::CutText(Edit16->text(), params::kShortText);

  iterations = intOf(*Edit5);
  Tinit = realOf(*Edit4);
  Tcool = realOf(*Edit6);
  Titns = intOf(*Edit2);
  iseed = intOf(*Edit9);
  outbest = realOf(*Edit10);
  repeats = intOf(*Edit11);

  verbose = ComboBox2->itemIndex();
  runopts = params::RunModeFromBoxes(cbxAnnealOn->checked(), cbxHeuroOn->checked(), cbxItImpOn->checked());
  if (freeform) {
    itimptype = ComboBox4->itemIndex();
    clumptype = ComboBoxClumpType->itemIndex();
    if (itimptype < 0) itimptype = 0;
  }
  heurotype = ComboBox1->itemIndex();

  indir = params::OrDefault(params::CutText(Edit17->text(), params::kLongText), params::kEmptyDirectory);
  outdir = params::OrDefault(params::CutText(Edit18->text(), params::kLongText), params::kEmptyDirectory);

  if (freeform) {
    specname = params::OrDefault(params::CutText(Edit12->text(), params::kShortText), params::kDefaultSpecName);
    puname = params::OrDefault(params::CutText(Edit15->text(), params::kShortText), params::kDefaultPuName);
    puvsprname = params::OrDefault(params::CutText(Edit20->text(), params::kShortText), params::kDefaultPuvsprName);
    boundaryname = params::OrDefault(params::CutText(Edit22->text(), params::kShortText), params::kDefaultBoundaryName);
    blockdefname = params::OrDefault(params::CutText(Edit21->text(), params::kShortText), params::kDefaultBlockDefName);
  }

  // Written, but not stored in costthresh, tpf1 and tpf2.
  writtenCostthresh = realOf(*Edit13);
  writtenTpf1 = realOf(*Edit14);
  writtenTpf2 = realOf(*Edit1);
}

void Tmain::CollectionStep() { collectControls(FileStyle::Freeform); }

// The traditional parameter file: 26 values, one per line, in a fixed order, with no keywords.
#include <cmath>
#include <limits>
#include <string>

#include "params/atomic_file.h"
#include "params/codes.h"
#include "params/io_error.h"
#include "params/line_reader.h"
#include "params/numbers.h"
#include "params/text_fields.h"
#include "params/traditional_scan.h"
#include "ui/pakmorp.h"

namespace {

constexpr int kInvalidNumericInput = 106;

// Every value is followed by a skip to the start of the next line; text behind a number on its
// line is passed over.
std::int32_t IntLine(params::CharReader& in) {
  const std::int32_t v = params::ReadTraditionalInt(in);
  params::SkipLine(in);
  return v;
}

double RealLine(params::CharReader& in) {
  const long double v = params::ReadTraditionalReal(in);
  // A real field holds a double; a token beyond its range does not convert into it.
  if (std::fabs(v) > std::numeric_limits<double>::max()) throw params::IoError(kInvalidNumericInput);
  params::SkipLine(in);
  return static_cast<double>(v);
}

std::string TextLine(params::CharReader& in, std::size_t limit) {
  std::string v = params::ReadTraditionalText(in, limit);
  params::SkipLine(in);
  return v;
}

}  // namespace

void Tmain::LoadFile() {
  {
    params::CharReader in(filename);
    version = RealLine(in);
    blm = RealLine(in);
    prop = RealLine(in);
    iterations = IntLine(in);
    Tinit = RealLine(in);
    Tcool = RealLine(in);
    Titns = IntLine(in);
    iseed = IntLine(in);
    outbest = RealLine(in);
    repeats = IntLine(in);
    costthresh = RealLine(in);
    tpf1 = RealLine(in);
    tpf2 = RealLine(in);
    saverun = IntLine(in);
    savebest = IntLine(in);
    savesummary = IntLine(in);
    savesen = IntLine(in);
    savespecies = IntLine(in);
    savesumsoln = IntLine(in);
    savename = TextLine(in, params::kShortText);
    indir = TextLine(in, params::kLongText);
    outdir = TextLine(in, params::kLongText);
    runopts = IntLine(in);
    misslevel = RealLine(in);
    heurotype = IntLine(in);
    verbose = IntLine(in);
  }  // the file is closed before the controls are filled
  FillTraditional();
}

// The fill of the freeform display step, less what this file does not hold. Boxes that an
// earlier read checked are cleared when this file says so, and every box shows the value read.
void Tmain::FillTraditional() {
  ReadingScope scope(reading_);
  const char sep = decimalSeparator();
  auto real = [sep](double v) { return params::FloatToStr(v, sep); };
  auto integer = [](std::int32_t v) { return params::IntToStr(v); };

  Edit3->setText(real(blm));
  Edit8->setText(real(prop));
  Edit10->setText(real(outbest));
  // Only cleared here, never checked: this style leaves the speed-up box to the freeform file.
  if (outbest < 0) CheckBox14->setChecked(false);

  Edit9->setText(integer(iseed));
  if (iseed < 0) {
    Edit9->setEnabled(false);
    CheckBox9->setChecked(false);
  } else {
    CheckBox9->setChecked(true);
  }

  Edit5->setText(integer(iterations));
  FillSchedule();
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

  FillAdaptive();

  Edit17->setText(indir);
  Edit18->setText(outdir);
  Edit19->setText(real(misslevel));

  CheckBox4->setChecked(params::SaveBoxChecked(saverun));
  CheckBox5->setChecked(params::SaveBoxChecked(savebest));
  CheckBox6->setChecked(params::SaveBoxChecked(savesummary));
  CheckBox7->setChecked(params::SaveBoxChecked(savesen));
  CheckBox8->setChecked(params::SaveBoxChecked(savespecies));
  CheckBox11->setChecked(params::SaveBoxChecked(savesumsoln));

  CheckBox10->setChecked(savesen == 2 || savespecies == 2 || savesummary == 2 || savesumsoln == 2 ||
                         savebest == 2 || saverun == 2);

  Edit16->setText(savename);

  const bool snapshots = CheckBox19->checked() || CheckBox20->checked();
  Edit23->setVisible(snapshots);
  Label29->setVisible(snapshots);
}

bool Tmain::SaveFile() {
  if (!CheckChoice()) return false;

  blm = RealOf(*Edit3);
  prop = RealOf(*Edit8);
  misslevel = RealOf(*Edit19);

  const bool arcView = CheckBox10->checked();
  saverun = params::SaveCode(CheckBox4->checked(), arcView);
  savebest = params::SaveCode(CheckBox5->checked(), arcView);
  savesummary = params::SaveCode(CheckBox6->checked(), arcView);
  savesen = params::SaveCode(CheckBox7->checked(), arcView);
  savespecies = params::SaveCode(CheckBox8->checked(), arcView);
  savesumsoln = params::SaveCode(CheckBox11->checked(), arcView);

  savename = params::CutText(Edit16->text(), params::kShortText);

  iterations = IntOf(*Edit5);
  Tinit = RealOf(*Edit4);
  Tcool = RealOf(*Edit6);
  Titns = IntOf(*Edit2);
  iseed = IntOf(*Edit9);
  outbest = RealOf(*Edit10);
  repeats = IntOf(*Edit11);

  verbose = ComboBox2->itemIndex();
  runopts = params::RunModeFromBoxes(cbxAnnealOn->checked(), cbxHeuroOn->checked(), cbxItImpOn->checked());
  heurotype = ComboBox1->itemIndex();

  indir = params::OrDefault(params::CutText(Edit17->text(), params::kLongText), params::kEmptyDirectory);
  outdir = params::OrDefault(params::CutText(Edit18->text(), params::kLongText), params::kEmptyDirectory);

  // Written, but not stored in costthresh, tpf1 and tpf2.
  const double threshold = RealOf(*Edit13);
  const double penaltyA = RealOf(*Edit14);
  const double penaltyB = RealOf(*Edit1);

  std::string out;
  auto line = [&out](const std::string& text) {
    out += text;
    out += "\r\n";
  };
  auto real = [&line](double v) { line(params::WriteReal(v)); };
  auto integer = [&line](std::int32_t v) { line(params::IntToStr(v)); };

  line("3.1");
  real(blm);
  real(prop);
  integer(iterations);
  real(Tinit);
  real(Tcool);
  integer(Titns);
  integer(iseed);
  real(outbest);
  integer(repeats);
  real(threshold);
  real(penaltyA);
  real(penaltyB);
  integer(saverun);
  integer(savebest);
  integer(savesummary);
  integer(savesen);
  integer(savespecies);
  integer(savesumsoln);
  line(savename);
  line(indir);
  line(outdir);
  integer(runopts);
  real(misslevel);
  integer(heurotype);
  integer(verbose);

  params::AtomicFileWriter file(filename);
  file.Write(out);
  file.Commit();
  return true;
}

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

// The fill of the freeform display step, less what this file does not hold.
void Tmain::FillTraditional() { FillControls(FileStyle::Traditional); }

bool Tmain::SaveFile() {
  if (!CheckChoice()) return false;

  CollectControls(FileStyle::Traditional);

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
  real(writtenCostthresh_);
  real(writtenTpf1_);
  real(writtenTpf2_);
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

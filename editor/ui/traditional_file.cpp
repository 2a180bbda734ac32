// The traditional parameter file: 26 values, one per line, in a fixed order, with no keywords.
#include <string>

#include "params/atomic_file.h"
#include "params/codes.h"
#include "params/io_error.h"
#include "params/line_reader.h"
#include "params/numbers.h"
#include "params/text_fields.h"
#include "params/traditional_scan.h"
#include "ui/pakmorp.h"
#include "ui/parameter_table.h"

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
  if (!params::FitsDouble(v)) throw params::IoError(kInvalidNumericInput);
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
    for (const parameters::TraditionalLine& l : parameters::kTraditionalOrder) {
      struct Reader {
        Tmain& main;
        params::CharReader& in;
        std::size_t width;
        void operator()(std::int32_t Tmain::*m) const { main.*m = IntLine(in); }
        void operator()(double Tmain::*m) const { main.*m = RealLine(in); }
        void operator()(std::string Tmain::*m) const { main.*m = TextLine(in, width); }
      };
      std::visit(Reader{*this, in, l.parameter->width}, l.parameter->field);
    }
  }  // the file is closed before the controls are filled
  fillTraditional();
}

// The fill of the freeform display step, less what this file does not hold.
void Tmain::fillTraditional() { fillControls(FileStyle::Traditional); }

bool Tmain::SaveFile() {
  if (!CheckChoice()) return false;

  collectControls(FileStyle::Traditional);

  std::string out;
  for (const parameters::TraditionalLine& l : parameters::kTraditionalOrder) {
    out += l.writtenAs.empty() ? parameters::WrittenValue(*this, *l.parameter) : std::string(l.writtenAs);
    out += "\r\n";
  }

  params::AtomicFileWriter file(filename);
  file.write(out);
  file.commit();
  return true;
}

// The freeform parameter file: one keyword and its value per line, in any order, among free text.
#include <stdexcept>
#include <string>
#include <string_view>

#include "params/atomic_file.h"
#include "params/find_var.h"
#include "params/numbers.h"
#include "params/text_fields.h"
#include "ui/fWarning.h"
#include "ui/pakmorp.h"
#include "ui/parameter_table.h"

bool Tmain::compstr(std::string_view line, std::string_view keyword) const { return params::compstr(line, keyword); }

bool Tmain::FindVar(FindVarTarget destination, const std::string& file, const std::string& keyword, int typeCode,
                    bool required) {
  std::optional<std::string> value = params::FindKeywordValue(file, keyword);
  if (!value) {
    if (required) frmWarning_->AddLine(keyword);
    return false;
  }
  switch (typeCode) {
    case 1:
      if (auto* p = std::get_if<std::int32_t*>(&destination)) **p = params::StrToInt(*value);
      break;
    case 2:
    case 3:
      if (auto* p = std::get_if<double*>(&destination)) {
        // The writer always writes ".", so the reader takes it in any region.
        **p = params::ToDouble(params::StrToFloatFreeform(*value, decimalSeparator()));
      }
      break;
    case 4: tempstr = params::TrimControl(*value); break;
    default: break;
  }
  return true;
}

void Tmain::LoadFile2() {
  frmWarning_->ResetWarning();
  for (const parameters::Parameter& p : parameters::kParameters) {
    const bool text = parameters::IsText(p.field);
    // An optional name reads as empty when its keyword is missing.
    if (text && !p.required) tempstr.clear();
    const bool found = FindVar(parameters::DestinationOf(*this, p.field), filename, std::string(p.keyword),
                               parameters::TypeCodeOf(p.field), p.required);
    // A required text that is missing keeps its field, like a missing number.
    if (text && (found || !p.required))
      this->*std::get<std::string Tmain::*>(p.field) = params::CutText(tempstr, p.width);
  }
  // The writer puts the memo after the layout's last line; what follows that line comes back.
  Memo1->setText(
      params::FindNotes(filename, parameters::kFreeformLayout.back().parameter->keyword, parameters::IsKeywordLine));
  DisplayStep();
  if (frmWarning_->WarningActive) frmWarning_->show();
}

bool Tmain::SaveFile2() {
  if (!CheckChoice()) return false;
  CollectionStep();

  std::string out;
  auto line = [&out](std::string_view text) {
    out += text;
    out += "\r\n";
  };
  for (const parameters::FreeformLine& l : parameters::kFreeformLayout) {
    if (!l.parameter) {
      line(l.text);
    } else if (!l.onlyWhen || (this->*l.onlyWhen)->checked()) {
      line(std::string(l.parameter->keyword) + " " + parameters::WrittenValue(*this, *l.parameter));
    }
  }
  line(Memo1->text());

  params::AtomicFileWriter writer(filename);
  writer.write(out);
  writer.commit();
  return true;
}

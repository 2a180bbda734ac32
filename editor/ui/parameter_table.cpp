/*
 * Resolves the table's member pointers against one Tmain, giving the address a read fills or the
 * text a writer puts out, and tests lines against the table's keywords.
 */
#include "ui/parameter_table.h"

#include "params/numbers.h"
#include "params/text_fields.h"

namespace parameters {

bool IsKeywordLine(std::string_view line) {
  for (const Parameter& p : kParameters)
    if (params::compstr(line, p.keyword)) return true;
  return false;
}

FindVarTarget DestinationOf(Tmain& main, const Field& field) {
  return std::visit([&main](auto member) -> FindVarTarget { return &(main.*member); }, field);
}

std::string WrittenValue(const Tmain& main, const Parameter& p) {
  struct Writer {
    const Tmain& main;
    std::string operator()(std::int32_t Tmain::*m) const { return params::IntToStr(main.*m); }
    std::string operator()(double Tmain::*m) const { return params::WriteReal(main.*m); }
    std::string operator()(std::string Tmain::*m) const { return main.*m; }
  };
  // COSTTHRESH, for example, is read into costthresh but written from writtenCostthresh, because
  // WrittenField prefers writtenFrom.
  return std::visit(Writer{main}, WrittenField(p));
}

}  // namespace parameters

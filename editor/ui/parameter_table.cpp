#include "ui/parameter_table.h"

#include "params/numbers.h"

namespace parameters {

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
  return std::visit(Writer{main}, WrittenField(p));
}

}  // namespace parameters

#include "ctl/control_routes.h"

#include <algorithm>
#include <array>
#include <optional>

#include "ctl/failure.h"
#include "params/codes.h"
#include "params/error.h"
#include "params/numbers.h"
#include "ui/parameter_table.h"

namespace ctl {
namespace {

using parameters::Control;
using parameters::OffWhen;
using parameters::Reach;

// Window boxes without a keyword of their own: they decide how other values are written.
constexpr ControlRoute kWindowBoxes[] = {
    {"ARCVIEW", nullptr, parameters::Flag(&Tmain::CheckBox10)},
    // "Set Cooling From Final Temperature" and the final temperature's box.
    {"FINALTEMP", nullptr, parameters::Switched(&Tmain::Edit7, &Tmain::CheckBox2, OffWhen::Never)},
};

constexpr std::size_t kRouted = [] {
  std::size_t n = std::size(kWindowBoxes);
  for (const parameters::Parameter& p : parameters::kParameters) n += p.control.reach != Reach::None;
  return n;
}();

// Every parameter a control shows, in the order of the freeform reader's keywords, then the
// window boxes.
constexpr auto kRoutes = [] {
  std::array<ControlRoute, kRouted> routes{};
  std::size_t i = 0;
  for (const parameters::Parameter& p : parameters::kParameters)
    if (p.control.reach != Reach::None) routes[i++] = {p.keyword, &p, p.control};
  for (const ControlRoute& r : kWindowBoxes) routes[i++] = r;
  return routes;
}();

// Why a person could not act on a control while it is disabled or hidden, for those the
// window's rules switch off.
template <typename C>
struct Reason {
  C* Tmain::*control;
  std::string_view why;
};
constexpr Reason<forms::Edit> kBoxReasons[] = {
    {&Tmain::Edit6,
     "the Cooling Factor box is disabled while adaptive annealing is on (STARTTEMP negative) and while FINALTEMP "
     "sets the cooling factor"},
    {&Tmain::Edit23, "the Frequency box shows only while SAVESNAPSTEPS or SAVESNAPCHANGES is 1"},
};
constexpr Reason<forms::CheckBox> kCheckReasons[] = {
    {&Tmain::CheckBox2, "the final temperature cannot be set while adaptive annealing is on (STARTTEMP negative)"},
};
constexpr Reason<forms::ComboBox> kChoiceReasons[] = {
    {&Tmain::ComboBox4,
     "the improvement type can be chosen only while iterative improvement runs (RUNMODE 1, 2, 4 or 5)"},
    {&Tmain::ComboBox1, "the heuristic can be chosen only while the heuristic runs (RUNMODE 0, 2, 3 or 5)"},
};

template <typename C, std::size_t N>
std::string_view WhyDisabled(const Reason<C> (&reasons)[N], C* Tmain::*control, std::string_view otherwise) {
  for (const Reason<C>& r : reasons)
    if (r.control == control) return r.why;
  return otherwise;
}

bool HeldByTraditionalFile(const ControlRoute& route) {
  if (!route.parameter) return true;  // the window boxes shape values that file holds
  return std::any_of(parameters::kTraditionalOrder.begin(), parameters::kTraditionalOrder.end(),
                     [&route](const parameters::TraditionalLine& l) { return l.parameter == route.parameter; });
}

[[noreturn]] void Refuse(const ControlRoute& route, std::string_view why) {
  throw Failure{std::string(route.key) + " cannot be set: " + std::string(why)};
}

std::optional<long double> NumberOf(const std::string& value) {
  try {
    return params::StrToFloatFreeform(value, '.');
  } catch (const params::Error&) {
    return std::nullopt;  // typed all the same: the editor says what is wrong with it
  }
}

// Unlike NumberOf, text that is not an integer is refused here, because the callers need a code
// they can compare with a range before touching a control.
int CodeOf(const ControlRoute& route, const std::string& value) {
  try {
    return params::StrToInt(value);
  } catch (const params::Error& e) {
    Refuse(route, e.what());
  }
}

bool SwitchesOff(const ControlRoute& route, const std::string& value) {
  switch (route.control.offWhen) {
    case OffWhen::Never: return false;
    case OffWhen::Empty: return value.empty();
    case OffWhen::Negative: {
      auto n = NumberOf(value);
      return n && *n < 0;
    }
    case OffWhen::NotPositive: {
      auto n = NumberOf(value);
      return n && *n <= 0;
    }
  }
  return false;
}

void Click(const ControlRoute& route, forms::CheckBox* Tmain::*check, Tmain& w) {
  forms::CheckBox& box = *(w.*check);
  if (!box.canAct()) Refuse(route, WhyDisabled(kCheckReasons, check, "its check box is disabled"));
  box.userClick();
}

void SetChecked(const ControlRoute& route, forms::CheckBox* Tmain::*check, Tmain& w, bool on) {
  if ((w.*check)->checked() != on) Click(route, check, w);
}

void Type(const ControlRoute& route, Tmain& w, const std::string& value) {
  forms::Edit& box = *(w.*route.control.box);
  if (!box.canAct() || box.readOnly())
    Refuse(route, WhyDisabled(kBoxReasons, route.control.box, "its box is disabled"));
  // A box takes as many characters as its field holds; a longer text would be cut short.
  if (route.parameter && route.parameter->width != 0 && value.size() > route.parameter->width)
    Refuse(route, "its box takes " + std::to_string(route.parameter->width) + " characters, the value has " +
                      std::to_string(value.size()));
  // Written out, a line end would start a line of its own and a Ctrl-Z would end the file.
  if (value.find_first_of("\r\n\x1a") != std::string::npos)
    Refuse(route, "an edit box holds one line (no CR, LF or Ctrl-Z)");
  box.userSetText(value);
}

void ApplySwitchedBox(Tmain& w, const ControlRoute& route, const std::string& value) {
  const Control& c = route.control;
  const bool isOn = (w.*c.check)->checked() != c.checkedMeansOff;
  if (SwitchesOff(route, value)) {
    if (isOn)
      Click(route, c.check, w);
    else if (c.neutralWhenOff) {
      // Already off, its box may still show another "off" value: on and off again puts the
      // window's own, as a person would do it.
      Click(route, c.check, w);
      Click(route, c.check, w);
    }
    return;
  }
  if (!isOn) Click(route, c.check, w);
  Type(route, w, value);
}

void ApplyFlag(Tmain& w, const ControlRoute& route, const std::string& value) {
  const int code = CodeOf(route, value);
  if (code != 0 && code != 1) Refuse(route, "it takes 0 or 1 (ARCVIEW=1 writes the saved ones as 2)");
  SetChecked(route, route.control.check, w, code == 1);
}

void ApplyRunMode(Tmain& w, const ControlRoute& route, const std::string& value) {
  const int code = CodeOf(route, value);
  if (code < -1 || code > 6) Refuse(route, "it takes a code from -1 to 6");
  const params::RunModeBoxes boxes = params::BoxesFromRunMode(code);
  SetChecked(route, &Tmain::cbxAnnealOn, w, boxes.anneal);
  SetChecked(route, &Tmain::cbxHeuroOn, w, boxes.heuristic);
  SetChecked(route, &Tmain::cbxItImpOn, w, boxes.itimp);
}

void ApplyChoice(Tmain& w, const ControlRoute& route, const std::string& value) {
  forms::ComboBox& combo = *(w.*route.control.choice);
  const int code = CodeOf(route, value);
  const int items = static_cast<int>(combo.items().size());
  if (code < 0 || code >= items) Refuse(route, "it takes a code from 0 to " + std::to_string(items - 1));
  if (!combo.canAct()) Refuse(route, WhyDisabled(kChoiceReasons, route.control.choice, "its list is disabled"));
  combo.userSelect(code);
}

}  // namespace

// The span points at the table, which has static storage, so it stays valid for the whole run.
std::span<const ControlRoute> AllRoutes() { return kRoutes; }

const ControlRoute& RouteOf(std::string_view key, bool writeTraditional) {
  for (const ControlRoute& r : kRoutes) {
    if (r.key != key) continue;
    if (writeTraditional && !HeldByTraditionalFile(r))
      throw Failure{std::string(key) + " is not held by the traditional file"};
    return r;
  }
  // The one parameter no control shows is the version, which the writer writes as its own.
  for (const parameters::Parameter& p : parameters::kParameters)
    if (p.keyword == key)
      throw Failure{std::string(key) + " is shown by no control: the editor writes its own version"};
  throw Failure{std::string(key) + " is no parameter of the scenario file"};
}

void Apply(Tmain& window, const ControlRoute& route, const std::string& value) {
  switch (route.control.reach) {
    case Reach::None: return;
    case Reach::Box: return Type(route, window, value);
    case Reach::SwitchedBox: return ApplySwitchedBox(window, route, value);
    case Reach::Flag: return ApplyFlag(window, route, value);
    case Reach::RunMode: return ApplyRunMode(window, route, value);
    case Reach::Choice: return ApplyChoice(window, route, value);
  }
}

}  // namespace ctl

/*
 * Sets scenario values by working the editor window's controls as a user would, so that the
 * window's own reactions to clicks and typing take place. One constexpr table ties each key to its
 * controls; RouteOf looks a key up and Apply picks, by the route's reach, the helper that clicks,
 * types or selects. The helpers ask whether a control can act before they touch it, and a refusal
 * leaves as a Failure with the key and the reason. Since one value can enable or disable another's
 * control, the order in which a caller applies values matters.
 */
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

// The members are filled by position, so this list and the ones below depend on the order of
// ControlRoute's fields.
constexpr ControlRoute BoxRoute(std::string_view key, forms::Edit* Tmain::*box, std::string_view unreachable = {}) {
  return {key, Reach::Box, box, nullptr, nullptr, OffWhen::Never, false, false, unreachable};
}
// checkedMeansOff is false here: a checked box means the value is in use. STARTTEMP has the
// opposite sense and is therefore written out in the table.
constexpr ControlRoute Switched(std::string_view key, forms::Edit* Tmain::*box, forms::CheckBox* Tmain::*check,
                                OffWhen off, bool neutralWhenOff = false) {
  return {key, Reach::SwitchedBox, box, check, nullptr, off, false, neutralWhenOff};
}
constexpr ControlRoute FlagRoute(std::string_view key, forms::CheckBox* Tmain::*check) {
  return {key, Reach::Flag, nullptr, check};
}
constexpr ControlRoute ChoiceRoute(std::string_view key, forms::ComboBox* Tmain::*choice,
                                   std::string_view unreachable = {}) {
  return {key, Reach::Choice, nullptr, nullptr, choice, OffWhen::Never, false, false, unreachable};
}

// In the order of the freeform reader's keywords, then the two window boxes that have none.
constexpr auto kRoutes = std::to_array<ControlRoute>({
    BoxRoute("BLM", &Tmain::Edit3),
    BoxRoute("PROP", &Tmain::Edit8),
    BoxRoute("NUMITNS", &Tmain::Edit5),
    // A negative initial temperature is adaptive annealing: its box is checked instead.
    {"STARTTEMP", Reach::SwitchedBox, &Tmain::Edit4, &Tmain::CheckBox1, nullptr, OffWhen::Negative, true},
    BoxRoute("COOLFAC", &Tmain::Edit6,
             "the Cooling Factor box is disabled while adaptive annealing is on (STARTTEMP negative) and while "
             "FINALTEMP sets the cooling factor"),
    BoxRoute("NUMTEMP", &Tmain::Edit2),
    Switched("RANDSEED", &Tmain::Edit9, &Tmain::CheckBox9, OffWhen::Negative, true),
    Switched("BESTSCORE", &Tmain::Edit10, &Tmain::CheckBox14, OffWhen::Negative, true),
    BoxRoute("NUMREPS", &Tmain::Edit11),
    Switched("COSTTHRESH", &Tmain::Edit13, &Tmain::CheckBox3, OffWhen::NotPositive, true),
    Switched("THRESHPEN1", &Tmain::Edit14, &Tmain::CheckBox3, OffWhen::Never),
    Switched("THRESHPEN2", &Tmain::Edit1, &Tmain::CheckBox3, OffWhen::Never),
    FlagRoute("SAVERUN", &Tmain::CheckBox4),
    FlagRoute("SAVEBEST", &Tmain::CheckBox5),
    FlagRoute("SAVESUMMARY", &Tmain::CheckBox6),
    FlagRoute("SAVESCEN", &Tmain::CheckBox7),
    FlagRoute("SAVETARGMET", &Tmain::CheckBox8),
    FlagRoute("SAVESUMSOLN", &Tmain::CheckBox11),
    FlagRoute("SAVELOG", &Tmain::CheckBox18),
    FlagRoute("SAVESNAPSTEPS", &Tmain::CheckBox19),
    FlagRoute("SAVESNAPCHANGES", &Tmain::CheckBox20),
    BoxRoute("SAVESNAPFREQUENCY", &Tmain::Edit23,
             "the Frequency box shows only while SAVESNAPSTEPS or SAVESNAPCHANGES is 1"),
    BoxRoute("SCENNAME", &Tmain::Edit16),
    BoxRoute("INPUTDIR", &Tmain::Edit17),
    BoxRoute("OUTPUTDIR", &Tmain::Edit18),
    BoxRoute("SPECNAME", &Tmain::Edit12),
    BoxRoute("PUNAME", &Tmain::Edit15),
    BoxRoute("PUVSPRNAME", &Tmain::Edit20),
    Switched("BOUNDNAME", &Tmain::Edit22, &Tmain::CheckBox13, OffWhen::Empty),
    Switched("BLOCKDEFNAME", &Tmain::Edit21, &Tmain::CheckBox12, OffWhen::Empty),
    {"RUNMODE", Reach::RunMode},
    ChoiceRoute("ITIMPTYPE", &Tmain::ComboBox4,
                "the improvement type can be chosen only while iterative improvement runs (RUNMODE 1, 2, 4 or 5)"),
    BoxRoute("MISSLEVEL", &Tmain::Edit19),
    ChoiceRoute("HEURTYPE", &Tmain::ComboBox1,
                "the heuristic can be chosen only while the heuristic runs (RUNMODE 0, 2, 3 or 5)"),
    ChoiceRoute("CLUMPTYPE", &Tmain::ComboBoxClumpType),
    ChoiceRoute("VERBOSITY", &Tmain::ComboBox2),
    // Window boxes without a keyword of their own: they decide how other values are written.
    FlagRoute("ARCVIEW", &Tmain::CheckBox10),
    {"FINALTEMP", Reach::FinalTemp, &Tmain::Edit7, &Tmain::CheckBox2, nullptr, OffWhen::Never, false, false,
     "the final temperature cannot be set while adaptive annealing is on (STARTTEMP negative)"},
});

constexpr bool IsKeyword(std::string_view key) {
  for (const parameters::Parameter& p : parameters::kParameters)
    if (p.keyword == key) return true;
  return false;
}

// Every parameter but the version, which no control shows, has its route; every route is a
// parameter's or one of the two window boxes.
static_assert([] {
  for (const parameters::Parameter& p : parameters::kParameters) {
    const bool routed = std::any_of(kRoutes.begin(), kRoutes.end(), [&p](auto& r) { return r.key == p.keyword; });
    // Two cases fail in this one test: VERSION with a route, and another parameter without one.
    if (routed == (p.keyword == "VERSION")) return false;
  }
  for (const ControlRoute& r : kRoutes)
    if (!IsKeyword(r.key) && r.key != "ARCVIEW" && r.key != "FINALTEMP") return false;
  return true;
}());

bool HeldByTraditionalFile(std::string_view key) {
  if (!IsKeyword(key)) return true;  // the window boxes shape values that file holds
  return std::any_of(parameters::kTraditionalOrder.begin(), parameters::kTraditionalOrder.end(),
                     [key](const parameters::TraditionalLine& l) { return l.parameter->keyword == key; });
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

// -1 switches a Negative route off and 0 does not; 0 switches a NotPositive route off and 0.5 does
// not. For both, text that is no number does not switch off and goes on to be typed.
bool SwitchesOff(const ControlRoute& route, const std::string& value) {
  switch (route.offWhen) {
    // Such a value turns its option on: THRESHPEN1 after COSTTHRESH=0 checks the shared CheckBox3
    // again.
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

void Click(const ControlRoute& route, forms::CheckBox& box) {
  if (!box.canAct()) Refuse(route, "its check box is disabled");
  box.userClick();
}

// A click toggles the box, so it is given only when the state differs; asking for the state it
// already has does nothing, even on a disabled box.
void SetChecked(const ControlRoute& route, forms::CheckBox& box, bool on) {
  if (box.checked() != on) Click(route, box);
}

void Type(const ControlRoute& route, forms::Edit& box, const std::string& value) {
  if (!box.canAct() || box.readOnly())
    Refuse(route, route.unreachable.empty() ? "its box is disabled" : route.unreachable);
  // Written out, a line end would start a line of its own and a Ctrl-Z would end the file.
  if (value.find_first_of("\r\n\x1a") != std::string::npos)
    Refuse(route, "an edit box holds one line (no CR, LF or Ctrl-Z)");
  box.userSetText(value);
}

void ApplySwitchedBox(Tmain& w, const ControlRoute& route, const std::string& value) {
  forms::CheckBox& option = *(w.*route.check);
  // For STARTTEMP checked means off: a checked CheckBox1 gives true != true, so isOn is false. For
  // RANDSEED a checked CheckBox9 gives true != false, so isOn is true.
  const bool isOn = option.checked() != route.checkedMeansOff;
  // An "off" value is not typed; it just works the check box, so STARTTEMP=-1 and STARTTEMP=-5
  // have the same effect.
  if (SwitchesOff(route, value)) {
    if (isOn)
      Click(route, option);
    else if (route.neutralWhenOff) {
      // Already off, its box may still show another "off" value: on and off again puts the
      // window's own, as a person would do it.
      Click(route, option);
      Click(route, option);
    }
    return;
  }
  // The option goes on before the text goes in, because Type refuses a box that cannot act.
  if (!isOn) Click(route, option);
  Type(route, *(w.*route.box), value);
}

void ApplyFlag(Tmain& w, const ControlRoute& route, const std::string& value) {
  const int code = CodeOf(route, value);
  if (code != 0 && code != 1) Refuse(route, "it takes 0 or 1 (ARCVIEW=1 writes the saved ones as 2)");
  SetChecked(route, *(w.*route.check), code == 1);
}

void ApplyRunMode(Tmain& w, const ControlRoute& route, const std::string& value) {
  const int code = CodeOf(route, value);
  if (code < -1 || code > 6) Refuse(route, "it takes a code from -1 to 6");
  // By the texts in the table, code 2 runs both the heuristic and iterative improvement, so
  // RUNMODE has to be applied before HEURTYPE or ITIMPTYPE when it is to make them available.
  const params::RunModeBoxes boxes = params::BoxesFromRunMode(code);
  SetChecked(route, *w.cbxAnnealOn, boxes.anneal);
  SetChecked(route, *w.cbxHeuroOn, boxes.heuristic);
  SetChecked(route, *w.cbxItImpOn, boxes.itimp);
}

void ApplyChoice(Tmain& w, const ControlRoute& route, const std::string& value) {
  forms::ComboBox& combo = *(w.*route.choice);
  const int code = CodeOf(route, value);
  const int items = static_cast<int>(combo.items().size());
  // The code is the item's index: with four items, 0 to 3 are accepted and 4 is refused.
  if (code < 0 || code >= items) Refuse(route, "it takes a code from 0 to " + std::to_string(items - 1));
  if (!combo.canAct()) Refuse(route, route.unreachable);
  combo.userSelect(code);
}

void ApplyFinalTemp(Tmain& w, const ControlRoute& route, const std::string& value) {
  forms::CheckBox& fromFinal = *(w.*route.check);
  // Asked here first so that the refusal carries the route's own explanation; Click would just say
  // that the check box is disabled.
  if (!fromFinal.canAct()) Refuse(route, route.unreachable);
  SetChecked(route, fromFinal, true);
  Type(route, *(w.*route.box), value);
}

}  // namespace

// The span points at the table, which has static storage, so it stays valid for the whole run.
std::span<const ControlRoute> AllRoutes() { return kRoutes; }

const ControlRoute& RouteOf(std::string_view key, bool writeTraditional) {
  for (const ControlRoute& r : kRoutes) {
    if (r.key != key) continue;
    // A value the chosen file format does not hold is refused at lookup, before a control has been
    // changed for it.
    if (writeTraditional && !HeldByTraditionalFile(key))
      throw Failure{std::string(key) + " is not held by the traditional file"};
    return r;
  }
  // The static_assert keeps VERSION out of the table, so this key gets past the loop and has a
  // message of its own.
  if (key == "VERSION") throw Failure{"VERSION is shown by no control: the editor writes its own version"};
  throw Failure{std::string(key) + " is no parameter of the scenario file"};
}

// Expects a route from the table: the helpers dereference the member pointers that its reach calls
// for without testing them for null.
void Apply(Tmain& window, const ControlRoute& route, const std::string& value) {
  switch (route.reach) {
    case Reach::Box: return Type(route, *(window.*route.box), value);
    case Reach::SwitchedBox: return ApplySwitchedBox(window, route, value);
    case Reach::Flag: return ApplyFlag(window, route, value);
    case Reach::RunMode: return ApplyRunMode(window, route, value);
    case Reach::Choice: return ApplyChoice(window, route, value);
    case Reach::FinalTemp: return ApplyFinalTemp(window, route, value);
  }
}

}  // namespace ctl

#pragma once
// What the program knows of each parameter, written once: keyword, field, kind, width, required
// flag and the window control that shows it. The freeform reader and writer and the traditional reader and writer all take
// them from here; the orders in which they meet the parameters stand beside the table as data.
// Every keyword named in an order is looked up while compiling, so a misspelt one does not build.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "params/text_fields.h"
#include "ui/pakmorp.h"

namespace parameters {

// A field of the parameter set; its type is the value's kind: integer, real or text.
using Field = std::variant<std::int32_t Tmain::*, double Tmain::*, std::string Tmain::*>;

constexpr bool IsText(const Field& field) { return std::holds_alternative<std::string Tmain::*>(field); }

// FindVar's type code of a kind: 1 integer, 3 real, 4 text.
constexpr int TypeCodeOf(const Field& field) {
  struct Code {
    constexpr int operator()(std::int32_t Tmain::*) const { return 1; }
    constexpr int operator()(double Tmain::*) const { return 3; }
    constexpr int operator()(std::string Tmain::*) const { return 4; }
  };
  return std::visit(Code{}, field);
}

// How a person gives a parameter its value in the main window.
enum class Reach {
  None,         // no control shows it
  Box,          // an edit box
  SwitchedBox,  // an edit box that a check box switches on or off
  Flag,         // a check box: 0 or 1
  RunMode,      // the three run-option check boxes
  Choice,       // a combo box: the item's code
};

// When a value switches a box's option off (the check box is then cleared).
enum class OffWhen { Never, Negative, NotPositive, Empty };

struct Control {
  Reach reach = Reach::None;
  forms::Edit* Tmain::*box = nullptr;
  forms::CheckBox* Tmain::*check = nullptr;  // the flag, or the box's switch
  forms::ComboBox* Tmain::*choice = nullptr;
  OffWhen offWhen = OffWhen::Never;
  bool checkedMeansOff = false;  // the switch is on while unchecked (adaptive annealing)
  bool neutralWhenOff = false;   // switching off puts the window's neutral value into the box
};

constexpr Control Box(forms::Edit* Tmain::*box) { return {Reach::Box, box}; }
constexpr Control Switched(forms::Edit* Tmain::*box, forms::CheckBox* Tmain::*check, OffWhen off,
                           bool neutralWhenOff = false) {
  return {Reach::SwitchedBox, box, check, nullptr, off, false, neutralWhenOff};
}
constexpr Control Flag(forms::CheckBox* Tmain::*check) { return {Reach::Flag, nullptr, check}; }
constexpr Control Choice(forms::ComboBox* Tmain::*choice) { return {Reach::Choice, nullptr, nullptr, choice}; }
constexpr Control OnWhileUnchecked(Control c) {
  c.checkedMeansOff = true;
  return c;
}
inline constexpr Control kRunModeBoxes{Reach::RunMode};
inline constexpr Control kNoControl{};

struct Parameter {
  std::string_view keyword;  // as it begins a line of the freeform file
  Field field;               // what a read fills
  bool required;             // a freeform file without it is listed in the warning window
  Control control;           // where the window shows it
  std::size_t width = 0;     // a text's stored length; 0 for numbers
  // Where the writers take the value from, when not from field.
  std::optional<Field> writtenFrom = std::nullopt;
};

constexpr Field WrittenField(const Parameter& p) { return p.writtenFrom.value_or(p.field); }

inline constexpr bool kRequired = true;
inline constexpr bool kOptional = false;

// The freeform reader looks for the keywords in this order.
inline constexpr std::array<Parameter, 37> kParameters{{
    {"VERSION", &Tmain::version, kOptional, kNoControl},
    {"BLM", &Tmain::blm, kRequired, Box(&Tmain::Edit3)},
    {"PROP", &Tmain::prop, kRequired, Box(&Tmain::Edit8)},
    {"NUMITNS", &Tmain::iterations, kRequired, Box(&Tmain::Edit5)},
    // A negative initial temperature is adaptive annealing: its box is checked instead.
    {"STARTTEMP", &Tmain::Tinit, kRequired,
     OnWhileUnchecked(Switched(&Tmain::Edit4, &Tmain::CheckBox1, OffWhen::Negative))},
    {"COOLFAC", &Tmain::Tcool, kRequired, Box(&Tmain::Edit6)},
    {"NUMTEMP", &Tmain::Titns, kRequired, Box(&Tmain::Edit2)},
    {"RANDSEED", &Tmain::iseed, kOptional, Switched(&Tmain::Edit9, &Tmain::CheckBox9, OffWhen::Negative, true)},
    {"BESTSCORE", &Tmain::outbest, kOptional, Switched(&Tmain::Edit10, &Tmain::CheckBox14, OffWhen::Negative, true)},
    {"NUMREPS", &Tmain::repeats, kRequired, Box(&Tmain::Edit11)},
    // The cost-threshold values are written from their boxes; the fields keep what was read.
    {"COSTTHRESH", &Tmain::costthresh, kRequired,
     Switched(&Tmain::Edit13, &Tmain::CheckBox3, OffWhen::NotPositive, true), 0, &Tmain::writtenCostthresh},
    {"THRESHPEN1", &Tmain::tpf1, kOptional, Switched(&Tmain::Edit14, &Tmain::CheckBox3, OffWhen::Never), 0,
     &Tmain::writtenTpf1},
    {"THRESHPEN2", &Tmain::tpf2, kOptional, Switched(&Tmain::Edit1, &Tmain::CheckBox3, OffWhen::Never), 0,
     &Tmain::writtenTpf2},
    {"SAVERUN", &Tmain::saverun, kRequired, Flag(&Tmain::CheckBox4)},
    {"SAVEBEST", &Tmain::savebest, kRequired, Flag(&Tmain::CheckBox5)},
    {"SAVESUMMARY", &Tmain::savesummary, kRequired, Flag(&Tmain::CheckBox6)},
    {"SAVESCEN", &Tmain::savesen, kRequired, Flag(&Tmain::CheckBox7)},
    {"SAVETARGMET", &Tmain::savespecies, kRequired, Flag(&Tmain::CheckBox8)},
    {"SAVESUMSOLN", &Tmain::savesumsoln, kRequired, Flag(&Tmain::CheckBox11)},
    {"SAVELOG", &Tmain::savelog, kRequired, Flag(&Tmain::CheckBox18)},
    {"SAVESNAPSTEPS", &Tmain::savesnapsteps, kRequired, Flag(&Tmain::CheckBox19)},
    {"SAVESNAPCHANGES", &Tmain::savesnapchanges, kRequired, Flag(&Tmain::CheckBox20)},
    {"SAVESNAPFREQUENCY", &Tmain::savesnapfrequency, kRequired, Box(&Tmain::Edit23)},
    {"SCENNAME", &Tmain::savename, kRequired, Box(&Tmain::Edit16), params::kShortText},
    {"INPUTDIR", &Tmain::indir, kRequired, Box(&Tmain::Edit17), params::kLongText},
    {"OUTPUTDIR", &Tmain::outdir, kRequired, Box(&Tmain::Edit18), params::kLongText},
    {"SPECNAME", &Tmain::specname, kRequired, Box(&Tmain::Edit12), params::kShortText},
    {"PUNAME", &Tmain::puname, kRequired, Box(&Tmain::Edit15), params::kShortText},
    {"PUVSPRNAME", &Tmain::puvsprname, kRequired, Box(&Tmain::Edit20), params::kShortText},
    {"BOUNDNAME", &Tmain::boundaryname, kOptional, Switched(&Tmain::Edit22, &Tmain::CheckBox13, OffWhen::Empty),
     params::kShortText},
    {"BLOCKDEFNAME", &Tmain::blockdefname, kOptional, Switched(&Tmain::Edit21, &Tmain::CheckBox12, OffWhen::Empty),
     params::kShortText},
    {"RUNMODE", &Tmain::runopts, kRequired, kRunModeBoxes},
    {"ITIMPTYPE", &Tmain::itimptype, kOptional, Choice(&Tmain::ComboBox4)},
    {"MISSLEVEL", &Tmain::misslevel, kRequired, Box(&Tmain::Edit19)},
    {"HEURTYPE", &Tmain::heurotype, kRequired, Choice(&Tmain::ComboBox1)},
    {"CLUMPTYPE", &Tmain::clumptype, kRequired, Choice(&Tmain::ComboBoxClumpType)},
    {"VERBOSITY", &Tmain::verbose, kRequired, Choice(&Tmain::ComboBox2)},
}};

// Texts, and only texts, have a width.
static_assert([] {
  for (const Parameter& p : kParameters)
    if (IsText(p.field) != (p.width != 0)) return false;
  return true;
}());

// The parameter of a keyword; an unknown keyword fails the build where it is used in a constant.
constexpr const Parameter* ParameterOf(std::string_view keyword) {
  for (const Parameter& p : kParameters)
    if (p.keyword == keyword) return &p;
  throw "no parameter has this keyword";
}

// ---- The traditional file: 26 values, one per line, read and written in this order ----
struct TraditionalLine {
  const Parameter* parameter;
  std::string_view writtenAs;  // a fixed text the writer puts in place of the value, if any
};
constexpr TraditionalLine Traditional(std::string_view keyword, std::string_view writtenAs = {}) {
  return {ParameterOf(keyword), writtenAs};
}

// One line here for each line of the file.
// clang-format off
inline constexpr std::array<TraditionalLine, 26> kTraditionalOrder{{
    Traditional("VERSION", "3.1"),
    Traditional("BLM"),
    Traditional("PROP"),
    Traditional("NUMITNS"),
    Traditional("STARTTEMP"),
    Traditional("COOLFAC"),
    Traditional("NUMTEMP"),
    Traditional("RANDSEED"),
    Traditional("BESTSCORE"),
    Traditional("NUMREPS"),
    Traditional("COSTTHRESH"),
    Traditional("THRESHPEN1"),
    Traditional("THRESHPEN2"),
    Traditional("SAVERUN"),
    Traditional("SAVEBEST"),
    Traditional("SAVESUMMARY"),
    Traditional("SAVESCEN"),
    Traditional("SAVETARGMET"),
    Traditional("SAVESUMSOLN"),
    Traditional("SCENNAME"),
    Traditional("INPUTDIR"),
    Traditional("OUTPUTDIR"),
    Traditional("RUNMODE"),
    Traditional("MISSLEVEL"),
    Traditional("HEURTYPE"),
    Traditional("VERBOSITY"),
}};
// clang-format on

// ---- The freeform file as written, line by line; the memo's text follows the last ----
struct FreeformLine {
  std::string_view text;                        // a fixed line, when parameter is null
  const Parameter* parameter = nullptr;         // else the keyword, a blank and the value
  forms::CheckBox* Tmain::*onlyWhen = nullptr;  // the line is written only when this box is checked
};
constexpr FreeformLine Line(std::string_view text) { return {text}; }
constexpr FreeformLine Value(std::string_view keyword, forms::CheckBox* Tmain::*onlyWhen = nullptr) {
  return {{}, ParameterOf(keyword), onlyWhen};
}

inline constexpr auto kFreeformLayout = std::to_array<FreeformLine>({
    Line("Input file for Annealing program."),
    Line(""),
    Line("This file generated by Pakmor.exe."),
    Line("written by the Pakmor team for the users of Tarsel."),
    Line("contact: pakmor-users@example.org"),
    Line("support: pakmor-help@example.org"),
    Line(""),
    Line("General Parameters"),
    Line("VERSION 0.1"),  // whatever version holds
    Value("BLM"),
    Value("PROP"),
    Value("RANDSEED"),
    Value("BESTSCORE"),
    Value("NUMREPS"),
    Line(""),
    Line("Annealing Parameters"),
    Value("NUMITNS"),
    Value("STARTTEMP"),
    Value("COOLFAC"),
    Value("NUMTEMP"),
    Line(""),
    Line("Cost Threshold"),
    Value("COSTTHRESH"),
    Value("THRESHPEN1"),
    Value("THRESHPEN2"),
    Line(""),
    Line("Input Files"),
    Value("INPUTDIR"),
    Value("SPECNAME"),
    Value("PUNAME"),
    Value("PUVSPRNAME"),
    Value("BOUNDNAME", &Tmain::CheckBox13),
    Value("BLOCKDEFNAME", &Tmain::CheckBox12),
    Line(""),
    Line("Save Files"),
    Value("SCENNAME"),
    Value("SAVERUN"),
    Value("SAVEBEST"),
    Value("SAVESUMMARY"),
    Value("SAVESCEN"),
    Value("SAVETARGMET"),
    Value("SAVESUMSOLN"),
    Value("SAVELOG"),
    Value("SAVESNAPSTEPS"),
    Value("SAVESNAPCHANGES"),
    Value("SAVESNAPFREQUENCY"),
    Value("OUTPUTDIR"),
    Line(""),
    Line("Program control."),
    Value("RUNMODE"),
    Value("MISSLEVEL"),
    Value("ITIMPTYPE"),
    Value("HEURTYPE"),
    Value("CLUMPTYPE"),
    Value("VERBOSITY"),
});

// A line the freeform reader would take for a parameter's line.
bool IsKeywordLine(std::string_view line);

// The destination FindVar fills for a field of main.
FindVarTarget DestinationOf(Tmain& main, const Field& field);

// A parameter's value as both file styles write it: an integer in plain decimal, a real in its
// 23 characters, a text as it stands; taken from the parameter's written field.
std::string WrittenValue(const Tmain& main, const Parameter& p);

}  // namespace parameters

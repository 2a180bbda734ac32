/*
 * Describes the parameter lines of a freeform file as one constant table, tying each keyword to
 * the field it fills, the kind of its value, whether it is required and how long a text may be.
 * The order of the rows is part of the data, so moving a row changes the order of the search.
 * FindVarTypeCode turns a row's kind into the number FindVar takes.
 */
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

namespace params {

// The enumerators' own values are 0, 1 and 2, not FindVar's codes, so a kind has to pass through
// FindVarTypeCode rather than a cast.
enum class ValueKind { Integer, Real, Text };

struct Keyword {
  std::string_view keyword;  // as it begins a line of the freeform file
  // Often not the keyword in lower case: NUMITNS fills "iterations" and SAVESCEN fills "savesen",
  // so neither name can be derived from the other.
  std::string_view field;    // the parameter-set field it fills
  ValueKind kind;
  bool required;
  std::size_t textLimit;  // 30 or 200 for texts, 0 for numbers
};

// The freeform keywords in the order the reader looks for them.
inline constexpr std::array<Keyword, 37> kKeywords{{
    {"VERSION", "version", ValueKind::Real, false, 0},
    {"BLM", "blm", ValueKind::Real, true, 0},
    {"PROP", "prop", ValueKind::Real, true, 0},
    {"NUMITNS", "iterations", ValueKind::Integer, true, 0},
    {"STARTTEMP", "Tinit", ValueKind::Real, true, 0},
    {"COOLFAC", "Tcool", ValueKind::Real, true, 0},
    {"NUMTEMP", "Titns", ValueKind::Integer, true, 0},
    {"RANDSEED", "iseed", ValueKind::Integer, false, 0},
    {"BESTSCORE", "outbest", ValueKind::Real, false, 0},
    {"NUMREPS", "repeats", ValueKind::Integer, true, 0},
    {"COSTTHRESH", "costthresh", ValueKind::Real, true, 0},
    {"THRESHPEN1", "tpf1", ValueKind::Real, false, 0},
    {"THRESHPEN2", "tpf2", ValueKind::Real, false, 0},
    {"SAVERUN", "saverun", ValueKind::Integer, true, 0},
    {"SAVEBEST", "savebest", ValueKind::Integer, true, 0},
    {"SAVESUMMARY", "savesummary", ValueKind::Integer, true, 0},
    {"SAVESCEN", "savesen", ValueKind::Integer, true, 0},
    {"SAVETARGMET", "savespecies", ValueKind::Integer, true, 0},
    {"SAVESUMSOLN", "savesumsoln", ValueKind::Integer, true, 0},
    {"SAVELOG", "savelog", ValueKind::Integer, true, 0},
    {"SAVESNAPSTEPS", "savesnapsteps", ValueKind::Integer, true, 0},
    {"SAVESNAPCHANGES", "savesnapchanges", ValueKind::Integer, true, 0},
    {"SAVESNAPFREQUENCY", "savesnapfrequency", ValueKind::Integer, true, 0},
    {"SCENNAME", "savename", ValueKind::Text, true, 30},
    {"INPUTDIR", "indir", ValueKind::Text, true, 200},
    {"OUTPUTDIR", "outdir", ValueKind::Text, true, 200},
    {"SPECNAME", "specname", ValueKind::Text, true, 30},
    {"PUNAME", "puname", ValueKind::Text, true, 30},
    {"PUVSPRNAME", "puvsprname", ValueKind::Text, true, 30},
    {"BOUNDNAME", "boundaryname", ValueKind::Text, false, 30},
    {"BLOCKDEFNAME", "blockdefname", ValueKind::Text, false, 30},
    {"RUNMODE", "runopts", ValueKind::Integer, true, 0},
    {"ITIMPTYPE", "itimptype", ValueKind::Integer, false, 0},
    {"MISSLEVEL", "misslevel", ValueKind::Real, true, 0},
    {"HEURTYPE", "heurotype", ValueKind::Integer, true, 0},
    {"CLUMPTYPE", "clumptype", ValueKind::Integer, true, 0},
    {"VERBOSITY", "verbose", ValueKind::Integer, true, 0},
}};

// The type codes FindVar takes: 1 integer, 3 real, 4 text.
constexpr int FindVarTypeCode(ValueKind kind) {
  // Text is what remains after the two tests, so a kind added to ValueKind would also give 4 until
  // it has a branch here.
  return kind == ValueKind::Integer ? 1 : kind == ValueKind::Real ? 3 : 4;
}

}  // namespace params

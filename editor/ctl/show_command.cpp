// pakmorctl show: every parameter of a scenario file as the editor would write it.
#include <iostream>

#include "ctl/arguments.h"
#include "ctl/commands.h"
#include "ctl/editing.h"
#include "ctl/failure.h"
#include "ctl/console_files.h"
#include "ctl/scenario.h"
#include "params/json_string.h"

namespace ctl {
namespace {

constexpr std::string_view kUsage =
    "usage: pakmorctl show FILE [--traditional] [--json]\n"
    "\n"
    "Reads FILE (\"-\": standard input) as the editor reads input.dat at start (the freeform style,\n"
    "or the traditional style with --traditional) and prints every parameter as the editor would\n"
    "write it: one \"KEYWORD value\" line each, in the order of the freeform file, reals in their\n"
    "23-character form. With --json, one JSON object instead: numbers as numbers, texts as strings.\n"
    "The editor's messages (a value that is not a number, the keywords missing from the file) go\n"
    "to standard error. A freeform read that finds no keyword in a file of the traditional style\n"
    "stops and says so. Exit status 0, or 1 when the file cannot be read.\n";

// The value is printed exactly as the freeform writer gave it, so an empty text leaves the keyword
// followed by a single space.
void PrintLines(const std::vector<WrittenParameter>& written) {
  for (const WrittenParameter& w : written) std::cout << w.parameter->keyword << ' ' << w.value << '\n';
}

// The object is put together by hand in the writer's order. A comma follows each member but the
// last: with three members, indexes 0 and 1 get one and index 2 gets a bare line end.
void PrintJson(const std::vector<WrittenParameter>& written) {
  std::cout << "{\n";
  for (std::size_t i = 0; i < written.size(); ++i) {
    const WrittenParameter& w = written[i];
    // Both forms start from the same written text; the kind of field decides whether it becomes a
    // JSON string or a JSON number.
    std::cout << "  " << params::JsonString(w.parameter->keyword) << ": "
              << (parameters::IsText(w.parameter->field) ? params::JsonString(w.value) : params::JsonNumber(w.value))
              << (i + 1 < written.size() ? ",\n" : "\n");
  }
  std::cout << "}\n";
}

// Standard output stays empty until the read and the collection have both succeeded, because a
// failure in either throws before the first print.
int Show(std::span<const std::string> arguments) {
  const Arguments args = ParseArguments(arguments, {"--traditional", "--json"}, {}, kUsage);
  if (args.operands.size() != 1) throw UsageFailure{"show takes one FILE", std::string(kUsage)};
  Scenario scenario(TellOnStandardError);
  // Separates what is opened from what is named: path() goes to the read, shown() into the
  // messages.
  const InputFile input(args.operands[0]);
  ReadOrFail(scenario, input.path(), args.has("--traditional") ? FileStyle::Traditional : FileStyle::Freeform,
             input.shown());
  // Written runs the editor's collection step, which can refuse. An empty list is its sign of
  // failure, and the Failure carries no text because the message has already been shown.
  const std::vector<WrittenParameter> written = scenario.Written();
  if (written.empty()) throw Failure{};
  if (args.has("--json"))
    PrintJson(written);
  else
    PrintLines(written);
  return 0;
}

}  // namespace

const Command kShowCommand{"show", "print every parameter of a scenario file", kUsage, Show};

}  // namespace ctl

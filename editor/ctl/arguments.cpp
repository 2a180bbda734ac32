/*
 * Sorts a command line, in one pass from left to right, into operands, flags and options with
 * values, and splits KEY=VALUE arguments apart. A wrong option ends the pass with an exception, so
 * no half-filled result reaches the caller.
 */
#include "ctl/arguments.h"

#include <algorithm>

#include "ctl/failure.h"

namespace ctl {

std::string Arguments::value(const std::string& option) const {
  auto it = values.find(option);
  return it == values.end() ? std::string() : it->second;
}

Arguments ParseArguments(std::span<const std::string> arguments, std::initializer_list<std::string_view> flags,
                         std::initializer_list<std::string_view> valueOptions, std::string_view usage) {
  auto among = [](std::initializer_list<std::string_view> names, const std::string& a) {
    return std::find(names.begin(), names.end(), a) != names.end();
  };
  auto wrong = [usage](std::string message) { return UsageFailure{std::move(message), std::string(usage)}; };
  Arguments out;
  bool optionsEnded = false;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string& a = arguments[i];
    // An empty argument and a lone "-" are too short to be options and become operands.
    if (optionsEnded || a.size() < 2 || a[0] != '-') {
      out.operands.push_back(a);
    } else if (a == "--") {
      optionsEnded = true;
    } else if (a == "--help" || a == "-h") {
      throw HelpRequest{std::string(usage)};
    } else if (among(flags, a)) {
      out.flags.insert(a);
    } else if (among(valueOptions, a)) {
      if (i + 1 == arguments.size()) throw wrong(a + " needs a value");
      // The next argument is taken whatever it looks like, so "--help" here is stored as a value.
      if (!out.values.emplace(a, arguments[++i]).second) throw wrong(a + " is given twice");
    } else {
      throw wrong("unknown option " + a);
    }
  }
  return out;
}

std::optional<Assignment> AssignmentOf(const std::string& argument) {
  const auto eq = argument.find('=');
  // "A=B=C" gives key A and value B=C; "=B" has no key and gives nothing.
  if (eq == std::string::npos || eq == 0) return std::nullopt;
  return Assignment{argument.substr(0, eq), argument.substr(eq + 1)};
}

}  // namespace ctl

#pragma once
// Reading a command's arguments: options (flags, and options that take a value) anywhere, the
// rest in order; "--" ends the options. A wrong command line is a UsageFailure that carries the
// command's usage text; --help anywhere asks for that text.
#include <map>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace ctl {

struct HelpRequest {
  std::string usage;
};

struct Arguments {
  std::vector<std::string> operands;
  std::set<std::string> flags;
  std::map<std::string, std::string> values;

  bool has(const std::string& flag) const { return flags.count(flag) != 0; }
  std::string value(const std::string& option) const;  // empty when not given
};

Arguments ParseArguments(std::span<const std::string> arguments, std::initializer_list<std::string_view> flags,
                         std::initializer_list<std::string_view> valueOptions, std::string_view usage);

// KEY=VALUE, split at the first "="; the key is taken as given (keywords are upper case).
struct Assignment {
  std::string key;
  std::string value;
};
std::optional<Assignment> AssignmentOf(const std::string& argument);

}  // namespace ctl

#pragma once
// The program's commands. Each is one small module whose usage text is its contract.
#include <span>
#include <string>
#include <string_view>

namespace ctl {

struct Command {
  std::string_view name;
  std::string_view summary;                            // one line for the program's own usage text
  std::string_view usage;                              // the whole contract, printed for a wrong command line
  int (*run)(std::span<const std::string> arguments);  // arguments after the command's name
};

extern const Command kShowCommand;
extern const Command kSetCommand;
extern const Command kCheckCommand;
extern const Command kSweepCommand;

}  // namespace ctl

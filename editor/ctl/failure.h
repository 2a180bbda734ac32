#pragma once
// How a command ends early. Every command throws Failure for what stops it; the program's one
// exit point prints the message on standard error and ends with the status.
#include <string>

namespace ctl {

inline constexpr int kFailed = 1;    // the command could not do its job; nothing was written
inline constexpr int kBadUsage = 2;  // the command line itself is wrong

struct Failure {
  std::string message;  // empty when the editor's own messages have said it all
  int status = kFailed;
};

// The command line is wrong: the message, then the command's usage text.
struct UsageFailure {
  std::string message;
  std::string usage;
};

}  // namespace ctl

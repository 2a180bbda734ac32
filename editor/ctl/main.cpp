// pakmorctl: scenario files from the command line, with the editor's own rules. The one exit
// point: every command's failure ends here with its message and status.
#include <array>
#include <cstdio>
#include <iostream>
#include <new>
#include <string>
#include <vector>

#include "ctl/arguments.h"
#include "ctl/commands.h"
#include "ctl/failure.h"

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include "params/env_windows.h"
#endif

namespace {

constexpr std::array kCommands{&ctl::kShowCommand, &ctl::kSetCommand, &ctl::kCheckCommand, &ctl::kSweepCommand};

std::string ProgramUsage() {
  std::string usage = "usage: pakmorctl COMMAND FILE ...\n\n";
  for (const ctl::Command* c : kCommands)
    usage += "  " + std::string(c->name) + std::string(8 - c->name.size(), ' ') + std::string(c->summary) + "\n";
  usage += "\n`pakmorctl COMMAND --help` prints a command's usage, `pakmorctl --version` the version.\n";
  return usage;
}

int Run(const std::vector<std::string>& arguments) {
  if (arguments.empty()) throw ctl::UsageFailure{"no command", ProgramUsage()};
  const std::string& name = arguments[0];
  if (name == "--help" || name == "-h" || name == "help") throw ctl::HelpRequest{ProgramUsage()};
  if (name == "--version") throw ctl::HelpRequest{"pakmorctl " TARSEL_TOOLS_VERSION "\n"};
  for (const ctl::Command* c : kCommands)
    if (c->name == name) return c->run(std::span(arguments).subspan(1));
  throw ctl::UsageFailure{"unknown command " + name, ProgramUsage()};
}

int RunAndReport(const std::vector<std::string>& arguments) {
  try {
    return Run(arguments);
  } catch (const ctl::HelpRequest& h) {
    std::cout << h.usage;
    return 0;
  } catch (const ctl::UsageFailure& u) {
    std::cerr << "pakmorctl: " << u.message << "\n" << u.usage;
    return ctl::kBadUsage;
  } catch (const ctl::Failure& f) {
    if (!f.message.empty()) std::cerr << "pakmorctl: " << f.message << '\n';
    return f.status;
  } catch (const std::bad_alloc&) {
    std::cerr << "pakmorctl: not enough memory\n";
  } catch (const std::exception& e) {
    std::cerr << "pakmorctl: " << e.what() << '\n';
  }
  return ctl::kFailed;
}

}  // namespace

static int RunProgram(const std::vector<std::string>& arguments) {
  const int status = RunAndReport(arguments);
  // What did not reach standard output (a full disk, say) is a failure, not a success; so is a
  // close that fails (a file system that reports its errors only then).
  if (!(std::cout << std::flush) || std::fclose(stdout) != 0) {
    std::cerr << "pakmorctl: cannot write standard output\n";
    return ctl::kFailed;
  }
  return status;
}

#ifdef _WIN32
// The same bytes as on Linux: the arguments as UTF-8, the output without CR before each LF.
int wmain(int argc, wchar_t** argv) {
  std::vector<std::string> arguments;
  for (int i = 1; i < argc; ++i) arguments.push_back(params::Utf8(argv[i]));
  _setmode(_fileno(stdout), _O_BINARY);
  _setmode(_fileno(stderr), _O_BINARY);
  ::SetConsoleOutputCP(CP_UTF8);
  return RunProgram(arguments);
}
#else
int main(int argc, char** argv) { return RunProgram(std::vector<std::string>(argv + 1, argv + argc)); }
#endif

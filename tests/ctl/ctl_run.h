#pragma once
// pakmorctl through its command line: a folder laid out from a table of files, the program run
// there, and what came back: standard output, standard error, the exit status and the folder's
// whole content afterwards.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

namespace ctl_test {

namespace fs = std::filesystem;

// Path -> content. A path ending in "/" is a folder, one ending in "|" a FIFO, one ending in "@"
// a symbolic link to the content.
using Folder = std::map<std::string, std::string>;

inline std::string Slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

inline void Spill(const fs::path& p, const std::string& bytes) {
  fs::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary) << bytes;
}

inline void Build(const fs::path& root, const Folder& folder) {
  for (const auto& [path, bytes] : folder) {
    if (path.back() == '/') {
      fs::create_directories(root / path);
    } else if (path.back() == '|') {
      fs::create_directories((root / path).parent_path());
      ::mkfifo((root / path.substr(0, path.size() - 1)).c_str(), 0644);
    } else if (path.back() == '@') {
      fs::create_directories((root / path).parent_path());
      fs::create_symlink(bytes, root / path.substr(0, path.size() - 1));
    } else {
      Spill(root / path, bytes);
    }
  }
}

inline Folder Snapshot(const fs::path& root) {
  Folder out;
  for (const auto& e : fs::recursive_directory_iterator(root)) {
    const std::string rel = e.path().lexically_relative(root).string();
    if (e.is_symlink())
      out[rel + "@"] = fs::read_symlink(e.path()).string();
    else if (e.is_fifo())
      out[rel + "|"] = "";
    else if (e.is_directory())
      out[rel + "/"] = "";
    else
      out[rel] = Slurp(e.path());
  }
  return out;
}

// A scratch folder of its own, removed afterwards.
class Scratch {
 public:
  Scratch() {
    static std::atomic<int> n{0};
    root_ = fs::temp_directory_path() / ("pakmorctl_test_" + std::to_string(::getpid()) + "_" + std::to_string(n++));
    fs::remove_all(root_);
    fs::create_directories(root_ / "work");
  }
  ~Scratch() {
    std::error_code ec;
    fs::remove_all(root_, ec);
  }
  fs::path work() const { return root_ / "work"; }
  fs::path root() const { return root_; }

 private:
  fs::path root_;
};

struct Outcome {
  std::string out, err;
  int status = -1;
  Folder folder;
};

// The program under test: this build's, or the one PAKMORCTL_BIN names, started through
// PAKMORCTL_RUNNER when that is set (the Windows build under Wine).
inline const char* Runner() {
  const char* r = std::getenv("PAKMORCTL_RUNNER");
  return r && *r ? r : nullptr;
}
inline const char* Binary() {
  const char* b = std::getenv("PAKMORCTL_BIN");
  return b && *b ? b : PAKMORCTL;
}

// Runs the program with arguments in a folder laid out from `in`, with standardInput as its
// standard input; standard output goes to stdoutTo instead when it is given (then `out` stays
// empty).
inline Outcome RunCtl(const std::vector<std::string>& arguments, const Folder& in, const char* stdoutTo = nullptr,
                      const std::string& standardInput = {}) {
  Scratch scratch;
  Build(scratch.work(), in);
  const fs::path out = scratch.root() / "stdout", err = scratch.root() / "stderr", input = scratch.root() / "stdin";
  Spill(input, standardInput);
  const pid_t pid = ::fork();
  if (pid == 0) {
    if (::chdir(scratch.work().c_str()) != 0) ::_exit(126);
    ::dup2(::open(input.c_str(), O_RDONLY), 0);
    ::dup2(::open(stdoutTo ? stdoutTo : out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644), 1);
    ::dup2(::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644), 2);
    std::vector<char*> argv;
    if (const char* runner = Runner()) argv.push_back(const_cast<char*>(runner));
    argv.push_back(const_cast<char*>(Binary()));
    for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  int wstatus = 0;
  ::waitpid(pid, &wstatus, 0);
  return {Slurp(out), Slurp(err), WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : 128 + WTERMSIG(wstatus),
          Snapshot(scratch.work())};
}

}  // namespace ctl_test

#pragma once
// What the fault and load tests share: a scratch folder, a small file system of our own (full or
// read-only on demand), running a program as a child with its output, status and peak memory.
#include <fcntl.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace fault_support {

namespace fs = std::filesystem;

// Whether these tests, and so the programs they run, are built with the address sanitizer.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif
#else
constexpr bool kSanitized = false;
#endif

inline std::string ReadBytes(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

inline void WriteBytes(const fs::path& p, const std::string& bytes) {
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out << bytes;
}

// The names in a folder, hidden ones included.
inline std::set<std::string> Names(const fs::path& dir) {
  std::set<std::string> out;
  for (const auto& e : fs::directory_iterator(dir)) out.insert(e.path().filename().string());
  return out;
}

inline bool IsRoot() { return ::geteuid() == 0; }

// A fresh folder per test under the system's temporary folder, removed afterwards.
class TempDir {
 public:
  explicit TempDir(const std::string& prefix = "faults") {
    static std::atomic<int> n{0};
    path_ = fs::temp_directory_path() / (prefix + "_" + std::to_string(::getpid()) + "_" + std::to_string(n++));
    fs::remove_all(path_);
    fs::create_directories(path_);
    fs::permissions(path_, fs::perms::all & ~(fs::perms::group_write | fs::perms::others_write));
  }
  ~TempDir() {
    std::error_code ec;
    fs::remove_all(path_, ec);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const fs::path& path() const { return path_; }
  std::string file(const std::string& name) const { return (path_ / name).string(); }

 private:
  fs::path path_;
};

// A tmpfs of a given size mounted on a folder (root only); unmounted on destruction.
class SmallDisk {
 public:
  // Empty when mounting is not possible here; why() then says why.
  static std::optional<SmallDisk> Mount(const fs::path& at, const std::string& size, std::string& why) {
    if (!IsRoot()) {
      why = "mounting a small tmpfs needs root";
      return std::nullopt;
    }
    fs::create_directories(at);
    const std::string options = "size=" + size + ",mode=0755";
    if (::mount("tmpfs", at.c_str(), "tmpfs", 0, options.c_str()) != 0) {
      why = std::string("mount -t tmpfs failed: ") + std::strerror(errno);
      return std::nullopt;
    }
    return SmallDisk(at);
  }
  SmallDisk(SmallDisk&& o) noexcept : at_(std::move(o.at_)) { o.at_.clear(); }
  SmallDisk& operator=(SmallDisk&& o) noexcept {
    std::swap(at_, o.at_);
    return *this;
  }
  ~SmallDisk() {
    if (!at_.empty()) ::umount2(at_.c_str(), MNT_DETACH);
  }
  const fs::path& path() const { return at_; }

  // Fills what is left with one file, so that the next write finds no room.
  void Fill(const std::string& name = "filler") const {
    int fd = ::open((at_ / name).c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    std::string block(4096, 'f');
    while (::write(fd, block.data(), block.size()) > 0) {
    }
    while (::write(fd, block.data(), 1) > 0) {
    }
    ::close(fd);
  }
  // Leaves about `bytes` free by shrinking the filler.
  void LeaveFree(std::size_t bytes, const std::string& name = "filler") const {
    Fill(name);
    fs::path f = at_ / name;
    auto size = fs::file_size(f);
    fs::resize_file(f, size > bytes ? size - bytes : 0);
  }
  bool RemountReadOnly() const {
    return ::mount("tmpfs", at_.c_str(), "tmpfs", MS_REMOUNT | MS_RDONLY, nullptr) == 0;
  }

 private:
  explicit SmallDisk(fs::path at) : at_(std::move(at)) {}
  fs::path at_;
};

struct Outcome {
  int status = -1;        // exit status, or -signal when killed
  std::string out, err;   // standard output and standard error
  long peakKiB = 0;       // peak resident memory of the child
  double seconds = 0;     // wall time
};

// How to start a program as a child.
struct Spawn {
  std::vector<std::string> argv;  // argv[0] is the program
  std::string cwd = ".";
  bool asNobody = false;         // with root: the child gives up root first, so that permissions apply
  std::vector<std::string> env;  // NAME=VALUE set in the child's environment
  int stdoutFd = -1;             // standard output goes there instead of being collected
  long fileSizeKiB = 0;          // a file size limit (ulimit -f) when above 0
};

// A child started in the background; FinishProgram waits for it.
struct Started {
  pid_t pid = -1;
  fs::path out, err;
  std::chrono::steady_clock::time_point start;
};

inline Started StartProgram(const Spawn& s) {
  static std::atomic<int> n{0};
  Started c;
  c.out = fs::temp_directory_path() / ("run_out_" + std::to_string(::getpid()) + "_" + std::to_string(n++));
  c.err = c.out.string() + ".err";
  c.start = std::chrono::steady_clock::now();
  c.pid = ::fork();
  if (c.pid == 0) {
    int o = s.stdoutFd >= 0 ? s.stdoutFd : ::open(c.out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    int e = ::open(c.err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ::dup2(o, 1);
    ::dup2(e, 2);
    if (::chdir(s.cwd.c_str()) != 0) ::_exit(126);
    // No core file among the outputs of a run stopped by SIGQUIT or SIGXCPU.
    struct rlimit none {
      0, 0
    };
    ::setrlimit(RLIMIT_CORE, &none);
    if (s.fileSizeKiB > 0) {
      struct rlimit size {
        static_cast<rlim_t>(s.fileSizeKiB) * 1024, static_cast<rlim_t>(s.fileSizeKiB) * 1024
      };
      ::setrlimit(RLIMIT_FSIZE, &size);
    }
    for (const auto& e : s.env) ::putenv(const_cast<char*>(e.c_str()));
    // Opened before the rights are dropped: the build tree may lie in a folder nobody cannot enter.
    int program = ::open(s.argv[0].c_str(), O_RDONLY | O_CLOEXEC);
    if (program < 0) ::_exit(127);
    if (s.asNobody && IsRoot() && (::setgid(65534) != 0 || ::setuid(65534) != 0)) ::_exit(126);
    std::vector<char*> args;
    for (auto& a : s.argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    ::fexecve(program, args.data(), environ);
    ::_exit(127);
  }
  return c;
}

// Waits for the child and collects everything.
inline Outcome FinishProgram(Started& c) {
  Outcome r;
  int status = 0;
  struct rusage ru {};
  ::wait4(c.pid, &status, 0, &ru);
  r.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - c.start).count();
  r.peakKiB = ru.ru_maxrss;
  r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
  r.out = ReadBytes(c.out);
  r.err = ReadBytes(c.err);
  fs::remove(c.out);
  fs::remove(c.err);
  return r;
}

// Runs argv[0] with these arguments in `cwd`, waits and collects everything.
inline Outcome RunProgram(const std::vector<std::string>& argv, const std::string& cwd = ".", bool asNobody = false) {
  Spawn s;
  s.argv = argv;
  s.cwd = cwd;
  s.asNobody = asNobody;
  Started c = StartProgram(s);
  return FinishProgram(c);
}

// Waits (up to 20 s) until a hidden temporary output of `output` stands in `dir`.
inline bool WaitForTemporary(const fs::path& dir, const std::string& output) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (std::chrono::steady_clock::now() < until) {
    for (const auto& name : Names(dir))
      if (name.rfind("." + output + ".tmp", 0) == 0) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return false;
}

}  // namespace fault_support

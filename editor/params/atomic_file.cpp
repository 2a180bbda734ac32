#include "params/atomic_file.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cctype>
#include <climits>
#include <dirent.h>
#include <fcntl.h>
#include <random>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include "params/io_error.h"

namespace params {
namespace {

constexpr std::size_t kFlushSize = 1 << 20;

ReplaceHook& Hook() {
  static ReplaceHook hook;
  return hook;
}

std::string FolderOf(const std::string& path) {
  const auto slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string NameOf(const std::string& path) {
  const auto slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Follows symbolic links to the path that finally holds the content; a
// dangling link gives the path it points to, where the file will be made.
std::string FollowLinks(std::string path) {
  for (int hops = 0; hops < 40; ++hops) {
    struct stat st;
    if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
    std::string target(PATH_MAX, '\0');
    const ssize_t n = ::readlink(path.c_str(), target.data(), target.size());
    if (n < 0) return path;
    target.resize(static_cast<std::size_t>(n));
    path = (!target.empty() && target[0] == '/') ? target : FolderOf(path) + "/" + target;
  }
  return path;  // a loop of links: opening it reports the error
}

bool Writable(const struct stat& st, const std::string& path) {
  if (::access(path.c_str(), W_OK) != 0) return false;
  // root passes access() for any file; a file nobody may write stays protected.
  return ::geteuid() != 0 || (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) != 0;
}

constexpr std::string_view kTempMark = ".tmp";

std::string TempName(const std::string& target) {
  static std::atomic<unsigned> counter{0};
  static std::mt19937 random{std::random_device{}()};
  const std::string tail = std::string(kTempMark) + std::to_string(::getpid()) + "-" + std::to_string(counter++) + "-" +
                           std::to_string(random() % 1000000);
  // The temporary must be creatable wherever the target's name fits: a long name is shortened.
  std::string name = NameOf(target);
  name.resize(std::min(name.size(), std::size_t{NAME_MAX} - 1 - tail.size()));
  return FolderOf(target) + "/." + name + tail;
}

// Reads a run of digits at pos; false when there is none.
bool TakeNumber(std::string_view s, std::size_t& pos, long long& value) {
  const std::size_t start = pos;
  value = 0;
  while (pos < s.size() && std::isdigit(static_cast<unsigned char>(s[pos])) && pos - start < 12)
    value = value * 10 + (s[pos++] - '0');
  return pos > start && (pos == s.size() || !std::isdigit(static_cast<unsigned char>(s[pos])));
}

// The writing process of a name made by TempName (".NAME.tmpPID-N-R"), or 0 for any other name.
pid_t TempOwner(std::string_view name) {
  if (name.size() < 2 || name[0] != '.') return 0;
  const std::size_t mark = name.rfind(kTempMark);
  if (mark == std::string_view::npos || mark < 2) return 0;
  std::size_t pos = mark + kTempMark.size();
  long long pid = 0, n = 0, r = 0;
  if (!TakeNumber(name, pos, pid) || pos == name.size() || name[pos++] != '-') return 0;
  if (!TakeNumber(name, pos, n) || pos == name.size() || name[pos++] != '-') return 0;
  if (!TakeNumber(name, pos, r) || pos != name.size()) return 0;
  return pid > 0 && pid <= INT_MAX ? static_cast<pid_t>(pid) : 0;
}

// A save killed between creating its temporary file and renaming it leaves that file behind;
// the next save into the folder removes such files once their process is gone. A process that
// still runs, or one we may not signal, keeps its file; nothing but our own regular files goes.
void RemoveLeftovers(const std::string& folder) {
  DIR* dir = ::opendir(folder.c_str());
  if (!dir) return;
  while (const dirent* entry = ::readdir(dir)) {
    const pid_t owner = TempOwner(entry->d_name);
    if (owner == 0) continue;
    if (::kill(owner, 0) == 0 || errno != ESRCH) continue;
    struct stat st;
    if (::fstatat(::dirfd(dir), entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode)) continue;
    ::unlinkat(::dirfd(dir), entry->d_name, 0);
  }
  ::closedir(dir);
}

}  // namespace

AtomicFileWriter::AtomicFileWriter(const std::string& path) : path_(path) {
  if (path.empty()) throw IoError(3);
  target_ = FollowLinks(path);
  struct stat st;
  const bool exists = ::stat(target_.c_str(), &st) == 0;
  if (exists) {
    if (S_ISDIR(st.st_mode)) ThrowIoError(EISDIR, target_);
    // A FIFO would block the save until a reader comes, a device takes the bytes somewhere
    // else: only a regular file is a parameter file.
    if (!S_ISREG(st.st_mode)) ThrowIoError(EACCES, target_);
    if (!Writable(st, target_)) ThrowIoError(EACCES, target_);
  }
  RemoveLeftovers(FolderOf(target_));
  for (int attempt = 0;; ++attempt) {
    temp_ = TempName(target_);
    // 0666 through the umask is the mode a new file gets.
    fd_ = ::open(temp_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd_ >= 0) break;
    const int err = errno;
    temp_.clear();
    if (err != EEXIST || attempt > 100) ThrowIoError(err, target_);
  }
  if (exists) {
    if (::fchmod(fd_, st.st_mode & 07777) != 0) Fail(errno);
    // Keeping the owner is possible only for root; otherwise the file is ours.
    if (::fchown(fd_, st.st_uid, st.st_gid) != 0) {
    }
  }
}

AtomicFileWriter::~AtomicFileWriter() {
  if (!done_) discard();
}

void AtomicFileWriter::write(std::string_view bytes) {
  buffer_.append(bytes);
  if (buffer_.size() >= kFlushSize) flush();
}

void AtomicFileWriter::flush() {
  std::size_t written = 0;
  while (written < buffer_.size()) {
    const ssize_t n = ::write(fd_, buffer_.data() + written, buffer_.size() - written);
    if (n < 0) {
      if (errno == EINTR) continue;
      Fail(errno);
    }
    if (n == 0) Fail(ENOSPC);
    written += static_cast<std::size_t>(n);
  }
  buffer_.clear();
}

void AtomicFileWriter::commit() {
  if (done_) return;
  flush();
  if (::fsync(fd_) != 0) Fail(errno);
  const int fd = fd_;
  fd_ = -1;
  if (::close(fd) != 0) Fail(errno);
  if (Hook()) {
    try {
      Hook()(temp_, target_);
    } catch (...) {
      discard();
      done_ = true;
      throw;
    }
  }
  if (::rename(temp_.c_str(), target_.c_str()) != 0) Fail(errno);
  temp_.clear();
  // Make the rename itself durable; the content is already in place.
  const int dir = ::open(FolderOf(target_).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
  done_ = true;
}

void AtomicFileWriter::discard() noexcept {
  if (fd_ >= 0) {
    ::close(fd_);
    fd_ = -1;
  }
  if (!temp_.empty()) {
    ::unlink(temp_.c_str());
    temp_.clear();
  }
  buffer_.clear();
}

void AtomicFileWriter::Fail(int err) {
  discard();
  done_ = true;
  ThrowIoError(err, target_);
}

void SetReplaceHook(ReplaceHook hook) { Hook() = std::move(hook); }

void WriteWholeFile(const std::string& path, std::string_view bytes) {
  AtomicFileWriter writer(path);
  writer.write(bytes);
  writer.commit();
}

}  // namespace params

#include "params/os_env.h"

#include <cerrno>
#include <climits>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

#include "params/io_error.h"

namespace params {
namespace {

FileInfo InfoOf(const struct stat& st) {
  FileInfo info;
  info.kind = S_ISREG(st.st_mode)   ? FileKind::Regular
              : S_ISDIR(st.st_mode) ? FileKind::Folder
              : S_ISLNK(st.st_mode) ? FileKind::Link
                                    : FileKind::Other;
  info.size = static_cast<std::uint64_t>(st.st_size);
  info.permissions = st.st_mode & 07777;
  info.owner = st.st_uid;
  info.group = st.st_gid;
  return info;
}

bool SameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// An open descriptor, closed once.
class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  ~Descriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int get() const { return fd_; }

 private:
  int fd_;
};

class PosixSequentialFile : public SequentialFile {
 public:
  PosixSequentialFile(int fd, std::string path, std::uint64_t size) : fd_(fd), path_(std::move(path)), size_(size) {}
  std::size_t read(char* buffer, std::size_t n) override {
    for (;;) {
      const ssize_t got = ::read(fd_.get(), buffer, n);
      if (got >= 0) return static_cast<std::size_t>(got);
      if (errno != EINTR) ThrowIoError(errno, path_);
    }
  }
  std::uint64_t size() const override { return size_; }

 private:
  Descriptor fd_;
  std::string path_;  // for the error mapping
  std::uint64_t size_;
};

class PosixWritableFile : public WritableFile {
 public:
  PosixWritableFile(int fd, std::string path) : fd_(fd), path_(std::move(path)) {}
  void append(std::string_view bytes) override {
    std::size_t written = 0;
    while (written < bytes.size()) {
      const ssize_t n = ::write(fd_.get(), bytes.data() + written, bytes.size() - written);
      if (n < 0) {
        if (errno == EINTR) continue;
        ThrowIoError(errno, path_);
      }
      if (n == 0) ThrowIoError(ENOSPC, path_);
      written += static_cast<std::size_t>(n);
    }
  }
  void keepLike(const FileInfo& like) override {
    if (::fchmod(fd_.get(), like.permissions & 07777) != 0) ThrowIoError(errno, path_);
    // Keeping the owner is possible only for root; otherwise the file is ours.
    if (::fchown(fd_.get(), like.owner, like.group) != 0) {
    }
  }
  void sync() override {
    if (::fsync(fd_.get()) != 0) ThrowIoError(errno, path_);
  }

 private:
  Descriptor fd_;
  std::string path_;
};

// flock's lock belongs to the open file, not to the process: it holds across PID namespaces,
// and on a shared folder the file system passes it to the server (NFS as a lock of the whole
// file, which takes a descriptor open for writing).
bool TryLock(int fd) { return ::flock(fd, LOCK_EX | LOCK_NB) == 0; }

// For writing where we may, else for reading, which a local lock is content with.
int OpenToLock(const std::string& path, int flags) {
  const int fd = ::open(path.c_str(), O_RDWR | flags | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666);
  if (fd >= 0 || (errno != EACCES && errno != EROFS)) return fd;
  return ::open(path.c_str(), O_RDONLY | flags | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666);
}

// Removes its file while the lock is still held: a process that opened the name before and
// takes the lock next finds the name gone and starts again with the next file of the name.
class PosixFileLock : public FileLock {
 public:
  PosixFileLock(int fd, std::string path) : fd_(fd), path_(std::move(path)) {}
  ~PosixFileLock() override {
    if (fd_.get() >= 0) ::unlink(path_.c_str());
  }

 private:
  Descriptor fd_;
  std::string path_;
};

FileInfo StatWith(int (*call)(const char*, struct stat*), const std::string& path) {
  struct stat st;
  if (call(path.c_str(), &st) == 0) return InfoOf(st);
  if (errno == ENOENT || errno == ENOTDIR) return {};
  ThrowIoError(errno, path);
}

}  // namespace

std::unique_ptr<SequentialFile> OsEnv::openForReading(const std::string& path) {
  // Without O_NONBLOCK a FIFO with no writer would hold the open for ever; a regular file
  // ignores the flag.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  // ENXIO: a socket, or a device without its driver; neither is a parameter file.
  if (fd < 0) ThrowIoError(errno == ENXIO ? EACCES : errno, path);
  // Only a regular file is read: a folder, a FIFO or a device (an endless /dev/zero) is refused.
  struct stat st;
  int err = 0;
  if (::fstat(fd, &st) != 0) {
    err = errno;
  } else if (S_ISDIR(st.st_mode)) {
    err = EISDIR;
  } else if (!S_ISREG(st.st_mode)) {
    err = EACCES;
  }
  if (err != 0) {
    ::close(fd);
    ThrowIoError(err, path);
  }
  return std::make_unique<PosixSequentialFile>(fd, path, static_cast<std::uint64_t>(st.st_size));
}

std::unique_ptr<WritableFile> OsEnv::createNewFile(const std::string& path, bool locked) {
  // 0666 through the umask is the mode a new file gets.
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0) {
    if (errno == EEXIST) return nullptr;
    ThrowIoError(errno, path);
  }
  auto file = std::make_unique<PosixWritableFile>(fd, path);
  if (!locked) return file;
  // Between the open and the lock another save may take the new file for a stale one: it
  // then holds the lock, or has removed the name. Either way the name is lost to us.
  if (!TryLock(fd)) return errno == EWOULDBLOCK ? nullptr : std::move(file);  // no locks here: none for anybody
  struct stat mine, named;
  if (::fstat(fd, &mine) != 0 || ::stat(path.c_str(), &named) != 0 || !SameFile(mine, named)) return nullptr;
  return file;
}

void OsEnv::replace(const std::string& from, const std::string& to) {
  if (::rename(from.c_str(), to.c_str()) != 0) ThrowIoError(errno, to);
}

void OsEnv::remove(const std::string& path) {
  if (::unlink(path.c_str()) != 0) ThrowIoError(errno, path);
}

bool OsEnv::removeIfUnlocked(const std::string& path) {
  const int fd = OpenToLock(path, 0);
  if (fd < 0) return false;
  Descriptor held(fd);
  struct stat st, named;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || !TryLock(fd)) return false;
  // Still the file that was opened: a name is removed only with its lock held.
  if (::lstat(path.c_str(), &named) != 0 || !SameFile(st, named)) return false;
  return ::unlink(path.c_str()) == 0;
}

FileInfo OsEnv::stat(const std::string& path) { return StatWith(::stat, path); }

FileInfo OsEnv::lstat(const std::string& path) { return StatWith(::lstat, path); }

std::optional<std::string> OsEnv::readLink(const std::string& path) {
  std::string target(PATH_MAX, '\0');
  const ssize_t n = ::readlink(path.c_str(), target.data(), target.size());
  if (n < 0) return std::nullopt;
  target.resize(static_cast<std::size_t>(n));
  return target;
}

bool OsEnv::mayWrite(const std::string& path, const FileInfo& info) {
  if (::access(path.c_str(), W_OK) != 0) return false;
  // root passes access() for any file; a file nobody may write stays protected.
  return ::geteuid() != 0 || (info.permissions & (S_IWUSR | S_IWGRP | S_IWOTH)) != 0;
}

std::vector<FolderEntry> OsEnv::listFolder(const std::string& folder) {
  DIR* dir = ::opendir(folder.c_str());
  if (!dir) ThrowIoError(errno, folder);
  std::vector<FolderEntry> entries;
  for (;;) {
    errno = 0;
    const dirent* entry = ::readdir(dir);
    if (!entry) break;
    const std::string name = entry->d_name;
    if (name == "." || name == "..") continue;
    bool isFolder = entry->d_type == DT_DIR;
    if (entry->d_type == DT_LNK || entry->d_type == DT_UNKNOWN) {
      struct stat st;
      isFolder = ::fstatat(::dirfd(dir), entry->d_name, &st, 0) == 0 && S_ISDIR(st.st_mode);
    }
    entries.push_back({name, isFolder});
  }
  const int err = errno;
  ::closedir(dir);
  if (err != 0) ThrowIoError(err, folder);
  return entries;
}

// Every folder hangs under the one root.
std::vector<std::string> OsEnv::driveRoots() { return {}; }

void OsEnv::makeFolder(const std::string& folder) {
  if (::mkdir(folder.c_str(), 0777) != 0) ThrowIoError(errno, folder);
}

void OsEnv::syncFolder(const std::string& folder) {
  const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir < 0) return;
  ::fsync(dir);
  ::close(dir);
}

std::string OsEnv::currentFolder() {
  std::string buffer(4096, '\0');
  while (!::getcwd(buffer.data(), buffer.size())) {
    if (errno != ERANGE) return std::string();
    buffer.resize(buffer.size() * 2);
  }
  buffer.resize(std::char_traits<char>::length(buffer.c_str()));
  return buffer;
}

void OsEnv::setCurrentFolder(const std::string& folder) {
  if (::chdir(folder.c_str()) != 0) ThrowIoError(errno, folder);
}

std::unique_ptr<FileLock> OsEnv::lockFile(const std::string& path, std::chrono::milliseconds wait) {
  const auto deadline = std::chrono::steady_clock::now() + wait;
  for (;;) {
    const int fd = OpenToLock(path, O_CREAT);
    if (fd < 0) return std::make_unique<PosixFileLock>(-1, path);
    if (TryLock(fd)) {
      struct stat mine, named;
      if (::fstat(fd, &mine) == 0 && ::lstat(path.c_str(), &named) == 0 && SameFile(mine, named))
        return std::make_unique<PosixFileLock>(fd, path);
      // The holder before us removed the name: the lock that counts is on the next file.
      ::close(fd);
      continue;
    }
    // A file system without locks: a lock nobody else can take either.
    if (errno != EWOULDBLOCK && errno != EINTR) return std::make_unique<PosixFileLock>(fd, path);
    ::close(fd);
    if (std::chrono::steady_clock::now() >= deadline) return nullptr;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

unsigned long OsEnv::processTag() { return static_cast<unsigned long>(::getpid()); }

namespace {

bool FolderExists(const std::string& path) {
  struct stat st;
  return ::stat(FolderOf(path).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace

int IoErrorCodeFromErrno(int err, const std::string& path) {
  switch (err) {
    case ENOENT:
      // An empty name names nothing: it is no missing file.
      return !path.empty() && FolderExists(path) ? 2 : 3;
    case EACCES:
    case EPERM:
    case EISDIR:
    case EROFS: return 5;
    case EMFILE:
    case ENFILE: return 4;
    case ENOSPC:
    case EDQUOT: return 101;
    case ENAMETOOLONG:
    case ENOTDIR: return 3;
    default: return err;
  }
}

namespace {
bool Mapped(int err) {
  switch (err) {
    case ENOENT:
    case EACCES:
    case EPERM:
    case EISDIR:
    case EROFS:
    case EMFILE:
    case ENFILE:
    case ENOSPC:
    case EDQUOT:
    case ENAMETOOLONG:
    case ENOTDIR: return true;
    default: return false;
  }
}
}  // namespace

std::string IoErrorMessageFromErrno(int err, const std::string& path) {
  return Mapped(err) ? IoErrorMessage(IoErrorCodeFromErrno(err, path)) : "I/O error " + std::to_string(err);
}

void ThrowIoError(int err, const std::string& path) {
  throw IoError(IoErrorCodeFromErrno(err, path), IoErrorMessageFromErrno(err, path));
}

Env& SystemEnv() {
  static OsEnv env;
  return env;
}

}  // namespace params

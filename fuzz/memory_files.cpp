/*
 * Answers the wrapped file calls from a single folder kept in memory. Each __wrap_ function first
 * decides, by path prefix, descriptor number or directory handle, whether the call concerns that
 * folder, and otherwise passes it to the __real_ one. A path goes through Locate and Find to a
 * Node; opening puts the node into a slot of a fixed table, and the slot's index plus kFirstFd is
 * the descriptor. All state sits in the one Folder behind folder(), which takes no lock, so calls
 * on it must not run at the same time. Failures are reported as the C library does, by -1 or a
 * null pointer with errno set.
 */
#include "memory_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

// The real calls, reached through the linker's --wrap.
extern "C" {
// The linker supplies a __real_ name only for a call it is told to wrap, so each one used here
// needs its own --wrap option.
int __real_open(const char* path, int flags, ...);
int __real_close(int fd);
ssize_t __real_read(int fd, void* buf, size_t count);
ssize_t __real_write(int fd, const void* buf, size_t count);
int __real_fstat(int fd, struct stat* st);
int __real_stat(const char* path, struct stat* st);
int __real_lstat(const char* path, struct stat* st);
int __real_fstatat(int dirfd, const char* path, struct stat* st, int flags);
int __real_access(const char* path, int mode);
ssize_t __real_readlink(const char* path, char* buf, size_t size);
int __real_rename(const char* from, const char* to);
int __real_unlink(const char* path);
int __real_unlinkat(int dirfd, const char* path, int flags);
int __real_fsync(int fd);
int __real_fchmod(int fd, mode_t mode);
int __real_fchown(int fd, uid_t owner, gid_t group);
DIR* __real_opendir(const char* path);
struct dirent* __real_readdir(DIR* dir);
int __real_closedir(DIR* dir);
int __real_dirfd(DIR* dir);
}

namespace memory_files {
namespace {

// Shared between the folder's map and the open slots: a file that is unlinked or replaced lives on
// until its last descriptor is closed, as on a Unix file system.
struct Node {
  std::string data;
  mode_t mode = 0644;
  bool folder = false;
};

struct OpenFile {
  std::shared_ptr<Node> node;  // none: the slot is free
  std::size_t offset = 0;
  int access = O_RDONLY;
};

// Names are copied when the directory is opened, so creating or removing files during a walk
// doesn't disturb it. The entry is the storage readdir returns, overwritten by the next call.
struct Listing {
  std::vector<std::string> names;
  std::size_t next = 0;
  int fd = -1;
  dirent entry{};
};

// Far above any descriptor the kernel hands out, so the two never meet.
constexpr int kFirstFd = 1 << 30;
// The reader and the writer hold one or two files open at a time. Slots are reused, as the
// kernel reuses descriptors: a campaign opens billions of files in one process.
constexpr int kMostOpen = 64;

struct Folder {
  std::shared_ptr<Node> self = std::make_shared<Node>(Node{{}, 0755, true});
  // The transparent std::less<> lets find take a string_view without building a string.
  std::map<std::string, std::shared_ptr<Node>, std::less<>> files;
  std::array<OpenFile, kMostOpen> open;
  // Addresses of our own Listing objects, the one means of telling them from the C library's DIR
  // handles.
  std::set<const void*> listings;
  uid_t owner = ::geteuid();  // asked once: each is a system call
  gid_t group = ::getegid();
};

Folder& folder() {
  static Folder* f = new Folder;  // never destroyed: calls may come during exit
  return *f;
}

enum class Where { Real, Folder, File, Below };

// Where a path lies: outside the memory folder, the folder itself, a file name in it, or deeper.
Where Locate(const char* path, std::string_view& name) {
  // A null path counts as empty and so goes to the real call.
  const std::string_view p(path ? path : "");
  if (p.substr(0, kMemoryFolder.size()) != kMemoryFolder) return Where::Real;
  std::string_view rest = p.substr(kMemoryFolder.size());
  if (rest.empty()) return Where::Folder;
  // A sibling such as "/fuzz-memory2" shares the prefix but isn't the folder.
  if (rest[0] != '/') return Where::Real;
  rest.remove_prefix(1);
  if (rest.empty()) return Where::Folder;
  // Set for File and Below alone, and a view into the caller's path, which must outlive it.
  // "/fuzz-memory/a.dat" gives File with "a.dat", "/fuzz-memory/a/b" gives Below with "a/b".
  name = rest;
  return rest.find('/') == std::string_view::npos ? Where::File : Where::Below;
}

int Fail(int err) {
  errno = err;
  return -1;
}

// Hands out a share of the node, so it stays valid even if the name is removed meanwhile.
std::shared_ptr<Node> Find(std::string_view name) {
  auto& files = folder().files;
  const auto it = files.find(name);
  return it == files.end() ? nullptr : it->second;
}

// A path deeper than the folder: inside a file is "not a folder", anything else is missing.
int FailBelow(std::string_view name) { return Fail(Find(name.substr(0, name.find('/'))) ? ENOTDIR : ENOENT); }

// Takes the lowest free slot, as the kernel takes the lowest free number: with slots 0 to 2 in use
// the result is kFirstFd + 3. When all 64 are taken it fails with EMFILE.
int OpenNode(std::shared_ptr<Node> node, int access) {
  auto& open = folder().open;
  for (int i = 0; i < kMostOpen; ++i) {
    if (open[i].node) continue;
    open[i] = OpenFile{std::move(node), 0, access};
    return kFirstFd + i;
  }
  return Fail(EMFILE);
}

// Null both for a number outside the table and for a slot already closed; callers turn it into
// EBADF.
OpenFile* Opened(int fd) {
  if (fd < kFirstFd || fd >= kFirstFd + kMostOpen) return nullptr;
  OpenFile& f = folder().open[fd - kFirstFd];
  return f.node ? &f : nullptr;
}

int CloseFd(int fd) {
  OpenFile* f = Opened(fd);
  if (!f) return Fail(EBADF);
  *f = OpenFile{};
  return 0;
}

void Describe(const Node& node, struct stat* st) {
  // Fields not set below, inode and times among them, read as 0.
  std::memset(st, 0, sizeof *st);
  st->st_mode = (node.folder ? S_IFDIR : S_IFREG) | node.mode;
  st->st_nlink = 1;
  st->st_uid = folder().owner;
  st->st_gid = folder().group;
  st->st_size = static_cast<off_t>(node.data.size());
  st->st_blksize = 4096;
  // Counted in units of 512 bytes, rounded up: 513 bytes make 2 blocks, an empty file 0.
  st->st_blocks = static_cast<blkcnt_t>((node.data.size() + 511) / 512);
}

// The real function is used just for paths outside the folder, which lets stat and lstat share
// this code. Callers that have already ruled such paths out may pass either.
int StatPath(const char* path, struct stat* st, int (*real)(const char*, struct stat*)) {
  std::string_view name;
  switch (Locate(path, name)) {
    case Where::Real: return real(path, st);
    case Where::Folder: Describe(*folder().self, st); return 0;
    case Where::Below: return FailBelow(name);
    case Where::File: break;
  }
  const auto node = Find(name);
  if (!node) return Fail(ENOENT);
  Describe(*node, st);
  return 0;
}

bool IsFolderFd(int fd) {
  const OpenFile* f = Opened(fd);
  return f && f->node->folder;
}

}  // namespace

void Put(const std::string& path, std::string_view bytes) {
  std::string_view name;
  // A path outside the folder, the folder itself or a deeper path is a mistake in the fuzz target,
  // so the run stops.
  if (Locate(path.c_str(), name) != Where::File) std::abort();
  auto& node = folder().files[std::string(name)];
  if (!node) node = std::make_shared<Node>();
  // An existing file keeps its node and mode, so descriptors open on it see the new bytes.
  node->data.assign(bytes);
}

// The reference points into the node, which the map keeps alive: it holds until the file is
// unlinked or replaced by a rename, and its content changes with later writes.
const std::string& Get(const std::string& path) {
  std::string_view name;
  std::shared_ptr<Node> node;
  if (Locate(path.c_str(), name) == Where::File) node = Find(name);
  if (!node) {
    std::fprintf(stderr, "memory files: %s was never written\n", path.c_str());
    std::abort();
  }
  return node->data;
}

// A directory opened with opendir holds a slot too, so one left unclosed is counted here.
int OpenCount() {
  const auto& open = folder().open;
  return static_cast<int>(std::count_if(open.begin(), open.end(), [](const OpenFile& f) { return f.node != nullptr; }));
}

}  // namespace memory_files

using namespace memory_files;

extern "C" {

int __wrap_open(const char* path, int flags, ...) {
  mode_t mode = 0;
  // As the C library reads it: O_TMPFILE shares its bit with O_DIRECTORY.
  if ((flags & O_CREAT) || (flags & O_TMPFILE) == O_TMPFILE) {
    va_list args;
    va_start(args, flags);
    // Read only when the flags say a mode was passed, since fetching an argument that isn't there
    // is undefined. It is fetched as int because a mode_t narrower than int arrives promoted.
    mode = static_cast<mode_t>(va_arg(args, int));
    va_end(args);
  }
  std::string_view name;
  const int access = flags & O_ACCMODE;
  switch (Locate(path, name)) {
    case Where::Real: return __real_open(path, flags, mode);
    case Where::Below: return FailBelow(name);
    case Where::Folder:
      // The folder exists, so exclusive creation fails before the access mode is looked at; after
      // that it can be opened for reading alone.
      if ((flags & O_CREAT) && (flags & O_EXCL)) return Fail(EEXIST);
      if (access != O_RDONLY) return Fail(EISDIR);
      return OpenNode(folder().self, access);
    case Where::File: break;
  }
  auto node = Find(name);
  if (node) {
    if ((flags & O_CREAT) && (flags & O_EXCL)) return Fail(EEXIST);
    if (flags & O_DIRECTORY) return Fail(ENOTDIR);
    // Clears the shared node, so other descriptors on the file see it empty as well. Opened
    // read-only, the file keeps its data.
    if ((flags & O_TRUNC) && access != O_RDONLY) node->data.clear();
  } else {
    if (!(flags & O_CREAT)) return Fail(ENOENT);
    node = std::make_shared<Node>();
    // Works like a fixed umask of 022, whatever the process has set: 0666 becomes 0644.
    node->mode = mode & 0777 & ~0022;
    folder().files.emplace(std::string(name), node);
  }
  return OpenNode(std::move(node), access);
}

int __wrap_close(int fd) {
  // Negative numbers are below kFirstFd as well, so the real call reports them.
  if (fd < kFirstFd) return __real_close(fd);
  return CloseFd(fd);
}

ssize_t __wrap_read(int fd, void* buf, size_t count) {
  if (fd < kFirstFd) return __real_read(fd, buf, count);
  OpenFile* f = Opened(fd);
  if (!f || f->access == O_WRONLY) return Fail(EBADF);
  if (f->node->folder) return Fail(EISDIR);
  const std::string& data = f->node->data;
  // At the end of the data n is 0, the usual end-of-file answer. With 10 bytes, offset 8 and count
  // 4 the first read gives 2, the next 0.
  const std::size_t n = f->offset < data.size() ? std::min(count, data.size() - f->offset) : 0;
  std::memcpy(buf, data.data() + f->offset, n);
  f->offset += n;
  return static_cast<ssize_t>(n);
}

ssize_t __wrap_write(int fd, const void* buf, size_t count) {
  if (fd < kFirstFd) return __real_write(fd, buf, count);
  OpenFile* f = Opened(fd);
  if (!f || f->access == O_RDONLY || f->node->folder) return Fail(EBADF);
  std::string& data = f->node->data;
  // Grows the file when the write passes its end: 10 bytes, offset 8 and count 4 make 12, with
  // bytes 8 and 9 overwritten. If the file was truncated through another descriptor, the gap up to
  // the offset is filled with zeros. Writes are never short.
  if (data.size() < f->offset + count) data.resize(f->offset + count);
  std::memcpy(data.data() + f->offset, buf, count);
  f->offset += count;
  return static_cast<ssize_t>(count);
}

int __wrap_fstat(int fd, struct stat* st) {
  if (fd < kFirstFd) return __real_fstat(fd, st);
  const OpenFile* f = Opened(fd);
  if (!f) return Fail(EBADF);
  Describe(*f->node, st);
  return 0;
}

int __wrap_stat(const char* path, struct stat* st) { return StatPath(path, st, __real_stat); }
// The memory folder holds no links.
int __wrap_lstat(const char* path, struct stat* st) { return StatPath(path, st, __real_lstat); }

int __wrap_fstatat(int dirfd, const char* path, struct stat* st, int flags) {
  // An absolute path makes dirfd irrelevant, and a kernel descriptor or AT_FDCWD can't stand for
  // the memory folder, so here the path alone decides.
  if (dirfd < kFirstFd || (path && path[0] == '/')) {
    std::string_view name;
    if (Locate(path, name) == Where::Real) return __real_fstatat(dirfd, path, st, flags);
    // The flags can be dropped, as there are no links to follow or not.
    return StatPath(path, st, __real_stat);
  }
  if (!IsFolderFd(dirfd)) return Fail(Opened(dirfd) ? ENOTDIR : EBADF);
  // Relative to the memory folder: "a.dat" becomes "/fuzz-memory/a.dat". The temporary string
  // lasts until the call returns, which covers the views taken of it.
  return StatPath((std::string(kMemoryFolder) + "/" + path).c_str(), st, __real_stat);
}

// Within the folder existence alone decides; the requested mode isn't compared with the node's.
int __wrap_access(const char* path, int mode) {
  std::string_view name;
  if (Locate(path, name) == Where::Real) return __real_access(path, mode);
  struct stat st;
  return StatPath(path, &st, __real_stat);
}

ssize_t __wrap_readlink(const char* path, char* buf, size_t size) {
  std::string_view name;
  if (Locate(path, name) == Where::Real) return __real_readlink(path, buf, size);
  struct stat st;
  if (StatPath(path, &st, __real_stat) != 0) return -1;
  // The path exists but is no link, for which readlink gives EINVAL; a missing one has already
  // failed with ENOENT.
  return Fail(EINVAL);
}

int __wrap_rename(const char* from, const char* to) {
  std::string_view fromName, toName;
  const Where a = Locate(from, fromName), b = Locate(to, toName);
  if (a == Where::Real && b == Where::Real) return __real_rename(from, to);
  // A move between memory and disk fails as one between two file systems does.
  if (a == Where::Real || b == Where::Real) return Fail(EXDEV);
  if (a == Where::Below) return FailBelow(fromName);
  if (b == Where::Below) return FailBelow(toName);
  if (a == Where::Folder || b == Where::Folder) return Fail(EBUSY);
  auto& files = folder().files;
  const auto it = files.find(fromName);
  if (it == files.end()) return Fail(ENOENT);
  // Renaming a file to itself succeeds without change, but only once it is known to exist.
  if (fromName == toName) return 0;
  std::shared_ptr<Node> node = std::move(it->second);
  files.erase(it);
  // Replaces a file already under the new name, in one step for the caller. Descriptors open on
  // the replaced file keep its old content.
  files.insert_or_assign(std::string(toName), std::move(node));
  return 0;
}

int __wrap_unlink(const char* path) {
  std::string_view name;
  switch (Locate(path, name)) {
    case Where::Real: return __real_unlink(path);
    case Where::Folder: return Fail(EISDIR);
    case Where::Below: return FailBelow(name);
    case Where::File: break;
  }
  auto& files = folder().files;
  const auto it = files.find(name);
  if (it == files.end()) return Fail(ENOENT);
  // Drops the name and the map's share; open descriptors go on working with the node.
  files.erase(it);
  return 0;
}

int __wrap_unlinkat(int dirfd, const char* path, int flags) {
  if (dirfd < kFirstFd || (path && path[0] == '/')) {
    std::string_view name;
    if (Locate(path, name) == Where::Real) return __real_unlinkat(dirfd, path, flags);
    // The folder has no subfolders to remove, so any flag, AT_REMOVEDIR included, is refused.
    return flags ? Fail(EINVAL) : __wrap_unlink(path);
  }
  if (!IsFolderFd(dirfd)) return Fail(Opened(dirfd) ? ENOTDIR : EBADF);
  if (flags) return Fail(EINVAL);
  return __wrap_unlink((std::string(kMemoryFolder) + "/" + path).c_str());
}

int __wrap_fsync(int fd) {
  if (fd < kFirstFd) return __real_fsync(fd);
  // There is nothing to flush; only the descriptor is checked.
  return Opened(fd) ? 0 : Fail(EBADF);
}

int __wrap_fchmod(int fd, mode_t mode) {
  if (fd < kFirstFd) return __real_fchmod(fd, mode);
  OpenFile* f = Opened(fd);
  if (!f) return Fail(EBADF);
  // Keeps the permission bits with setuid, setgid and sticky; the file type is added by Describe.
  f->node->mode = mode & 07777;
  return 0;
}

int __wrap_fchown(int fd, uid_t owner, gid_t group) {
  if (fd < kFirstFd) return __real_fchown(fd, owner, group);
  // Succeeds without recording the ids, so stat goes on reporting those of the process.
  return Opened(fd) ? 0 : Fail(EBADF);
}

DIR* __wrap_opendir(const char* path) {
  std::string_view name;
  switch (Locate(path, name)) {
    case Where::Real: return __real_opendir(path);
    case Where::Below: FailBelow(name); return nullptr;
    case Where::File: Fail(Find(name) ? ENOTDIR : ENOENT); return nullptr;
    case Where::Folder: break;
  }
  // The listing takes a slot of its own so that dirfd has a descriptor to give, which fstatat and
  // unlinkat then accept as the folder.
  const int fd = OpenNode(folder().self, O_RDONLY);
  if (fd < 0) return nullptr;
  auto* listing = new Listing;
  listing->fd = fd;
  // These two must come first, because readdir tells folders from files by position. The files
  // follow in the map's sorted order, so a listing is repeatable.
  for (const std::string& n : {std::string("."), std::string("..")}) listing->names.push_back(n);
  for (const auto& [file, node] : folder().files) listing->names.push_back(file);
  folder().listings.insert(listing);
  return reinterpret_cast<DIR*>(listing);
}

struct dirent* __wrap_readdir(DIR* dir) {
  if (!folder().listings.count(dir)) return __real_readdir(dir);
  auto* listing = reinterpret_cast<Listing*>(dir);
  // The end leaves errno alone, which is how a caller tells it from an error.
  if (listing->next == listing->names.size()) return nullptr;
  const std::string& name = listing->names[listing->next++];
  listing->entry = dirent{};
  // next has already moved on, so the numbers start at 1, and 1 and 2 are the two dot entries.
  listing->entry.d_ino = listing->next;
  listing->entry.d_type = listing->next <= 2 ? DT_DIR : DT_REG;
  std::snprintf(listing->entry.d_name, sizeof listing->entry.d_name, "%s", name.c_str());
  return &listing->entry;
}

int __wrap_closedir(DIR* dir) {
  // The erase both recognises our handle and forgets it. It comes before the delete, as the C
  // library may later get the same address for a DIR of its own.
  if (!folder().listings.erase(dir)) return __real_closedir(dir);
  auto* listing = reinterpret_cast<Listing*>(dir);
  CloseFd(listing->fd);
  delete listing;
  return 0;
}

int __wrap_dirfd(DIR* dir) {
  if (!folder().listings.count(dir)) return __real_dirfd(dir);
  // The descriptor stays the listing's and is closed by closedir, so the caller must not close it.
  return reinterpret_cast<Listing*>(dir)->fd;
}

}  // extern "C"

/*
 * Keeps a file system in memory as a map from normalized absolute paths to shared nodes, each a
 * file or a folder. An operation such as openForReading makes its path absolute, calls step, which
 * runs the beforeStep hook, and only then looks in the map, so a hook can change the tree or throw
 * before anything is done. Open files and locks share ownership of their node and so survive its
 * removal from the map, but they refer back to the environment, which must outlive them. Failures
 * are thrown as IoError with the editor's codes.
 */
#include "params/memory_env.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "params/io_error.h"

namespace params {

namespace {
constexpr int kNotFound = 2, kInvalidName = 3, kAccessDenied = 5, kDiskFull = 101;
}  // namespace

// A file open for reading or writing, counted while it is open; a locked one holds its node's
// lock as long.
class MemoryFile : public SequentialFile, public WritableFile {
 public:
  // The path is kept only if beforeStep is set at the moment of opening; a hook set later gets an
  // empty path from this file's steps.
  MemoryFile(MemoryEnv& env, std::shared_ptr<MemoryEnv::Node> node, std::string path, bool locked)
      : env_(env), node_(std::move(node)), path_(env.beforeStep ? std::move(path) : std::string()), locked_(locked) {
    ++env_.openFiles_;
    if (locked_) ++node_->locks;
  }
  ~MemoryFile() override {
    --env_.openFiles_;
    if (locked_) --node_->locks;
  }

  std::size_t read(char* buffer, std::size_t n) override {
    env_.step("read", path_);
    const std::string& data = node_->data;
    // put may have shortened the data since the last read; without the comparison the subtraction
    // would wrap around. At the end got is 0.
    const std::size_t got = offset_ < data.size() ? std::min(n, data.size() - offset_) : 0;
    std::memcpy(buffer, data.data() + offset_, got);
    offset_ += got;
    return got;
  }
  std::uint64_t size() const override { return size_; }

  void append(std::string_view bytes) override {
    env_.step("append", path_);
    std::size_t fits = bytes.size();
    // A full disk takes what still fits and then fails: with 3 bytes left, appending 5 stores 3,
    // leaves spaceLeft at 0 and throws. With spaceLeft unset there is no limit.
    if (env_.spaceLeft) fits = static_cast<std::size_t>(std::min<std::uint64_t>(fits, *env_.spaceLeft));
    node_->data.append(bytes.substr(0, fits));
    if (env_.spaceLeft) *env_.spaceLeft -= fits;
    if (fits < bytes.size()) throw IoError(kDiskFull);
  }
  void keepLike(const FileInfo& like) override {
    env_.step("keepLike", path_);
    node_->permissions = like.permissions;
  }
  void sync() override { env_.step("sync", path_); }

  // The size is set once at opening, so size() does not follow later changes to the node, while
  // read does.
  void setSize(std::uint64_t size) { size_ = size; }

 private:
  MemoryEnv& env_;
  std::shared_ptr<MemoryEnv::Node> node_;
  std::string path_;  // for beforeStep alone: a copy per open costs the fuzz targets time
  bool locked_;
  std::size_t offset_ = 0;
  std::uint64_t size_ = 0;
};

namespace {

// Removes its file when let go, as the system's lock does.
class MemoryLock : public FileLock {
 public:
  // The node must already be in the map, or at() throws. path_ is declared before node_ and so is
  // ready when the lookup uses it.
  MemoryLock(std::map<std::string, std::shared_ptr<MemoryEnv::Node>, std::less<>>& nodes, std::string path)
      : nodes_(nodes), path_(std::move(path)), node_(nodes_.at(path_)) {
    ++node_->locks;
  }
  ~MemoryLock() override {
    --node_->locks;
    // The path may by now lead to another node, after a remove and a new create or a replace; that
    // newer file is left alone.
    if (const auto it = nodes_.find(path_); it != nodes_.end() && it->second == node_) nodes_.erase(it);
  }

 private:
  std::map<std::string, std::shared_ptr<MemoryEnv::Node>, std::less<>>& nodes_;
  std::string path_;
  std::shared_ptr<MemoryEnv::Node> node_;
};

// An absolute path without ".", ".." or repeated separators: most paths, taken as they are.
bool IsNormal(std::string_view path) {
  if (path.empty() || path[0] != '/') return false;
  if (path.size() == 1) return true;
  if (path.back() == '/') return false;
  for (std::size_t at = path.find('/'); at != std::string_view::npos; at = path.find('/', at + 1)) {
    // For the last part find gives npos, and substr cuts the oversized count down to the end of
    // the path.
    const std::string_view part = path.substr(at + 1, path.find('/', at + 1) - at - 1);
    if (part.empty() || part == "." || part == "..") return false;
  }
  return true;
}

// Resolves ".", ".." and repeated separators by name.
std::string Normal(const std::string& path) {
  if (IsNormal(path)) return path;
  std::vector<std::string> parts;
  std::size_t start = 0;
  // An empty part, from a doubled or trailing separator, is dropped, and ".." at the root has
  // nothing to remove: "/a//b/../c/" becomes "/a/c", and "/.." becomes "/".
  while (start <= path.size()) {
    const std::size_t end = std::min(path.find('/', start), path.size());
    const std::string part = path.substr(start, end - start);
    if (part == "..") {
      if (!parts.empty()) parts.pop_back();
    } else if (!part.empty() && part != ".") {
      parts.push_back(part);
    }
    start = end + 1;
  }
  std::string out;
  for (const std::string& part : parts) out += "/" + part;
  return out.empty() ? "/" : out;
}

std::string Parent(const std::string& normal) { return FolderOf(normal); }

std::shared_ptr<MemoryEnv::Node> NewFolder() {
  auto node = std::make_shared<MemoryEnv::Node>();
  node->folder = true;
  node->permissions = 0755;
  return node;
}

}  // namespace

MemoryEnv::MemoryEnv(const std::string& current) : current_(Normal(current)) {
  nodes_["/"] = NewFolder();
  // Every folder above the current one is created too, since creating a file requires its parent
  // to be in the map.
  for (std::string folder = current_; folder != "/"; folder = Parent(folder)) nodes_[folder] = NewFolder();
}

std::string MemoryEnv::absolute(const std::string& path) const {
  if (path.empty()) throw IoError(kInvalidName);
  return Normal(path[0] == '/' ? path : current_ + "/" + path);
}

std::shared_ptr<MemoryEnv::Node> MemoryEnv::find(const std::string& path) const {
  const auto it = nodes_.find(path);
  return it == nodes_.end() ? nullptr : it->second;
}

// Always throws, and callers rely on it: they use the node straight after the call. The code is 2
// when the parent folder exists, otherwise 3.
void MemoryEnv::missing(const std::string& path) const {
  const auto folder = find(Parent(path));
  throw IoError(folder && folder->folder ? kNotFound : kInvalidName);
}

void MemoryEnv::step(std::string_view name, const std::string& path) {
  if (beforeStep) beforeStep(name, path);
}

void MemoryEnv::put(const std::string& path, std::string_view bytes) {
  const std::string p = absolute(path);
  // An existing node is refilled, not exchanged, so its permissions and locks stay and files
  // already open on it see the new bytes. The parent folder is not checked.
  auto& node = nodes_[p];
  if (!node) node = std::make_shared<Node>();
  node->data.assign(bytes);
}

void MemoryEnv::putFolder(const std::string& path) {
  const std::string p = absolute(path);
  // Climbs until it meets a path that exists, so folders already there keep their nodes.
  for (std::string folder = p; folder != "/" && !find(folder); folder = Parent(folder)) nodes_[folder] = NewFolder();
}

// The pointer leads into the node itself: it shows later changes and is valid only as long as the
// node lives.
const std::string* MemoryEnv::contents(const std::string& path) const {
  const auto node = find(absolute(path));
  if (!node || node->folder) return nullptr;
  return &node->data;
}

void MemoryEnv::removeTree(const std::string& path) {
  const std::string p = absolute(path);
  nodes_.erase(p);
  // The separator keeps "/ab" out when "/a" is removed. The folder itself is erased separately
  // because names such as "/a-b" sort between "/a" and "/a/".
  const std::string below = p == "/" ? p : p + "/";
  for (auto it = nodes_.lower_bound(below); it != nodes_.end() && it->first.compare(0, below.size(), below) == 0;)
    it = nodes_.erase(it);
}

std::set<std::string> MemoryEnv::names(const std::string& folder) const {
  std::set<std::string> out;
  const std::string p = absolute(folder);
  for (const auto& [path, node] : nodes_)
    if (path != "/" && Parent(path) == p) out.insert(NameOf(path));
  return out;
}

void MemoryEnv::setPermissions(const std::string& path, std::uint32_t permissions) {
  if (const auto node = find(absolute(path))) node->permissions = permissions;
}

std::unique_ptr<SequentialFile> MemoryEnv::openForReading(const std::string& path) {
  const std::string p = absolute(path);
  step("open", p);
  const auto node = find(p);
  if (!node) missing(p);
  if (node->folder) throw IoError(kAccessDenied);
  auto file = std::make_unique<MemoryFile>(*this, node, p, false);
  file->setSize(node->data.size());
  return file;
}

std::unique_ptr<WritableFile> MemoryEnv::createNewFile(const std::string& path, bool locked) {
  const std::string p = absolute(path);
  step("create", p);
  // Anything at the path, a folder included, gives null rather than an exception, and this is
  // tested before the parent folder.
  if (find(p)) return nullptr;
  const auto folder = find(Parent(p));
  if (!folder || !folder->folder) missing(p);
  auto node = std::make_shared<Node>();
  nodes_[p] = node;
  return std::make_unique<MemoryFile>(*this, node, p, locked);
}

void MemoryEnv::replace(const std::string& from, const std::string& to) {
  const std::string a = absolute(from), b = absolute(to);
  step("replace", b);
  // A nonzero replaceFails is thrown as the error code before the map is touched. The checks below
  // also come before the first change, so a failed replace leaves both paths as they were.
  if (replaceFails != 0) throw IoError(replaceFails);
  const auto node = find(a);
  if (!node) missing(a);
  const auto folder = find(Parent(b));
  if (!folder || !folder->folder) missing(b);
  if (const auto there = find(b); there && there->folder) throw IoError(kAccessDenied);
  // Erasing first matters when both paths are the same: the node is then put back, where the other
  // order would lose the file. Files open on the old target keep its node.
  nodes_.erase(a);
  nodes_[b] = node;
}

void MemoryEnv::remove(const std::string& path) {
  const std::string p = absolute(path);
  step("remove", p);
  const auto node = find(p);
  if (!node) missing(p);
  if (node->folder) throw IoError(kAccessDenied);
  nodes_.erase(p);
}

bool MemoryEnv::removeIfUnlocked(const std::string& path) {
  const std::string p = absolute(path);
  step("removeIfUnlocked", p);
  const auto node = find(p);
  // A lock is counted both by a MemoryLock and by a file created with locked set, for as long as
  // either exists.
  if (!node || node->folder || node->locks > 0) return false;
  nodes_.erase(p);
  return true;
}

// A missing path is no error: info is returned as constructed.
FileInfo MemoryEnv::stat(const std::string& path) {
  const std::string p = absolute(path);
  step("stat", p);
  FileInfo info;
  if (const auto node = find(p)) {
    info.kind = node->folder ? FileKind::Folder : FileKind::Regular;
    info.size = node->data.size();
    info.permissions = node->permissions;
  }
  return info;
}

// 0200 is the owner's write bit; the path plays no part.
bool MemoryEnv::mayWrite(const std::string&, const FileInfo& info) { return (info.permissions & 0200) != 0; }

std::vector<FolderEntry> MemoryEnv::listFolder(const std::string& folder) {
  const std::string p = absolute(folder);
  step("list", p);
  const auto node = find(p);
  if (!node) missing(p);
  if (!node->folder) throw IoError(kInvalidName);
  std::vector<FolderEntry> out;
  // The root needs its own form, since "//name" is no key of the map and find would give null.
  for (const std::string& name : names(p)) out.push_back({name, find(p == "/" ? "/" + name : p + "/" + name)->folder});
  return out;
}

void MemoryEnv::makeFolder(const std::string& folder) {
  const std::string p = absolute(folder);
  step("makeFolder", p);
  if (find(p)) throw IoError(kAccessDenied);
  const auto parent = find(Parent(p));
  if (!parent || !parent->folder) missing(p);
  nodes_[p] = NewFolder();
}

void MemoryEnv::syncFolder(const std::string& folder) { step("syncFolder", absolute(folder)); }

// Later relative paths are resolved against this folder. No step is announced here.
void MemoryEnv::setCurrentFolder(const std::string& folder) {
  const std::string p = absolute(folder);
  const auto node = find(p);
  if (!node) missing(p);
  if (!node->folder) throw IoError(kInvalidName);
  current_ = p;
}

std::unique_ptr<FileLock> MemoryEnv::lockFile(const std::string& path, std::chrono::milliseconds) {
  const std::string p = absolute(path);
  step("lock", p);
  auto node = find(p);
  if (!node) {
    const auto folder = find(Parent(p));
    if (!folder || !folder->folder) return std::make_unique<FileLock>();  // no file, no other holder
    // The lock file is created when absent. Either way the MemoryLock removes it on release.
    node = nodes_[p] = std::make_shared<Node>();
  }
  // One thread holds every lock here: waiting would only wait on ourselves.
  if (node->locks > 0) return nullptr;
  return std::make_unique<MemoryLock>(nodes_, p);
}

}  // namespace params

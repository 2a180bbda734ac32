#pragma once
// A file system held in memory, for the fuzz targets (no input waits on the kernel) and for
// tests that need a disk that fails: one that fills up part way through a write, a rename that
// is refused, a folder that vanishes between two steps of a save. Paths are absolute or taken
// from the current folder; "." and ".." are resolved by name. It holds no symbolic links.
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "params/env.h"

namespace params {

class MemoryEnv : public Env {
 public:
  // The root and current folder exist from the start.
  explicit MemoryEnv(const std::string& current = "/");

  // Faults. Bytes a write may still add before the disk is full (none: no limit).
  std::optional<std::uint64_t> spaceLeft;
  // The code a replace fails with (0: it succeeds).
  int replaceFails = 0;
  // Runs before each operation with its name ("open", "create", "append", "sync", "replace",
  // "remove", "stat", "list", ...) and path: where a test changes the files between two steps.
  std::function<void(std::string_view step, const std::string& path)> beforeStep;

  // The test's side: files and folders made, read and removed without faults.
  void put(const std::string& path, std::string_view bytes);
  void putFolder(const std::string& path);
  // A file's bytes, or null when there is no such file; they hold until the file changes.
  const std::string* contents(const std::string& path) const;
  // A folder and all below it, gone.
  void removeTree(const std::string& path);
  // The names in a folder, sorted.
  std::set<std::string> names(const std::string& folder) const;
  // Files open for reading or writing.
  int openFiles() const { return openFiles_; }
  // Sets a file's permission bits (0200: its owner may write it).
  void setPermissions(const std::string& path, std::uint32_t permissions);

  std::unique_ptr<SequentialFile> openForReading(const std::string& path) override;
  std::unique_ptr<WritableFile> createNewFile(const std::string& path, bool locked) override;
  void replace(const std::string& from, const std::string& to) override;
  void remove(const std::string& path) override;
  bool removeIfUnlocked(const std::string& path) override;
  FileInfo stat(const std::string& path) override;
  FileInfo lstat(const std::string& path) override { return stat(path); }
  std::optional<std::string> readLink(const std::string&) override { return std::nullopt; }
  bool mayWrite(const std::string& path, const FileInfo& info) override;
  std::vector<FolderEntry> listFolder(const std::string& folder) override;
  void makeFolder(const std::string& folder) override;
  void syncFolder(const std::string& folder) override;
  std::string currentFolder() override { return current_; }
  void setCurrentFolder(const std::string& folder) override;
  std::unique_ptr<FileLock> lockFile(const std::string& path, std::chrono::milliseconds wait) override;
  unsigned long processTag() override { return 1; }

  struct Node {
    bool folder = false;
    std::string data;
    std::uint32_t permissions = 0644;
    int locks = 0;
  };

 private:
  friend class MemoryFile;
  std::string absolute(const std::string& path) const;
  // The node at an absolute path, or null.
  std::shared_ptr<Node> find(const std::string& path) const;
  // Throws what a missing path gives: "File not found" in a folder that exists, else
  // "Invalid filename".
  [[noreturn]] void missing(const std::string& path) const;
  void step(std::string_view name, const std::string& path);

  std::map<std::string, std::shared_ptr<Node>, std::less<>> nodes_;
  std::string current_;
  int openFiles_ = 0;
};

}  // namespace params

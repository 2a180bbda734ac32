#pragma once
// The editor's file layer: every file operation of the editor (its reader, its writer, the
// pickers, the folder list, pakmorctl) goes through an Env, so that each place the editor runs
// brings the file system it works on: the operating system's (env_posix.cpp, a Windows one),
// the page's, which hands each save on to the user's real folder (editor/web/web_env.cpp), and
// one held in memory for the fuzz targets and for tests that need a failing disk
// (memory_env.h). Paths are bytes, as the editor keeps them; '/' separates folders.
//
// Failures throw the IoError of io_error.h with the editor's file error codes (2 "File not
// found", 3 "Invalid filename", 5 "File access denied", 101 "Disk full", ...); an error of the
// system that has no code of its own is "I/O error N" with the system's number.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace params {

enum class FileKind { Missing, Regular, Folder, Link, Other };

struct FileInfo {
  FileKind kind = FileKind::Missing;
  std::uint64_t size = 0;
  // What a replacement copies to look like the file it replaces; their meaning is the Env's
  // (on POSIX the mode bits, the owning user and group).
  std::uint32_t permissions = 0;
  std::uint32_t owner = 0;
  std::uint32_t group = 0;
};

// A file open for reading from its start.
class SequentialFile {
 public:
  virtual ~SequentialFile() = default;
  // Up to n bytes into buffer, 0 at the end of the file.
  virtual std::size_t read(char* buffer, std::size_t n) = 0;
  // The size when it was opened.
  virtual std::uint64_t size() const = 0;
};

// A file open for writing; closed when destroyed.
class WritableFile {
 public:
  virtual ~WritableFile() = default;
  // All of bytes, or throws (a disk that takes no more is "Disk full").
  virtual void append(std::string_view bytes) = 0;
  // Gives the file the permissions of like, and its owner where the system lets us.
  virtual void keepLike(const FileInfo& like) = 0;
  // Puts what was written on the disk.
  virtual void sync() = 0;
};

// Held until destroyed.
class FileLock {
 public:
  virtual ~FileLock() = default;
};

struct FolderEntry {
  std::string name;
  bool folder = false;  // a folder, or a link to one
};

class Env {
 public:
  virtual ~Env() = default;

  // Only a regular file is opened: a folder, a FIFO, a socket or a device is refused with
  // "File access denied", without waiting on it.
  virtual std::unique_ptr<SequentialFile> openForReading(const std::string& path) = 0;
  // A new file, which must not exist yet; null when the name is taken. A locked file is held
  // under the lock of removeIfUnlocked until it is destroyed.
  virtual std::unique_ptr<WritableFile> createNewFile(const std::string& path, bool locked) = 0;
  // Moves from over to, in one step that a reader never sees half done.
  virtual void replace(const std::string& from, const std::string& to) = 0;
  virtual void remove(const std::string& path) = 0;
  // Removes a regular file (never a link) that no file of createNewFile holds locked, from any
  // process or host; false when it stays. Never throws.
  virtual bool removeIfUnlocked(const std::string& path) = 0;

  // stat follows symbolic links, lstat does not; a path that names nothing is Missing, any
  // other failure throws (a loop of links, a folder we may not search).
  virtual FileInfo stat(const std::string& path) = 0;
  virtual FileInfo lstat(const std::string& path) = 0;
  // Where a symbolic link points, as written in it; none when path is no link.
  virtual std::optional<std::string> readLink(const std::string& path) = 0;
  // Whether this user may write the file that info describes.
  virtual bool mayWrite(const std::string& path, const FileInfo& info) = 0;

  // The names in a folder, "." and ".." left out, in no particular order.
  virtual std::vector<FolderEntry> listFolder(const std::string& folder) = 0;
  // The roots of the system's drives ("C:/", "D:/"), in order; none where every folder hangs
  // under one root.
  virtual std::vector<std::string> driveRoots() { return {}; }
  virtual void makeFolder(const std::string& folder) = 0;
  // Makes a replace in folder durable; best effort.
  virtual void syncFolder(const std::string& folder) = 0;
  virtual std::string currentFolder() = 0;
  virtual void setCurrentFolder(const std::string& folder) = 0;

  // An exclusive lock on the file at path, waiting up to wait for another holder to let go;
  // null when it does not. The file is made for the lock and removed, while still held, when
  // the lock is let go, so a folder keeps no trace of it. Where no file can be made (a folder
  // that takes none) no other process can hold one either: the lock holds nothing.
  virtual std::unique_ptr<FileLock> lockFile(const std::string& path, std::chrono::milliseconds wait) = 0;

  // A number that tells this process's temporary files apart from another's in one folder.
  virtual unsigned long processTag() = 0;
};

// The Env the editor uses: the operating system's, unless a front end or a test put another.
Env& CurrentEnv();
// Puts env in place for the whole process (null: the operating system's again).
void SetCurrentEnv(Env* env);
// The operating system's Env (os_env.h: env_posix.cpp or env_windows.cpp).
Env& SystemEnv();

// Puts an Env in place for a scope.
class UsingEnv {
 public:
  explicit UsingEnv(Env& env) : previous_(&CurrentEnv()) { SetCurrentEnv(&env); }
  ~UsingEnv() { SetCurrentEnv(previous_); }
  UsingEnv(const UsingEnv&) = delete;
  UsingEnv& operator=(const UsingEnv&) = delete;

 private:
  Env* previous_;
};

// path made absolute from env's current folder, as it is written.
std::string AbsolutePath(const std::string& path, Env& env = CurrentEnv());
// The same with "." and ".." resolved by name, without a trailing separator (the root keeps
// its "/").
std::string FullPath(const std::string& path, Env& env = CurrentEnv());

// The folder of a path ("." for a bare name, "/" for the root's files) and its last name.
std::string FolderOf(const std::string& path);
std::string NameOf(const std::string& path);

}  // namespace params

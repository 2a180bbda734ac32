/*
 * Builds output in a scratch folder and renames it into place, so that a half-written file does
 * not stand under its final name. WriteWhole renames the whole folder for a new target; for an
 * existing one Placing moves the pieces singly and keeps what they replace until all are in.
 * Cleaning up is left to destructors: ScratchFolder and MadeFolders remove what they hold unless
 * it was marked as kept. The other functions probe folders and pass files and standard streams
 * through as bytes.
 */
#include "ctl/console_files.h"

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <windows.h>
#else
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <random>
#include <set>
#include <system_error>

#include "ctl/failure.h"
#include "forms/platform.h"
#include "params/atomic_file.h"
#include "params/error.h"

namespace ctl {
namespace fs = std::filesystem;

ScratchFolder::ScratchFolder() { Make(fs::temp_directory_path(), "pakmorctl-"); }

ScratchFolder::ScratchFolder(const fs::path& beside) {
  // A bare name such as "out" has no parent path, so the current folder stands in; "runs/out"
  // gives a name like "runs/.out.pakmorctl-123". Sharing the parent lets a plain rename finish the
  // job.
  const fs::path parent = beside.parent_path().empty() ? fs::path(".") : beside.parent_path();
  std::string hidden = beside.filename().string();
  hidden.insert(hidden.begin(), '.');
  Make(parent, hidden.append(".pakmorctl-"));
}

// create_directory fails on a name that exists: a folder made so is ours alone.
void ScratchFolder::Make(const fs::path& parent, const std::string& prefix) {
  std::random_device seed;
  std::mt19937_64 random(seed());
  for (int attempt = 0; attempt < 100; ++attempt) {
    const fs::path candidate = parent / (prefix + std::to_string(random() % 1000000000));
    std::error_code ec;
    if (fs::create_directory(candidate, ec)) {
      path_ = candidate;
      return;
    }
    // No folder and no error means that a folder of that name exists, so another number is tried;
    // a real error, such as a denied permission, ends the search at once.
    if (ec) throw Failure{"cannot make a folder in " + parent.string() + ": " + ec.message()};
  }
  throw Failure{"cannot make a folder in " + parent.string()};
}

ScratchFolder::~ScratchFolder() {
  if (kept_) return;
  // The error code overload is used because a destructor must not throw; what cannot be removed
  // stays behind.
  std::error_code ec;
  fs::remove_all(path_, ec);
}

void ScratchFolder::MoveTo(const fs::path& target) {
  std::error_code ec;
  fs::rename(path_, target, ec);
  if (ec) throw Failure{"cannot put " + target.string() + " in place: " + ec.message()};
  // Set only after the rename worked: on a failure the destructor still removes the folder under
  // its old name.
  kept_ = true;
}

InputFile::InputFile(const std::string& operand) : path_(operand), shown_(operand) {
  if (operand != "-") return;
  copy_ = std::make_unique<ScratchFolder>();
  path_ = (copy_->path() / "input.dat").string();
  shown_ = "standard input";
  CopyStandardInput(path_);
}

namespace {

// The highest of folder and its parents that does not exist yet; empty when folder exists.
fs::path FirstMissing(const fs::path& folder) {
  // With only a present, a/b/c is walked upwards and a/b returned. A dangling link counts as
  // existing, since the link itself is looked at.
  fs::path missing;
  for (fs::path p = folder; !p.empty() && !fs::exists(fs::symlink_status(p)); p = p.parent_path()) {
    missing = p;
    if (p == p.parent_path()) break;
  }
  return missing;
}

// Removes the folders made above the written folder unless it is put in place.
class MadeFolders {
 public:
  explicit MadeFolders(fs::path top) : top_(std::move(top)) {}
  ~MadeFolders() {
    std::error_code ec;
    if (!kept_ && !top_.empty()) fs::remove_all(top_, ec);
  }
  void keep() { kept_ = true; }

 private:
  fs::path top_;
  bool kept_ = false;
};

// Moves each piece into place, keeping what it replaces aside; undone in reverse on a failure.
class Placing {
 public:
  explicit Placing(fs::path aside) : aside_(std::move(aside)) { fs::create_directory(aside_); }
  void place(const fs::path& piece, const fs::path& target, const fs::path& relative) {
    // A symbolic link is renamed as the link: what it points to stays as it is.
    const bool replaces = fs::exists(fs::symlink_status(target));
    const fs::path old = replaces ? aside_ / relative : fs::path();
    if (replaces) {
      fs::create_directories(old.parent_path());
      fs::rename(target, old);
    }
    // Recorded before the move: if the next rename fails, undo still knows where the old file went
    // and brings it back.
    placed_.push_back({target, old});
    fs::rename(piece, target);
  }
  void undo() {
    for (auto it = placed_.rbegin(); it != placed_.rend(); ++it) {
      std::error_code ec;
      fs::remove_all(it->first, ec);
      if (!it->second.empty()) fs::rename(it->second, it->first, ec);
    }
  }

 private:
  fs::path aside_;
  std::vector<std::pair<fs::path, fs::path>> placed_;  // what moved into place, and where its old self went
};

}  // namespace

void WriteWhole(const fs::path& dir, const std::vector<FileToWrite>& files) {
  const bool dirExists = fs::exists(dir);
  // Worked out before create_directories below, after which nothing would be missing. Declared
  // outside the try, it outlives staging, so the staging folder goes first and the parents after
  // it.
  MadeFolders above(dirExists || !dir.has_parent_path() ? fs::path() : FirstMissing(dir.parent_path()));
  std::string path;
  try {
    if (!dirExists && dir.has_parent_path()) fs::create_directories(dir.parent_path());
    ScratchFolder staging(dirExists ? dir / "new" : dir);
    const fs::path into = staging.path();
    for (const FileToWrite& f : files) {
      path = (dir / f.relative).string();
      fs::create_directories((into / f.relative).parent_path());
      params::WriteWholeFile((into / f.relative).string(), f.bytes);
    }
    path = dir.string();
    if (!dirExists) {
      staging.MoveTo(dir);
      return above.keep();
    }
    Placing placing(into / ".old");
    try {
      // Given a/x and a/y with no a in dir, a/x moves the whole of a and records it; a/y then
      // finds a present and is skipped, since its staged file has already gone along.
      std::set<fs::path> movedWhole;
      for (const FileToWrite& f : files) {
        const fs::path top = *f.relative.begin();
        path = (dir / f.relative).string();
        if (f.relative.has_parent_path() && !fs::exists(fs::symlink_status(dir / top))) {
          if (movedWhole.insert(top).second) placing.place(into / top, dir / top, top);
        } else if (!movedWhole.count(top)) {
          placing.place(into / f.relative, dir / f.relative, f.relative);
        }
      }
    } catch (...) {
      // Must run while staging still exists, as the replaced files lie in its .old folder.
      placing.undo();
      throw;
    }
  } catch (const params::Error& e) {
    throw Failure{path + ": " + forms::ErrorBoxText(e.what()) + " (nothing was written)"};
  } catch (const fs::filesystem_error& e) {
    throw Failure{path + ": " + e.code().message() + " (nothing was written)"};
  }
}

#ifdef _WIN32
// Windows has no search permission on folders: a folder is writable when a file may be made in it.
FolderState FolderStateOf(const fs::path& folder, bool writable) {
  const DWORD attributes = ::GetFileAttributesW(folder.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return FolderState::Missing;
  if (!(attributes & FILE_ATTRIBUTE_DIRECTORY)) return FolderState::NotAFolder;
  if (!writable) return FolderState::Usable;
  const std::wstring probe = (folder / ".pakmorctl-check.tmp").wstring();
  // CREATE_NEW never opens a file that is already there, and closing the handle deletes the probe.
  // A probe name already taken counts as Usable.
  const HANDLE h = ::CreateFileW(probe.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                 FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
  if (h != INVALID_HANDLE_VALUE) ::CloseHandle(h);
  return h == INVALID_HANDLE_VALUE && ::GetLastError() != ERROR_FILE_EXISTS ? FolderState::NotWritable
                                                                            : FolderState::Usable;
}
#else
FolderState FolderStateOf(const fs::path& folder, bool writable) {
  struct stat st;
  // stat follows links, so a link to a folder passes as a folder; a failure of stat for any reason
  // gives Missing.
  if (::stat(folder.string().c_str(), &st) != 0) return FolderState::Missing;
  if (!S_ISDIR(st.st_mode)) return FolderState::NotAFolder;
  if (writable && ::access(folder.string().c_str(), W_OK | X_OK) != 0) return FolderState::NotWritable;
  return FolderState::Usable;
}
#endif

std::string ReadWholeFile(const fs::path& path, const std::string& shownAs) {
  std::ifstream in(path, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // Reaching the end is no failure: an empty file gives an empty string.
  if (!in.is_open() || in.bad()) throw Failure{shownAs + ": cannot be read back"};
  return bytes;
}

namespace {

// The files' bytes pass as they are: a console in text mode would turn CR LF into LF and back.
void BinaryMode([[maybe_unused]] std::FILE* stream) {
#ifdef _WIN32
  _setmode(_fileno(stream), _O_BINARY);
#endif
}

}  // namespace

void CopyStandardInput(const fs::path& path) {
  BinaryMode(stdin);
  const std::string bytes((std::istreambuf_iterator<char>(std::cin)), std::istreambuf_iterator<char>());
  if (std::cin.bad()) throw Failure{"cannot read standard input"};
  std::ofstream out(path, std::ios::binary);
  // The flush brings a write error out here; the stream's destructor would swallow it.
  if (!out.write(bytes.data(), bytes.size()).flush()) throw Failure{"cannot keep standard input in " + path.string()};
}

void WriteStandardOutput(const std::string& bytes) {
  // Text still buffered goes out before the mode changes under it.
  std::cout.flush();
  BinaryMode(stdout);
  std::cout.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace ctl

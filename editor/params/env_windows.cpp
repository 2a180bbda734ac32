#include "params/env_windows.h"

#include <windows.h>

#include <thread>

#include "params/io_error.h"

namespace params {
namespace {

// A handle, closed once.
class Handle {
 public:
  explicit Handle(HANDLE h) : h_(h) {}
  ~Handle() {
    if (valid()) ::CloseHandle(h_);
  }
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  bool valid() const { return h_ != INVALID_HANDLE_VALUE && h_ != nullptr; }
  HANDLE get() const { return h_; }
  HANDLE release() {
    HANDLE h = h_;
    h_ = INVALID_HANDLE_VALUE;
    return h;
  }

 private:
  HANDLE h_;
};

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

HANDLE Open(const std::string& path, DWORD access, DWORD share, DWORD disposition, DWORD flags = 0) {
  return ::CreateFileW(SystemPath(path).c_str(), access, share, nullptr, disposition, flags, nullptr);
}

bool IsMissing(DWORD error) { return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND; }

bool FolderExists(const std::string& path) {
  const std::string folder = FolderOf(path);
  const DWORD attributes = ::GetFileAttributesW(SystemPath(folder == "." ? std::string(".") : folder).c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// Locks the whole file (and beyond its end) for this handle alone; false when another holds it.
bool TryLock(HANDLE h) {
  OVERLAPPED at{};
  return ::LockFileEx(h, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, MAXDWORD, MAXDWORD, &at) != 0;
}

// What an open handle names: a device or a pipe is Other, whatever its name.
FileInfo InfoOf(HANDLE h, const std::string& path) {
  FileInfo info;
  if (::GetFileType(h) != FILE_TYPE_DISK) {
    info.kind = FileKind::Other;
    return info;
  }
  BY_HANDLE_FILE_INFORMATION data;
  if (!::GetFileInformationByHandle(h, &data)) ThrowWindowsError(::GetLastError(), path);
  const DWORD a = data.dwFileAttributes;
  info.kind = (a & FILE_ATTRIBUTE_REPARSE_POINT) ? FileKind::Link
              : (a & FILE_ATTRIBUTE_DIRECTORY)   ? FileKind::Folder
                                                 : FileKind::Regular;
  info.size = (static_cast<std::uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
  info.permissions = a;
  return info;
}

FileInfo StatWith(const std::string& path, DWORD flags) {
  if (path.empty()) return {};
  // No access asked: the attributes of a file that another program holds open still come.
  Handle h(Open(path, 0, kShareAll, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | flags));
  if (!h.valid()) {
    const DWORD error = ::GetLastError();
    if (IsMissing(error) || error == ERROR_INVALID_NAME || error == ERROR_BAD_NETPATH) return {};
    ThrowWindowsError(error, path);
  }
  FileInfo info = InfoOf(h.get(), path);
  // Only symbolic links and junctions are links; other reparse points are what they hold.
  if (info.kind == FileKind::Link) {
    FILE_ATTRIBUTE_TAG_INFO tag{};
    const bool link = ::GetFileInformationByHandleEx(h.get(), FileAttributeTagInfo, &tag, sizeof tag) &&
                      (tag.ReparseTag == IO_REPARSE_TAG_SYMLINK || tag.ReparseTag == IO_REPARSE_TAG_MOUNT_POINT);
    if (!link) info.kind = (info.permissions & FILE_ATTRIBUTE_DIRECTORY) ? FileKind::Folder : FileKind::Regular;
  }
  return info;
}

class WindowsSequentialFile : public SequentialFile {
 public:
  WindowsSequentialFile(HANDLE h, std::string path, std::uint64_t size) : h_(h), path_(std::move(path)), size_(size) {}
  std::size_t read(char* buffer, std::size_t n) override {
    DWORD got = 0;
    const DWORD ask = static_cast<DWORD>(std::min<std::size_t>(n, 1u << 30));
    if (!::ReadFile(h_.get(), buffer, ask, &got, nullptr)) ThrowWindowsError(::GetLastError(), path_);
    return got;
  }
  std::uint64_t size() const override { return size_; }

 private:
  Handle h_;
  std::string path_;
  std::uint64_t size_;
};

class WindowsWritableFile : public WritableFile {
 public:
  WindowsWritableFile(HANDLE h, std::string path) : h_(h), path_(std::move(path)) {}
  HANDLE handle() const { return h_.get(); }
  void append(std::string_view bytes) override {
    std::size_t done = 0;
    while (done < bytes.size()) {
      DWORD wrote = 0;
      const DWORD ask = static_cast<DWORD>(std::min<std::size_t>(bytes.size() - done, 1u << 30));
      if (!::WriteFile(h_.get(), bytes.data() + done, ask, &wrote, nullptr)) ThrowWindowsError(::GetLastError(), path_);
      if (wrote == 0) ThrowWindowsError(ERROR_DISK_FULL, path_);
      done += wrote;
    }
  }
  void keepLike(const FileInfo& like) override {
    // The attributes a person sets on a file (hidden, not indexed, ...); read-only never
    // reaches here, as such a file is not written.
    constexpr DWORD kKept =
        FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;
    FILE_BASIC_INFO basic{};
    if (!::GetFileInformationByHandleEx(h_.get(), FileBasicInfo, &basic, sizeof basic)) return;
    basic.FileAttributes = (like.permissions & kKept) ? (like.permissions & kKept) : FILE_ATTRIBUTE_NORMAL;
    ::SetFileInformationByHandle(h_.get(), FileBasicInfo, &basic, sizeof basic);
  }
  void sync() override {
    if (!::FlushFileBuffers(h_.get())) ThrowWindowsError(::GetLastError(), path_);
  }

 private:
  Handle h_;
  std::string path_;
};

// Removes its file when let go, while still holding it: the next holder opens a new file.
class WindowsFileLock : public FileLock {
 public:
  explicit WindowsFileLock(HANDLE h) : h_(h) {}
  ~WindowsFileLock() override {
    if (!h_.valid()) return;
    FILE_DISPOSITION_INFO disposition{TRUE};
    ::SetFileInformationByHandle(h_.get(), FileDispositionInfo, &disposition, sizeof disposition);
  }

 private:
  Handle h_;
};

bool DeletePending(HANDLE h) {
  FILE_STANDARD_INFO standard{};
  return ::GetFileInformationByHandleEx(h, FileStandardInfo, &standard, sizeof standard) && standard.DeletePending;
}

}  // namespace

std::wstring Utf16(const std::string& utf8) {
  if (utf8.empty()) return std::wstring();
  const int n = ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
  std::wstring out(static_cast<std::size_t>(n), L'\0');
  ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), out.data(), n);
  return out;
}

std::string Utf8(const std::wstring& wide) {
  if (wide.empty()) return std::string();
  const int n =
      ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<std::size_t>(n), '\0');
  ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), out.data(), n, nullptr, nullptr);
  return out;
}

std::wstring SystemPath(const std::string& path) {
  std::wstring wide = Utf16(path);
  for (wchar_t& c : wide)
    if (c == L'/') c = L'\\';
  // Already in a form of its own: a device ("\\.\"), or the long form.
  if (wide.rfind(L"\\\\?\\", 0) == 0 || wide.rfind(L"\\\\.\\", 0) == 0) return wide;
  if (wide.size() < MAX_PATH - 12) return wide;
  // The long form takes only full paths, without "." and "..".
  const DWORD n = ::GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
  if (n == 0) return wide;
  std::wstring full(n, L'\0');
  full.resize(::GetFullPathNameW(wide.c_str(), n, full.data(), nullptr));
  if (full.rfind(L"\\\\", 0) == 0) return L"\\\\?\\UNC\\" + full.substr(2);
  return L"\\\\?\\" + full;
}

std::string EditorPath(const std::wstring& path) {
  std::wstring wide = path;
  if (wide.rfind(L"\\\\?\\UNC\\", 0) == 0)
    wide = L"\\\\" + wide.substr(8);
  else if (wide.rfind(L"\\\\?\\", 0) == 0)
    wide = wide.substr(4);
  for (wchar_t& c : wide)
    if (c == L'\\') c = L'/';
  return Utf8(wide);
}

void ThrowWindowsError(unsigned long error, const std::string& path) {
  int code = 0;
  switch (error) {
    case ERROR_FILE_NOT_FOUND: code = !path.empty() && FolderExists(path) ? 2 : 3; break;
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_NAME:
    case ERROR_BAD_PATHNAME:
    case ERROR_FILENAME_EXCED_RANGE:
    case ERROR_DIRECTORY:
    case ERROR_INVALID_DRIVE:
    case ERROR_BAD_NETPATH: code = 3; break;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
    case ERROR_WRITE_PROTECT:
    case ERROR_NOT_READY: code = 5; break;
    case ERROR_TOO_MANY_OPEN_FILES: code = 4; break;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
    case 1295:  // ERROR_DISK_QUOTA_EXCEEDED
      code = 101;
      break;
    default: throw IoError(static_cast<int>(error), "I/O error " + std::to_string(error));
  }
  throw IoError(code);
}

std::unique_ptr<SequentialFile> OsEnv::openForReading(const std::string& path) {
  if (path.empty()) throw IoError(3);
  Handle h(Open(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN));
  if (!h.valid()) ThrowWindowsError(::GetLastError(), path);
  // Only a regular file is read: a console, a pipe or a device is refused.
  const FileInfo info = InfoOf(h.get(), path);
  if (info.kind != FileKind::Regular && info.kind != FileKind::Link) throw IoError(5);
  return std::make_unique<WindowsSequentialFile>(h.release(), path, info.size);
}

std::unique_ptr<WritableFile> OsEnv::createNewFile(const std::string& path, bool locked) {
  // Shared for deleting, so that the file can be put in place while it is still open (and so
  // locked).
  HANDLE raw = Open(path, GENERIC_READ | GENERIC_WRITE, kShareAll, CREATE_NEW);
  if (raw == INVALID_HANDLE_VALUE) {
    const DWORD error = ::GetLastError();
    if (error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS) return nullptr;
    ThrowWindowsError(error, path);
  }
  auto file = std::make_unique<WindowsWritableFile>(raw, path);
  if (!locked) return file;
  // Between the creation and the lock another save may take the new file for a stale one: it
  // then holds the lock, or has marked the file for deletion. Either way the name is lost.
  if (!TryLock(raw) || DeletePending(raw)) return nullptr;
  return file;
}

void OsEnv::replace(const std::string& from, const std::string& to) {
  if (!::MoveFileExW(SystemPath(from).c_str(), SystemPath(to).c_str(),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
    ThrowWindowsError(::GetLastError(), to);
}

void OsEnv::remove(const std::string& path) {
  if (!::DeleteFileW(SystemPath(path).c_str())) ThrowWindowsError(::GetLastError(), path);
}

bool OsEnv::removeIfUnlocked(const std::string& path) {
  Handle h(Open(path, GENERIC_READ | DELETE, kShareAll, OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT));
  if (!h.valid()) return false;
  FileInfo info;
  try {
    info = InfoOf(h.get(), path);
  } catch (const IoError&) {
    return false;
  }
  if (info.kind != FileKind::Regular || !TryLock(h.get())) return false;
  // Marked through the handle that holds the lock: the file removed is the one looked at.
  FILE_DISPOSITION_INFO disposition{TRUE};
  return ::SetFileInformationByHandle(h.get(), FileDispositionInfo, &disposition, sizeof disposition) != 0;
}

FileInfo OsEnv::stat(const std::string& path) { return StatWith(path, 0); }

FileInfo OsEnv::lstat(const std::string& path) { return StatWith(path, FILE_FLAG_OPEN_REPARSE_POINT); }

std::optional<std::string> OsEnv::readLink(const std::string& path) {
  try {
    if (lstat(path).kind != FileKind::Link) return std::nullopt;
  } catch (const IoError&) {
    return std::nullopt;
  }
  // Where the link finally leads, as a full path: a writer that follows it lands there.
  Handle h(Open(path, 0, kShareAll, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS));
  if (!h.valid()) return std::nullopt;
  std::wstring target(32768, L'\0');
  const DWORD n = ::GetFinalPathNameByHandleW(h.get(), target.data(), static_cast<DWORD>(target.size()),
                                              FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
  if (n == 0 || n >= target.size()) return std::nullopt;
  target.resize(n);
  return EditorPath(target);
}

bool OsEnv::mayWrite(const std::string& path, const FileInfo& info) {
  if (info.permissions & FILE_ATTRIBUTE_READONLY) return false;
  Handle h(Open(path, FILE_WRITE_DATA, kShareAll, OPEN_EXISTING));
  return h.valid() || ::GetLastError() != ERROR_ACCESS_DENIED;
}

std::vector<FolderEntry> OsEnv::listFolder(const std::string& folder) {
  std::string pattern = folder;
  if (pattern.empty() || (pattern.back() != '/' && pattern.back() != '\\')) pattern += '/';
  WIN32_FIND_DATAW data;
  HANDLE find = ::FindFirstFileExW(SystemPath(pattern + "*").c_str(), FindExInfoBasic, &data, FindExSearchNameMatch,
                                   nullptr, FIND_FIRST_EX_LARGE_FETCH);
  if (find == INVALID_HANDLE_VALUE) ThrowWindowsError(::GetLastError(), folder);
  std::vector<FolderEntry> entries;
  DWORD error = ERROR_NO_MORE_FILES;
  do {
    const std::wstring name = data.cFileName;
    if (name == L"." || name == L"..") continue;
    entries.push_back({Utf8(name), (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0});
  } while (::FindNextFileW(find, &data) || (error = ::GetLastError()) != ERROR_NO_MORE_FILES);
  ::FindClose(find);
  if (error != ERROR_NO_MORE_FILES) ThrowWindowsError(error, folder);
  return entries;
}

std::vector<std::string> OsEnv::driveRoots() {
  std::vector<std::string> roots;
  const DWORD drives = ::GetLogicalDrives();
  for (int i = 0; i < 26; ++i)
    if (drives & (DWORD{1} << i)) roots.push_back(std::string(1, static_cast<char>('A' + i)) + ":/");
  return roots;
}

void OsEnv::makeFolder(const std::string& folder) {
  if (!::CreateDirectoryW(SystemPath(folder).c_str(), nullptr)) ThrowWindowsError(::GetLastError(), folder);
}

// The replace writes through to the disk itself.
void OsEnv::syncFolder(const std::string&) {}

std::string OsEnv::currentFolder() {
  std::wstring buffer(MAX_PATH, L'\0');
  for (;;) {
    const DWORD n = ::GetCurrentDirectoryW(static_cast<DWORD>(buffer.size()), buffer.data());
    if (n == 0) return std::string();
    if (n < buffer.size()) {
      buffer.resize(n);
      std::string path = EditorPath(buffer);
      // A drive's root keeps its separator ("C:/"); no other folder ends in one.
      while (path.size() > 3 && path.back() == '/') path.pop_back();
      return path;
    }
    buffer.resize(n);
  }
}

void OsEnv::setCurrentFolder(const std::string& folder) {
  if (!::SetCurrentDirectoryW(SystemPath(folder).c_str())) ThrowWindowsError(::GetLastError(), folder);
}

std::unique_ptr<FileLock> OsEnv::lockFile(const std::string& path, std::chrono::milliseconds wait) {
  const auto deadline = std::chrono::steady_clock::now() + wait;
  for (;;) {
    HANDLE raw = Open(path, GENERIC_READ | GENERIC_WRITE | DELETE, kShareAll, OPEN_ALWAYS, FILE_ATTRIBUTE_HIDDEN);
    if (raw == INVALID_HANDLE_VALUE) {
      // A file the last holder is removing refuses every open until it is gone; a folder that
      // takes no file refuses for ever, and then no other process can hold one either.
      if (::GetLastError() == ERROR_ACCESS_DENIED && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        continue;
      }
      return std::make_unique<WindowsFileLock>(INVALID_HANDLE_VALUE);
    }
    if (TryLock(raw)) {
      if (!DeletePending(raw)) return std::make_unique<WindowsFileLock>(raw);
      ::CloseHandle(raw);  // the holder before us let go of this file: the lock is on the next one
      continue;
    }
    ::CloseHandle(raw);
    if (std::chrono::steady_clock::now() >= deadline) return nullptr;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

unsigned long OsEnv::processTag() { return ::GetCurrentProcessId(); }

Env& SystemEnv() {
  static OsEnv env;
  return env;
}

}  // namespace params

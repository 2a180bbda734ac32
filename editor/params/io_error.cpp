/*
 * Turns errno values into the program's own I/O codes and texts, and throws them as IoError.
 * ThrowIoError works out code and text separately from the same errno and path, so the two can
 * differ for an errno that has no mapping.
 */
#include "params/io_error.h"

#include <cerrno>
#include <sys/stat.h>

namespace params {

IoError::IoError(int code) : Error(IoErrorMessage(code)), code_(code) {}
// Takes a text that need not be the code's own: EIO arrives here as code 5 with "I/O error 5".
IoError::IoError(int code, const std::string& message) : Error(message), code_(code) {}

std::string IoErrorMessage(int code) {
  switch (code) {
    case 2: return "File not found";
    case 3: return "Invalid filename";
    case 4: return "Too many open files";
    case 5: return "File access denied";
    case 100: return "Read beyond end of file";
    case 101: return "Disk full";
    case 106: return "Invalid numeric input";
    default: return "I/O error " + std::to_string(code);
  }
}

namespace {

// Checks the part before the last slash: "a/b.txt" asks for "a", "b.txt" for "." and "/b.txt" for
// "/".
bool FolderExists(const std::string& path) {
  const auto slash = path.find_last_of('/');
  const std::string folder = slash == std::string::npos ? std::string(".")
                             : slash == 0               ? std::string("/")
                                                        : path.substr(0, slash);
  struct stat st;
  return ::stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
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
// Must list the same errnos as the switch in IoErrorCodeFromErrno; one added only there would get
// its mapped code but a text with the raw errno.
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

}  // namespace params

#pragma once
// The editor's file error codes and their messages (2 "File not found", 101 "Disk full", ...),
// which every file failure is reported by, and the POSIX mapping onto them.
#include <string>

#include "params/error.h"

namespace params {

// An I/O failure; what() is the message of its code.
class IoError : public Error {
 public:
  explicit IoError(int code);
  IoError(int code, const std::string& message);
  int code() const noexcept { return code_; }

 private:
  int code_;
};

// 2 "File not found", 3 "Invalid filename", 4 "Too many open files",
// 5 "File access denied", 100 "Read beyond end of file", 101 "Disk full",
// 106 "Invalid numeric input", any other "I/O error <code>".
std::string IoErrorMessage(int code);

// The POSIX Env's mapping (env_posix.cpp). Maps an errno value met on path onto the codes above: ENOENT gives 3 when
// the folder of path does not exist, else 2; EACCES, EPERM, EISDIR, EROFS 5;
// EMFILE, ENFILE 4; ENOSPC, EDQUOT 101; ENAMETOOLONG, ENOTDIR 3; any other
// errno is its own code.
int IoErrorCodeFromErrno(int err, const std::string& path);

// The message for an errno value: that of its mapped code, and for an
// unmapped errno "I/O error <errno>" even when the number happens to be one of
// the codes above (EIO is 5, which is no access problem).
std::string IoErrorMessageFromErrno(int err, const std::string& path);

// Throws IoError with the mapped code and IoErrorMessageFromErrno's text.
[[noreturn]] void ThrowIoError(int err, const std::string& path);

}  // namespace params

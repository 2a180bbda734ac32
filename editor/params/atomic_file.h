#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace params {

// Writes a whole file so that a failure never leaves a half-written target:
// the bytes go to a temporary file in the target's folder, which is flushed,
// synced and renamed over the target only by commit(). A symbolic link is
// followed to its final target, so the link stays a link. An existing
// target keeps its permissions (a new one gets 0666 & ~umask) and must be
// writable. A target that exists but is not a regular file (a FIFO, a
// socket, a device) is refused with "File access denied". Before it starts, a
// writer removes the temporary files of earlier writers into the same folder
// whose process no longer runs (left by a killed save). Every failure removes the temporary file, leaves the old file
// as it was and throws the IoError of io_error.h; destroying the writer without commit() discards the temporary file.
class AtomicFileWriter {
 public:
  explicit AtomicFileWriter(const std::string& path);
  ~AtomicFileWriter();
  AtomicFileWriter(const AtomicFileWriter&) = delete;
  AtomicFileWriter& operator=(const AtomicFileWriter&) = delete;

  void write(std::string_view bytes);
  void commit();

 private:
  void flush();
  void discard() noexcept;
  [[noreturn]] void Fail(int err);

  std::string path_;    // as given, for the error mapping
  std::string target_;  // after following symbolic links
  std::string temp_;    // empty when writing the target in place
  int fd_ = -1;
  bool done_ = false;
  std::string buffer_;
};

void WriteWholeFile(const std::string& path, std::string_view bytes);

// Runs on every commit with the complete temporary file, just before it replaces the target.
// A front end whose real files live elsewhere (the browser page, which works on a copy) writes
// them there; throwing the IoError of a failure discards the temporary and keeps the target.
using ReplaceHook = std::function<void(const std::string& written, const std::string& target)>;
void SetReplaceHook(ReplaceHook hook);

}  // namespace params

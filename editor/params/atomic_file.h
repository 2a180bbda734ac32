#pragma once
// How the editor writes a file: whole or not at all, through a temporary file renamed over the
// target, so that a full disk or a killed save never leaves half a parameter file; and the lock
// that keeps two changes of one file from losing one.
#include <chrono>
#include <memory>
#include <string>
#include <string_view>

#include "params/env.h"

namespace params {

// Writes a whole file so that a failure never leaves a half-written target:
// the bytes go to a temporary file in the target's folder, which is flushed,
// synced and renamed over the target only by commit(). A symbolic link is
// followed to its final target, so the link stays a link; a loop of links is
// refused as reading it is. An existing target keeps its permissions (a new
// one gets 0666 & ~umask) and must be writable. A target that exists but is
// not a regular file (a FIFO, a socket, a device) is refused with "File access
// denied". The temporary file is held locked while it is written; before it
// starts, a writer removes the temporary files of earlier writers into the
// same folder that nobody holds locked (left by a killed save). Every failure
// removes the temporary file, leaves the old file as it was and throws the
// IoError of io_error.h; destroying the writer without commit() discards the
// temporary file.
class AtomicFileWriter {
 public:
  explicit AtomicFileWriter(const std::string& path, Env& env = CurrentEnv());
  ~AtomicFileWriter();
  AtomicFileWriter(const AtomicFileWriter&) = delete;
  AtomicFileWriter& operator=(const AtomicFileWriter&) = delete;

  void write(std::string_view bytes);
  void commit();

 private:
  void flush();
  // Runs step; a failure discards the temporary file before it goes on.
  template <class Step>
  void guarded(Step step);
  void discard() noexcept;

  Env& env_;
  std::string target_;  // after following symbolic links
  std::string temp_;
  std::unique_ptr<WritableFile> file_;
  bool done_ = false;
  std::string buffer_;
};

void WriteWholeFile(const std::string& path, std::string_view bytes);

// How long a change waits for another change of the same file.
inline constexpr std::chrono::milliseconds kChangeWait{10000};

// Held from the read of a file to the replace of its changed content, so that two changes of
// one file at once cannot lose one: the lock of a file beside the one that finally holds the
// content (".NAME.lock"), which the replace leaves alone. Waits up to wait for another change to
// end, then throws Error ("FILE is being changed by another program (its lock LOCK was held
// for 10 seconds); nothing was written").
class ChangeLock {
 public:
  explicit ChangeLock(const std::string& path, std::chrono::milliseconds wait = kChangeWait, Env& env = CurrentEnv());

 private:
  std::unique_ptr<FileLock> lock_;
};

}  // namespace params

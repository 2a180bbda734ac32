#include "params/line_reader.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "params/io_error.h"

namespace params {
namespace {
constexpr std::size_t kBufferSize = 1 << 18;
constexpr std::size_t kSmallestBuffer = 1 << 12;
constexpr char kCtrlZ = 26;
}  // namespace

CharReader::CharReader(const std::string& path) : path_(path) {
  // Without O_NONBLOCK a FIFO with no writer would hold the open for ever; a regular file
  // ignores the flag.
  fd_ = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  // ENXIO: a socket, or a device without its driver; neither is a parameter file.
  if (fd_ < 0) ThrowIoError(errno == ENXIO ? EACCES : errno, path_);
  // Only a regular file is read: a folder, a FIFO or a device (an endless /dev/zero) is refused.
  struct stat st;
  int err = 0;
  if (::fstat(fd_, &st) != 0) {
    err = errno;
  } else if (S_ISDIR(st.st_mode)) {
    err = EISDIR;
  } else if (!S_ISREG(st.st_mode)) {
    err = EACCES;
  }
  if (err != 0) {
    ::close(fd_);
    fd_ = -1;
    ThrowIoError(err, path_);
  }
  // A parameter file is read once per keyword: a small file gets a buffer of its own size
  // (one read, then the end) rather than a large one cleared on every open.
  std::size_t size = kBufferSize;
  if (S_ISREG(st.st_mode) && st.st_size >= 0 && static_cast<unsigned long long>(st.st_size) < kBufferSize)
    size = std::max(kSmallestBuffer, static_cast<std::size_t>(st.st_size) + 1);
  buffer_.resize(size);
}

CharReader::~CharReader() {
  if (fd_ >= 0) ::close(fd_);
}

bool CharReader::fill() {
  if (ended_) return false;
  for (;;) {
    const ssize_t n = ::read(fd_, buffer_.data(), buffer_.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      ThrowIoError(errno, path_);
    }
    pos_ = 0;
    len_ = static_cast<std::size_t>(n);
    if (n == 0) {
      ended_ = true;
      return false;
    }
    return true;
  }
}

int CharReader::peek() {
  if (pos_ == len_ && !fill()) return kEnd;
  const char c = buffer_[pos_];
  if (c == kCtrlZ) {
    ended_ = true;
    pos_ = len_ = 0;
    return kEnd;
  }
  return static_cast<unsigned char>(c);
}

int CharReader::get() {
  const int c = peek();
  if (c != kEnd) ++pos_;
  return c;
}

std::size_t CharReader::takeUntilLineEnd(std::string& out) {
  std::size_t taken = 0;
  for (;;) {
    if (pos_ == len_ && !fill()) return taken;
    const char* begin = buffer_.data() + pos_;
    const char* end = buffer_.data() + len_;
    // The first of the three stops, each searched only up to the one found before.
    const char* p = end;
    for (char stop : {'\n', '\r', kCtrlZ})
      if (const void* hit = std::memchr(begin, stop, static_cast<std::size_t>(p - begin)))
        p = static_cast<const char*>(hit);
    out.append(begin, p);
    taken += static_cast<std::size_t>(p - begin);
    pos_ += static_cast<std::size_t>(p - begin);
    if (p != end) return taken;
  }
}

LineReader::LineReader(const std::string& path) : in_(path) {}

bool LineReader::readLine(std::string& line) {
  line.clear();
  if (in_.peek() == CharReader::kEnd) return false;
  in_.takeUntilLineEnd(line);
  const int c = in_.get();
  if (c == '\r' && in_.peek() == '\n') in_.get();
  return true;
}

}  // namespace params

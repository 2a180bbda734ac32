#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace params {

// Buffered byte source over a file opened for reading. A Ctrl-Z (code 26)
// ends the file wherever it stands. Opening or reading failures throw the
// IoError of io_error.h; anything but a regular file (a folder, a FIFO, a
// socket, a device) gives "File access denied", without waiting on it.
class CharReader {
 public:
  static constexpr int kEnd = -1;

  explicit CharReader(const std::string& path);
  ~CharReader();
  CharReader(const CharReader&) = delete;
  CharReader& operator=(const CharReader&) = delete;

  // Next byte (0..255) without consuming it, or kEnd.
  int peek();
  // Next byte (0..255), consumed, or kEnd.
  int get();
  bool atEnd() { return peek() == kEnd; }

  // Appends the bytes up to, not including, the next CR, LF or the end of
  // the file; returns how many. Works on whole buffers, for long lines.
  std::size_t takeUntilLineEnd(std::string& out);

 private:
  bool fill();

  std::string path_;
  int fd_ = -1;
  std::vector<char> buffer_;
  std::size_t pos_ = 0;
  std::size_t len_ = 0;
  bool ended_ = false;
};

// Text file read line by line. A line ends at CR LF, a lone CR or a lone LF
// (CR LF counts once); Ctrl-Z ends the file. Bytes are kept as they are.
class LineReader {
 public:
  explicit LineReader(const std::string& path);

  // False at the end of the file (no line read). A last line without a line
  // end is still a line.
  bool readLine(std::string& line);

 private:
  CharReader in_;
};

}  // namespace params

#pragma once
// Reading a parameter file: bytes and lines as the editor takes them (CR LF, lone CR or lone
// LF, a Ctrl-Z ending the file), in as few reads as the file's size allows.
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include "params/env.h"

namespace params {

// How a line ended: CR LF, a lone CR, a lone LF, or none (Ctrl-Z or the end of the file).
enum class LineEnd { None, Cr, Lf, CrLf };

// The bytes of a line end as they stand in the file.
std::string_view LineEndText(LineEnd end);

// Buffered byte source over a file opened for reading. A Ctrl-Z (code 26)
// ends the file wherever it stands. Opening or reading failures throw the
// IoError of io_error.h; anything but a regular file (a folder, a FIFO, a
// socket, a device) gives "File access denied", without waiting on it.
class CharReader {
 public:
  static constexpr int kEnd = -1;

  explicit CharReader(const std::string& path, Env& env = CurrentEnv());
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

  // The next line, its end consumed; false at the end of the file. The view
  // points into the reader and holds until the next call on it. The file is
  // read exactly as by takeUntilLineEnd and get: the same reads, in the same
  // order.
  bool nextLine(std::string_view& line, LineEnd& end);

  // Passes over lines that cannot begin with first (a byte other than CR, LF and Ctrl-Z):
  // the next nextLine gives either the first line that does or one that goes on in the next
  // read. False at the end of the file. Reads as nextLine would have read the lines passed over.
  bool skipLinesNotBeginningWith(char first);

  struct Storage;

 private:
  bool fill();
  std::size_t nextStop();

  std::unique_ptr<Storage> storage_;
  std::unique_ptr<SequentialFile> file_;
  char* buffer_ = nullptr;  // storage_'s, at least readSize_ bytes
  std::size_t readSize_ = 0;
  std::size_t pos_ = 0;
  std::size_t len_ = 0;
  // Where the next LF, CR and Ctrl-Z stand in the buffer (len_ for none), each found once
  // per occurrence rather than once per line.
  std::size_t stops_[3] = {0, 0, 0};
  bool ended_ = false;
};

// Text file read line by line. A line ends at CR LF, a lone CR or a lone LF
// (CR LF counts once); Ctrl-Z ends the file. Bytes are kept as they are.
class LineReader {
 public:
  explicit LineReader(const std::string& path, Env& env = CurrentEnv());

  // False at the end of the file (no line read). A last line without a line
  // end is still a line.
  bool readLine(std::string& line);
  // The same, as a view that holds until the next call; end tells how the line ended.
  bool readLine(std::string_view& line, LineEnd& end) { return in_.nextLine(line, end); }
  bool readLine(std::string_view& line) {
    LineEnd end;
    return in_.nextLine(line, end);
  }
  bool skipLinesNotBeginningWith(char first) { return in_.skipLinesNotBeginningWith(first); }

 private:
  CharReader in_;
};

}  // namespace params

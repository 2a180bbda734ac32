#include "params/line_reader.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <vector>

namespace params {

// What a reader allocates, kept for the next one: the freeform reader opens its file once per
// keyword, and a fresh buffer for each open would cost more than the scan.
struct CharReader::Storage {
  std::vector<char> buffer;  // never shrunk, so a regrown part is not cleared again
  std::string spill;         // a line that crosses the end of the buffer
};

namespace {

// The last c in the n bytes at s, or null.
const void* LastOf(const char* s, char c, std::size_t n) {
#ifdef _WIN32
  while (n-- > 0)
    if (s[n] == c) return s + n;
  return nullptr;
#else
  return ::memrchr(s, c, n);
#endif
}

constexpr std::size_t kBufferSize = 1 << 18;
constexpr std::size_t kSmallestBuffer = 1 << 12;
constexpr char kCtrlZ = 26;
constexpr char kStopBytes[3] = {'\n', '\r', kCtrlZ};

// The place of the first c in buffer[from, to), or to.
std::size_t Find(const char* buffer, std::size_t from, std::size_t to, char c) {
  const void* hit = std::memchr(buffer + from, c, to - from);
  return hit ? static_cast<std::size_t>(static_cast<const char*>(hit) - buffer) : to;
}

// One spare per thread is enough: readers of one thread rarely overlap.
thread_local std::unique_ptr<CharReader::Storage> t_spare;

std::unique_ptr<CharReader::Storage> TakeStorage() {
  if (t_spare) return std::move(t_spare);
  return std::make_unique<CharReader::Storage>();
}

void GiveBack(std::unique_ptr<CharReader::Storage> s) {
  if (!s || t_spare) return;
  // A very long line's copy is not worth keeping.
  if (s->spill.capacity() > kBufferSize) std::string().swap(s->spill);
  t_spare = std::move(s);
}
}  // namespace

std::string_view LineEndText(LineEnd end) {
  switch (end) {
    case LineEnd::Cr: return "\r";
    case LineEnd::Lf: return "\n";
    case LineEnd::CrLf: return "\r\n";
    case LineEnd::None: break;
  }
  return {};
}

CharReader::CharReader(const std::string& path, Env& env) : storage_(TakeStorage()) {
  file_ = env.openForReading(path);
  // A small file is read in one read of its own size (then the end), a large one in pieces.
  readSize_ = kBufferSize;
  if (file_->size() < kBufferSize) readSize_ = std::max(kSmallestBuffer, static_cast<std::size_t>(file_->size()) + 1);
  if (storage_->buffer.size() < readSize_) storage_->buffer.resize(readSize_);
  buffer_ = storage_->buffer.data();
}

CharReader::~CharReader() {
  file_.reset();
  GiveBack(std::move(storage_));
}

bool CharReader::fill() {
  if (ended_) return false;
  len_ = file_->read(buffer_, readSize_);
  pos_ = 0;
  if (len_ == 0) {
    ended_ = true;
    return false;
  }
  for (int i = 0; i < 3; ++i) stops_[i] = Find(buffer_, 0, len_, kStopBytes[i]);
  return true;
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

std::size_t CharReader::nextStop() {
  std::size_t stop = len_;
  for (int i = 0; i < 3; ++i) {
    if (stops_[i] < pos_) stops_[i] = Find(buffer_, pos_, len_, kStopBytes[i]);
    stop = std::min(stop, stops_[i]);
  }
  return stop;
}

std::size_t CharReader::takeUntilLineEnd(std::string& out) {
  std::size_t taken = 0;
  for (;;) {
    if (pos_ == len_ && !fill()) return taken;
    const std::size_t stop = nextStop();
    out.append(buffer_ + pos_, stop - pos_);
    taken += stop - pos_;
    const bool found = stop != len_;
    pos_ = stop;
    if (found) return taken;
  }
}

bool CharReader::nextLine(std::string_view& line, LineEnd& end) {
  if (peek() == kEnd) return false;
  std::string& spill = storage_->spill;
  const std::size_t stop = nextStop();
  if (stop == len_) {
    // The line goes on in the next read; its end is taken as get and peek take it.
    spill.assign(buffer_ + pos_, len_ - pos_);
    pos_ = len_;
    takeUntilLineEnd(spill);
    line = spill;
    const int c = get();
    end = c == '\n' ? LineEnd::Lf : c == '\r' ? LineEnd::Cr : LineEnd::None;
    if (c == '\r' && peek() == '\n') {
      get();
      end = LineEnd::CrLf;
    }
    return true;
  }
  line = {buffer_ + pos_, stop - pos_};
  pos_ = stop + 1;
  switch (buffer_[stop]) {
    case '\n': end = LineEnd::Lf; break;
    case '\r':
      end = LineEnd::Cr;
      if (pos_ == len_) {
        // An LF after a CR at the end of the buffer is looked for in the next read, which
        // overwrites the buffer the line stands in.
        spill.assign(line);
        line = spill;
        if (peek() == '\n') {
          get();
          end = LineEnd::CrLf;
        }
      } else if (buffer_[pos_] == '\n') {
        ++pos_;
        end = LineEnd::CrLf;
      }
      break;
    default:  // Ctrl-Z: the end of the file
      end = LineEnd::None;
      ended_ = true;
      pos_ = len_ = 0;
      break;
  }
  return true;
}

bool CharReader::skipLinesNotBeginningWith(char first) {
  bool crAtEdge = false;
  for (;;) {
    if (pos_ == len_) {
      if (!fill()) return false;
      // An LF at the start of a read belongs to a CR that ended the read before.
      if (crAtEdge && buffer_[0] == '\n') ++pos_;
      crAtEdge = false;
      continue;
    }
    // pos_ is at the start of a line. A line may begin with first only where first follows a
    // line end; lines after a Ctrl-Z do not count.
    if (stops_[2] < pos_) stops_[2] = Find(buffer_, pos_, len_, kCtrlZ);
    const std::size_t ctrlZ = stops_[2];
    for (std::size_t at = pos_; at < ctrlZ;) {
      at = Find(buffer_, at, ctrlZ, first);
      if (at == ctrlZ) break;
      if (at == pos_ || buffer_[at - 1] == '\n' || buffer_[at - 1] == '\r') {
        pos_ = at;
        return true;
      }
      ++at;
    }
    if (ctrlZ != len_) {
      ended_ = true;
      pos_ = len_ = 0;
      return false;
    }
    // None in this read: on at the start of its last line, which may go on in the next read.
    const void* lf = LastOf(buffer_ + pos_, '\n', len_ - pos_);
    const void* cr = LastOf(buffer_ + pos_, '\r', len_ - pos_);
    if (!lf && !cr) return true;
    const std::size_t last =
        static_cast<std::size_t>(static_cast<const char*>(std::max(lf, cr, std::less<>())) - buffer_);
    pos_ = last + 1;
    crAtEdge = buffer_[last] == '\r';
  }
}

LineReader::LineReader(const std::string& path, Env& env) : in_(path, env) {}

bool LineReader::readLine(std::string& line) {
  std::string_view view;
  LineEnd end;
  if (!in_.nextLine(view, end)) {
    line.clear();
    return false;
  }
  line.assign(view);
  return true;
}

}  // namespace params

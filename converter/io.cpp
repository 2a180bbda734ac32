#include "io.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <vector>

#include "progress.hpp"

namespace zorbel {

namespace {

// The large texts go past the output buffer in one write; it gathers only the small pieces.
constexpr std::size_t kOutputBuffer = 1 << 16;
constexpr std::size_t kInputBuffer = 1 << 20;
constexpr std::size_t kSmallestInputBuffer = 1 << 12;

// Open outputs, so that a failure exit leaves what was written so far in place.
std::mutex g_open_mutex;
std::vector<OutputFile*> g_open_outputs;

void register_output(OutputFile* f) {
    std::lock_guard<std::mutex> lock(g_open_mutex);
    g_open_outputs.push_back(f);
}

void unregister_output(OutputFile* f) {
    std::lock_guard<std::mutex> lock(g_open_mutex);
    for (auto it = g_open_outputs.begin(); it != g_open_outputs.end(); ++it) {
        if (*it == f) {
            g_open_outputs.erase(it);
            return;
        }
    }
}

bool write_all(int fd, const char* p, std::size_t n) {
    while (n > 0) {
        ssize_t w = ::write(fd, p, n);
        if (w < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        p += w;
        n -= static_cast<std::size_t>(w);
    }
    return true;
}

}  // namespace

void abort_program(const std::string& message) {
    // The message starts on a clean line, also where both streams share a terminal.
    progress::erase_for_exit();
    {
        std::lock_guard<std::mutex> lock(g_open_mutex);
        for (OutputFile* f : g_open_outputs) f->flush_quietly();
    }
    std::fwrite(message.data(), 1, message.size(), stdout);
    // Every stream (standard output, the debug log) flushed by hand, then out at once: the
    // failure may come from a writer thread while the sort still runs on the main one.
    std::fflush(nullptr);
    std::_Exit(1);
}

void abort_cannot_write(const std::string& name) {
    abort_program("cannot write output matrix file " + name + "\nAborting Program.");
}

void abort_cannot_create(const std::string& name) {
    abort_program("cannot create output matrix file " + name + "\nAborting Program.");
}

OutputFile::~OutputFile() {
    if (fd_ >= 0) {
        unregister_output(this);
        ::close(fd_);
    }
}

bool OutputFile::create(const std::string& name) {
    name_ = name;
    fd_ = ::open(name.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd_ < 0) return false;
    struct stat st;
    regular_ = ::fstat(fd_, &st) == 0 && S_ISREG(st.st_mode);
    cap_ = kOutputBuffer;
    buf_.reset(new char[cap_]);
    len_ = 0;
    register_output(this);
    return true;
}

void OutputFile::flush() {
    if (len_ == 0) return;
    std::size_t n = len_;
    len_ = 0;
    if (!write_all(fd_, buf_.get(), n)) abort_cannot_write(name_);
}

void OutputFile::write_through(const char* p, std::size_t n) {
    if (!write_all(fd_, p, n)) abort_cannot_write(name_);
}

void OutputFile::write_at(const char* p, std::size_t n, long long off) {
    while (n > 0) {
        ssize_t w = ::pwrite(fd_, p, n, static_cast<off_t>(off));
        if (w < 0) {
            if (errno == EINTR) continue;
            abort_cannot_write(name_);
        }
        p += w;
        n -= static_cast<std::size_t>(w);
        off += w;
    }
}

void OutputFile::flush_quietly() {
    if (fd_ >= 0 && len_ > 0) {
        write_all(fd_, buf_.get(), len_);
        len_ = 0;
    }
}

void OutputFile::close() {
    if (fd_ < 0) return;
    flush();
    unregister_output(this);
    int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0 && errno != EINTR) abort_cannot_write(name_);
}

InputFile::~InputFile() {
    if (fd_ >= 0) ::close(fd_);
}

bool InputFile::open(const std::string& name) {
    name_ = name;
    fd_ = ::open(name.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd_ < 0) return false;
    struct stat st;
    if (::fstat(fd_, &st) == 0 && S_ISREG(st.st_mode)) regular_size_ = st.st_size;
    // A small file gets a buffer of its own size: one read, and nothing large to clear.
    cap_ = kInputBuffer;
    if (regular_size_ >= 0 && static_cast<unsigned long long>(regular_size_) < kInputBuffer)
        cap_ = std::max(kSmallestInputBuffer, static_cast<std::size_t>(regular_size_) + 1);
    buf_.reset(new char[cap_]);
    return true;
}

void InputFile::close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

bool InputFile::fill(std::size_t want) {
    if (eof_) return false;
    if (beg_ > 0) {
        std::memmove(buf_.get(), buf_.get() + beg_, end_ - beg_);
        end_ -= beg_;
        beg_ = 0;
    }
    // No more room than the rest of a regular file needs (one byte more sees its end).
    if (regular_size_ >= 0 && read_ <= static_cast<unsigned long long>(regular_size_))
        want = std::min<std::size_t>(want, end_ + static_cast<std::size_t>(regular_size_ - read_) + 1);
    if (want > cap_ || end_ == cap_) {
        std::size_t ncap = cap_;
        while (ncap < want || ncap == end_) ncap *= 2;
        std::unique_ptr<char[]> nbuf(new char[ncap]);
        std::memcpy(nbuf.get(), buf_.get(), end_);
        buf_ = std::move(nbuf);
        cap_ = ncap;
    }
    std::size_t before = end_;
    while (end_ < want || end_ == before) {
        ssize_t r = ::read(fd_, buf_.get() + end_, cap_ - end_);
        if (r < 0) {
            if (errno == EINTR) continue;
            abort_program("cannot read input matrix file " + name_ + "\nAborting Program.");
        }
        if (r == 0) {
            eof_ = true;
            break;
        }
        end_ += static_cast<std::size_t>(r);
        read_ += static_cast<unsigned long long>(r);
        progress::add_bytes_read(static_cast<std::uint64_t>(r));
        if (end_ == cap_) break;
    }
    return end_ > before;
}

bool InputFile::next_line(std::string_view& line) {
    std::size_t scanned = beg_;
    for (;;) {
        const char* b = buf_.get();
        const void* nl = std::memchr(b + scanned, '\n', end_ - scanned);
        if (nl) {
            std::size_t pos = static_cast<std::size_t>(static_cast<const char*>(nl) - b);
            line = strip_cr(std::string_view(b + beg_, pos - beg_));
            beg_ = pos + 1;
            return true;
        }
        std::size_t have = end_ - beg_;
        if (!fill(have + 1)) {
            if (end_ == beg_) return false;
            // The last line has no LF, so a CR at its end is no line end.
            line = std::string_view(buf_.get() + beg_, end_ - beg_);
            beg_ = end_;
            return true;
        }
        scanned = beg_ + have;
    }
}

bool InputFile::next_block(const char*& begin, const char*& end, std::size_t want) {
    if (end_ - beg_ < want) fill(want);
    std::size_t scan_from = beg_;
    for (;;) {
        const char* b = buf_.get();
        // The last LF of what is there ends the block.
        std::size_t i = end_;
        while (i > scan_from && b[i - 1] != '\n') --i;
        if (i > scan_from) {
            begin = b + beg_;
            end = b + i;
            beg_ = i;
            return true;
        }
        std::size_t have = end_ - beg_;
        if (!fill(have + want)) {
            if (end_ == beg_) return false;
            begin = buf_.get() + beg_;
            end = buf_.get() + end_;
            beg_ = end_;
            return true;
        }
        scan_from = beg_ + have;
    }
}

bool same_file(int fd, const std::string& path) {
    struct stat a, b;
    if (::fstat(fd, &a) != 0 || ::stat(path.c_str(), &b) != 0) return false;
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

void open_input(InputFile& in, const std::string& input, std::initializer_list<const std::string*> outputs) {
    if (!in.open(input)) abort_program("input matrix file " + input + " not found\nAborting Program.");
    progress::start(in.regular_size());
    for (const std::string* output : outputs)
        if (same_file(in.fd(), *output))
            abort_program("input and output matrix files are the same file " + *output + "\nAborting Program.");
}

}  // namespace zorbel

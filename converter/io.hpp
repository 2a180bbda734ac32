// File access for the converter: whole-line reading of any length in large blocks,
// buffered output with every write checked, and the failure exit.
#pragma once

#include <cstddef>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>

namespace zorbel {

// Prints `message` (which ends with "Aborting Program." and no line end) on standard
// output after flushing every open output file, and ends the process with status 1.
[[noreturn]] void abort_program(const std::string& message);
[[noreturn]] void abort_cannot_write(const std::string& name);
[[noreturn]] void abort_cannot_create(const std::string& name);

class OutputFile {
public:
    OutputFile() = default;
    ~OutputFile();
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    // Creates or replaces the file; false when it cannot be created.
    bool create(const std::string& name);
    bool is_regular() const { return regular_; }

    void write(const char* p, std::size_t n) {
        if (n == 0) return;
        if (n > cap_ - len_) {
            flush();
            if (n >= cap_) {
                write_through(p, n);
                return;
            }
        }
        std::memcpy(buf_.get() + len_, p, n);
        len_ += n;
    }
    void write(std::string_view s) { write(s.data(), s.size()); }
    // Writes `n` bytes at file offset `off` (a regular file only), past the buffer.
    void write_at(const char* p, std::size_t n, long long off);
    // Flushes and closes; a failure at either step aborts with the write message.
    void close();
    // Flushes what is buffered, ignoring errors: used on the way out of a failure.
    void flush_quietly();

    // Writes out what is buffered now.
    void flush();

private:
    void write_through(const char* p, std::size_t n);

    int fd_ = -1;
    bool regular_ = false;
    std::string name_;
    std::unique_ptr<char[]> buf_;
    std::size_t cap_ = 0;
    std::size_t len_ = 0;
};

class InputFile {
public:
    InputFile() = default;
    ~InputFile();
    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;

    // False when the file cannot be opened.
    bool open(const std::string& name);
    int fd() const { return fd_; }
    // Size of a regular file, -1 otherwise.
    long long regular_size() const { return regular_size_; }

    // The next line without its line end (LF, or CR LF); false at the end of the file.
    // The view stays valid until the next call.
    bool next_line(std::string_view& line);
    // A block of whole lines of about `want` bytes or more, each ending with LF except
    // perhaps the file's last; false at the end of the file. Valid until the next call.
    bool next_block(const char*& begin, const char*& end, std::size_t want);
    void close();

private:
    // Reads more after compacting; false at the end of the file.
    bool fill(std::size_t want);

    int fd_ = -1;
    long long regular_size_ = -1;
    std::string name_;
    std::unique_ptr<char[]> buf_;
    std::size_t cap_ = 0;
    std::size_t beg_ = 0;
    std::size_t end_ = 0;
    bool eof_ = false;
    unsigned long long read_ = 0;  // bytes read so far
};

// True when `path` names the same file (device and inode) as the open descriptor `fd`.
bool same_file(int fd, const std::string& path);

// Opens the input, or ends the run with the not-found message; then, before anything is
// created, ends the run when any of `outputs` is the input itself.
void open_input(InputFile& in, const std::string& input, std::initializer_list<const std::string*> outputs);

// Drops a CR directly before the line's end (the LF already removed).
inline std::string_view strip_cr(std::string_view line) {
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    return line;
}

}  // namespace zorbel

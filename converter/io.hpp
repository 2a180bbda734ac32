// File access for the converter: whole-line reading of any length in large blocks,
// buffered outputs put in place whole at the end of a run, and the failure exit.
#pragma once

#include <cstddef>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>

#include "platform.hpp"

namespace zorbel {

// Prints the failure message `before` + `name` + `after`, then "\nAborting Program.", on
// standard output and ends the process with status 1. Before that the progress line is
// erased, outputs written directly get what is buffered, and every temporary output is
// removed, so that the run's outputs are as they were before it. From any thread; it
// allocates nothing, so it also serves when memory has run out.
[[noreturn]] void abort_program(std::string_view before, std::string_view name, std::string_view after = "");
[[noreturn]] void abort_cannot_write(const std::string& name);
[[noreturn]] void abort_cannot_create(const std::string& name);
// Memory or a thread could not be had: the message names the input being converted.
[[noreturn]] void abort_not_enough_memory();

// An output of the run: written to a temporary file beside it (or directly, when it is no
// regular file), buffered, every write checked; put in place by commit_outputs.
class OutputFile {
public:
    OutputFile() = default;
    ~OutputFile();
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    // False when the output cannot be created.
    bool create(const std::string& name);
    bool is_regular() const { return file_.regular; }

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
    // Writes out what is buffered now; a failure aborts with the write message.
    void flush();
    // Flushes what is buffered, ignoring errors: used on the way out of a failure.
    void flush_quietly();

private:
    friend void commit_outputs();
    friend void abort_program(std::string_view, std::string_view, std::string_view);
    void write_through(const char* p, std::size_t n);

    platform::Output file_;
    std::string name_;
    std::unique_ptr<char[]> buf_;
    std::size_t cap_ = 0;
    std::size_t len_ = 0;
};

// The run is complete: flushes every output and puts each in place, in the order they
// were created, with interrupts held and old files kept aside so that all or none are
// replaced. A failure aborts with the write message of that output; once all are in place,
// an interrupt no longer ends the run.
void commit_outputs();

// The input being converted, named by the memory message (copied).
void set_input_name(const std::string& input);

// Removes every temporary output (the run ends without a conversion, e.g. with the usage).
void discard_outputs();

class InputFile {
public:
    InputFile() = default;
    ~InputFile();
    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;

    // False when the file cannot be opened.
    bool open(const std::string& name);
    const std::string& name() const { return name_; }
    platform::File file() const { return fd_; }
    // Size of a regular file, -1 otherwise.
    long long regular_size() const { return regular_size_; }

    // The next line without its line end (LF, or CR LF); false at the end of the file.
    // The view stays valid until the next call.
    bool next_line(std::string_view& line);
    // A block of whole lines of about `want` bytes or more, each ending with LF except
    // perhaps the file's last; false at the end of the file. Valid until the next call.
    bool next_block(const char*& begin, const char*& end, std::size_t want);
    // The same block in `buffer` (grown as needed; `room` is its size), returning its length,
    // 0 at the end of the file: what is buffered is copied there and the rest read straight
    // into it, so that the block's bytes are copied once.
    std::size_t next_block_into(std::unique_ptr<char[]>& buffer, std::size_t& room, std::size_t want);
    // Reads a regular file again from its start, without counting the bytes in the progress
    // line a second time; false when the file cannot be read again.
    bool rewind();
    void close();

private:
    // Reads more after compacting; false at the end of the file.
    bool fill(std::size_t want);
    // One read of at most `room` bytes into `at`, counted; 0 at the end of the file (eof_ set).
    std::size_t read_into(char* at, std::size_t room);

    platform::File fd_ = platform::kNoFile;
    long long regular_size_ = -1;
    std::string name_;
    std::unique_ptr<char[]> buf_;
    std::size_t cap_ = 0;
    std::size_t beg_ = 0;
    std::size_t end_ = 0;
    bool eof_ = false;
    bool again_ = false;           // read a second time: no progress
    unsigned long long read_ = 0;  // bytes read so far
};

// Opens the input, or ends the run with the not-found message; then, before anything is
// created, ends the run when any of `outputs` is the input itself.
void open_input(InputFile& in, const std::string& input, std::initializer_list<const std::string*> outputs);

// Drops a CR directly before the line's end (the LF already removed).
inline std::string_view strip_cr(std::string_view line) {
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    return line;
}

}  // namespace zorbel

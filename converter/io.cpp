#include "io.hpp"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>
#include <vector>

#include "progress.hpp"

namespace zorbel {

namespace {

// The large texts go past the output buffer in one write; it gathers only the small pieces.
constexpr std::size_t kOutputBuffer = 1 << 16;
constexpr std::size_t kInputBuffer = 1 << 20;
constexpr std::size_t kSmallestInputBuffer = 1 << 12;

// The run's open outputs, in the order they were created. Never freed: an output may be
// unregistered by a destructor at exit.
std::mutex g_open_mutex;
std::vector<OutputFile*>& open_outputs() {
    static auto* outputs = new std::vector<OutputFile*>;
    return *outputs;
}

void register_output(OutputFile* f) {
    std::lock_guard<std::mutex> lock(g_open_mutex);
    open_outputs().push_back(f);
}

void unregister_output(OutputFile* f) {
    std::lock_guard<std::mutex> lock(g_open_mutex);
    auto& outputs = open_outputs();
    for (auto it = outputs.begin(); it != outputs.end(); ++it) {
        if (*it == f) {
            outputs.erase(it);
            return;
        }
    }
}

// The input being converted, for the memory message: a copy of its own, since that message is
// made after unwinding, when the command line it came from may be gone. Never freed.
std::string& input_name() {
    static auto* name = new std::string;
    return *name;
}

void say_raw(std::string_view s) { std::fwrite(s.data(), 1, s.size(), stdout); }

}  // namespace

void abort_program(std::string_view before, std::string_view name, std::string_view after) {
    // One failure is reported; a second thread failing meanwhile waits for the exit.
    static std::atomic<bool> aborting{false};
    if (aborting.exchange(true))
        for (;;) std::this_thread::sleep_for(std::chrono::seconds(1));
    // The message starts on a clean line, also where both streams share a terminal.
    progress::erase_for_exit();
    {
        // A failure while the lock is held (none allocates or writes) cannot happen, so
        // waiting for it is safe; other threads may still be writing, and are ended below.
        std::lock_guard<std::mutex> lock(g_open_mutex);
        for (OutputFile* f : open_outputs())
            if (f->file_.temporary.empty()) f->flush_quietly();
        platform::discard_temporaries();
    }
    say_raw(before);
    say_raw(name);
    say_raw(after);
    say_raw("\nAborting Program.");
    // Every stream flushed by hand, then out at once: the failure may come from a writer
    // thread while the sort still runs on the main one.
    std::fflush(nullptr);
    std::_Exit(1);
}

void abort_cannot_write(const std::string& name) { abort_program("cannot write output matrix file ", name); }

void abort_cannot_create(const std::string& name) { abort_program("cannot create output matrix file ", name); }

void abort_not_enough_memory() { abort_program("not enough memory to convert input matrix file ", input_name()); }

OutputFile::~OutputFile() {
    if (file_.file != platform::kNoFile) {
        unregister_output(this);
        platform::discard_output(file_);
    }
}

bool OutputFile::create(const std::string& name) {
    name_ = name;
    cap_ = kOutputBuffer;
    buf_.reset(new char[cap_]);
    len_ = 0;
    if (!platform::create_output(name, file_)) return false;
    register_output(this);
    return true;
}

void OutputFile::flush() {
    if (len_ == 0) return;
    std::size_t n = len_;
    len_ = 0;
    if (!platform::write_all(file_.file, buf_.get(), n)) abort_cannot_write(name_);
}

void OutputFile::write_through(const char* p, std::size_t n) {
    if (!platform::write_all(file_.file, p, n)) abort_cannot_write(name_);
}

void OutputFile::write_at(const char* p, std::size_t n, long long off) {
    if (!platform::write_all_at(file_.file, p, n, off)) abort_cannot_write(name_);
}

void OutputFile::flush_quietly() {
    if (file_.file != platform::kNoFile && len_ > 0) {
        platform::write_all(file_.file, buf_.get(), len_);
        len_ = 0;
    }
}

namespace {

// After a failure part way: the target of an output of several gets what it held before the
// run (`replaced`: the new file is in place); a target the run made is removed.
void put_back(platform::Output& out, bool replaced) {
    if (out.aside.empty()) {
        if (replaced && !out.copy) platform::remove_file(out.target);
    } else if (!replaced && !out.moved) {
        platform::remove_file(out.aside);
    } else {
        platform::move_over(out.aside, out.target);
    }
}

}  // namespace

void commit_outputs() {
    std::vector<OutputFile*> outputs;
    {
        std::lock_guard<std::mutex> lock(g_open_mutex);
        outputs = open_outputs();
    }
    for (OutputFile* f : outputs) f->flush();
    platform::hold_interrupts();
    // With several files to replace, each old one is kept aside until all are in place, and
    // put back after a failure part way: all are replaced or none.
    std::vector<OutputFile*> replacing;
    for (OutputFile* f : outputs)
        if (!f->file_.temporary.empty()) replacing.push_back(f);
    const auto fail = [&](OutputFile* failed, std::size_t set_aside, std::size_t replaced) {
        for (std::size_t i = 0; i < set_aside; ++i) put_back(replacing[i]->file_, i < replaced);
        abort_cannot_write(failed->name_);
    };
    if (replacing.size() > 1)
        for (std::size_t i = 0; i < replacing.size(); ++i)
            if (!platform::set_aside(replacing[i]->file_)) fail(replacing[i], i, 0);
    const std::size_t aside = replacing.size() > 1 ? replacing.size() : 0;
    std::size_t replaced = 0;
    for (OutputFile* f : outputs) {
        unregister_output(f);
        const bool replacing_this = !f->file_.temporary.empty();
        if (!platform::commit_output(f->file_)) fail(f, aside, replaced);
        if (replacing_this) ++replaced;
    }
    for (OutputFile* f : replacing)
        if (!f->file_.aside.empty()) platform::remove_file(f->file_.aside);
    platform::outputs_in_place();
}

void set_input_name(const std::string& input) { input_name() = input; }

void discard_outputs() { platform::discard_temporaries(); }

InputFile::~InputFile() { close(); }

bool InputFile::open(const std::string& name) {
    name_ = name;
    fd_ = platform::open_for_reading(name);
    if (fd_ == platform::kNoFile) return false;
    regular_size_ = platform::regular_size(fd_);
    // A small file gets a buffer of its own size: one read, and nothing large to clear.
    cap_ = kInputBuffer;
    if (regular_size_ >= 0 && static_cast<unsigned long long>(regular_size_) < kInputBuffer)
        cap_ = std::max(kSmallestInputBuffer, static_cast<std::size_t>(regular_size_) + 1);
    buf_.reset(new char[cap_]);
    return true;
}

bool InputFile::rewind() {
    if (fd_ == platform::kNoFile || regular_size_ < 0 || !platform::rewind(fd_)) return false;
    beg_ = end_ = 0;
    eof_ = false;
    again_ = true;
    read_ = 0;
    return true;
}

void InputFile::close() {
    if (fd_ != platform::kNoFile) platform::close(fd_);
    fd_ = platform::kNoFile;
}

std::size_t InputFile::read_into(char* at, std::size_t room) {
    long long r = platform::read_some(fd_, at, room);
    if (r < 0) abort_program("cannot read input matrix file ", name_);
    if (r == 0) eof_ = true;
    read_ += static_cast<unsigned long long>(r);
    if (!again_) progress::add_bytes_read(static_cast<std::uint64_t>(r));
    return static_cast<std::size_t>(r);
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
        const std::size_t r = read_into(buf_.get() + end_, cap_ - end_);
        if (r == 0) break;
        end_ += r;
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

std::size_t InputFile::next_block_into(std::unique_ptr<char[]>& buffer, std::size_t& room, std::size_t want) {
    std::size_t len = end_ - beg_;
    if (room < std::max(want, len) + want / 2) {
        room = std::max(want, len) + want / 2;
        buffer.reset(new char[room]);
    }
    std::memcpy(buffer.get(), buf_.get() + beg_, len);
    beg_ = end_ = 0;
    std::size_t scan_from = 0;
    for (;;) {
        // No more than `want`: a larger piece would only take more memory for its text.
        while (!eof_ && len < want) len += read_into(buffer.get() + len, want - len);
        // The last LF of what is there ends the block; what follows it waits for the next.
        std::size_t i = len;
        while (i > scan_from && buffer[i - 1] != '\n') --i;
        if (i > scan_from) {
            const std::size_t rest = len - i;
            if (rest > cap_) {
                buf_.reset(new char[rest]);
                cap_ = rest;
            }
            std::memcpy(buf_.get(), buffer.get() + i, rest);
            end_ = rest;
            return i;
        }
        if (eof_) return len;
        // A line longer than the room: more room, and only the new bytes to search.
        std::unique_ptr<char[]> more(new char[2 * room]);
        std::memcpy(more.get(), buffer.get(), len);
        buffer = std::move(more);
        room *= 2;
        scan_from = len;
        want = room;
    }
}

void open_input(InputFile& in, const std::string& input, std::initializer_list<const std::string*> outputs) {
    set_input_name(input);
    if (!in.open(input)) abort_program("input matrix file ", input, " not found");
    progress::start(in.regular_size());
    for (const std::string* output : outputs)
        if (platform::same_file(in.file(), *output))
            abort_program("input and output matrix files are the same file ", *output);
}

}  // namespace zorbel

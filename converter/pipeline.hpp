// Helpers of the conversions' parallel passes: how many workers, running them, cutting a
// block of lines into pieces, walking the lines of a piece, and each worker's output text.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <memory>
#include <new>
#include <system_error>
#include <thread>
#include <vector>

#include "io.hpp"

namespace zorbel {

// The processors this process may use, from 1 to 8.
unsigned worker_count();

// Runs f; running out of memory or threads in it ends the run with the memory message
// (no exception may leave a thread, nor unwind past threads still running).
template <class F>
void run_guarded(F&& f) {
    try {
        f();
    } catch (const std::bad_alloc&) {
        abort_not_enough_memory();
    } catch (const std::system_error&) {
        abort_not_enough_memory();
    }
}

// Runs body on a new thread; false when no thread can start (the caller then does the work
// itself). Running out of memory inside it ends the run with the memory message.
template <class F>
bool start_thread(std::thread& thread, F&& body) {
    try {
        thread = std::thread([body]() mutable { run_guarded(body); });
        return true;
    } catch (const std::system_error&) {
        return false;
    }
}

// Calls work(t) for t in [0, count), work(0) on the calling thread, and on it too every
// part whose thread could not start: fewer threads rather than a failure.
template <class F>
void run_parallel(unsigned count, F&& work) {
    std::vector<std::thread> threads(count > 0 ? count - 1 : 0);
    unsigned started = 1;
    while (started < count && start_thread(threads[started - 1], [&work, t = started] { work(t); })) ++started;
    run_guarded([&] {
        if (count > 0) work(0);
        for (unsigned t = started; t < count; ++t) work(t);
    });
    for (unsigned t = 1; t < started; ++t) threads[t - 1].join();
}

struct Span {
    const char* begin;
    const char* end;
};

// Cuts [b, e) of whole lines into `parts` pieces of whole lines, in order.
std::vector<Span> split_lines(const char* b, const char* e, unsigned parts);

// The line that starts at s, in [s, e): where its text ends, the line end (LF, CR LF)
// removed, and where the next line starts (past e when it was the last).
struct LineExtent {
    const char* content_end;
    const char* next;
};

inline LineExtent line_extent(const char* s, const char* e) {
    const void* nl = std::memchr(s, '\n', static_cast<std::size_t>(e - s));
    const char* le = nl ? static_cast<const char*>(nl) : e;
    // Only a CR directly before the LF belongs to the line end.
    return {(nl && le > s && le[-1] == '\r') ? le - 1 : le, le + 1};
}

// Calls line(begin, end) for each line of the span, the line end (LF, CR LF) removed.
template <class F>
void for_each_line(const char* s, const char* e, F&& line) {
    while (s < e) {
        const LineExtent l = line_extent(s, e);
        line(s, l.content_end);
        s = l.next;
    }
}

// A growable text buffer for one worker's output; a cache line of its own, since workers
// update theirs side by side for every line.
class alignas(64) TextBuffer {
public:
    char* room(std::size_t n) {
        if (cap_ - len_ < n) {
            std::size_t ncap = std::max<std::size_t>(cap_ * 2, len_ + n + (1 << 16));
            std::unique_ptr<char[]> nb(new char[ncap]);
            if (len_) std::memcpy(nb.get(), buf_.get(), len_);
            buf_ = std::move(nb);
            cap_ = ncap;
        }
        return buf_.get() + len_;
    }
    void commit(char* end) { len_ = static_cast<std::size_t>(end - buf_.get()); }
    void clear() { len_ = 0; }
    const char* data() const { return buf_.get(); }
    std::size_t size() const { return len_; }

private:
    std::unique_ptr<char[]> buf_;
    std::size_t cap_ = 0;
    std::size_t len_ = 0;
};

}  // namespace zorbel

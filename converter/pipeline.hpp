// Helpers of the conversions' parallel passes: how many workers, running them, cutting a
// block of lines into pieces, walking the lines of a piece, and each worker's output text.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>

namespace zorbel {

// The processors this process may use, from 1 to 8.
unsigned worker_count();

// Calls work(t) for t in [0, count), work(0) on the calling thread.
template <class F>
void run_parallel(unsigned count, F&& work) {
    std::vector<std::thread> threads;
    threads.reserve(count > 0 ? count - 1 : 0);
    for (unsigned t = 1; t < count; ++t) threads.emplace_back([&work, t] { work(t); });
    if (count > 0) work(0);
    for (auto& th : threads) th.join();
}

struct Span {
    const char* begin;
    const char* end;
};

// Cuts [b, e) of whole lines into `parts` pieces of whole lines, in order.
std::vector<Span> split_lines(const char* b, const char* e, unsigned parts);

// Calls line(begin, end) for each line of the span, the line end (LF, CR LF) removed.
template <class F>
void for_each_line(const char* s, const char* e, F&& line) {
    while (s < e) {
        const void* nl = std::memchr(s, '\n', static_cast<std::size_t>(e - s));
        const char* le = nl ? static_cast<const char*>(nl) : e;
        // Only a CR directly before the LF belongs to the line end.
        const char* content_end = (nl && le > s && le[-1] == '\r') ? le - 1 : le;
        line(s, content_end);
        s = le + 1;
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

#include "progress.hpp"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <thread>

#include "pipeline.hpp"
#include "platform.hpp"

namespace zorbel::progress {

namespace detail {
std::atomic<std::uint64_t> bytes_read{0};
std::atomic<std::uint64_t> records{0};
}  // namespace detail

namespace {

using Clock = std::chrono::steady_clock;

constexpr auto kDelay = std::chrono::seconds(1);
constexpr auto kInterval = std::chrono::milliseconds(250);
// Back to the line's start and clear to its end: the line is redrawn or erased in place.
constexpr char kErase[] = "\r\033[K";

struct State {
    std::mutex mutex;
    std::condition_variable wake;
    std::thread timer;
    bool stop = false;
    bool shown = false;
    long long total = -1;
    Clock::time_point begin;
    Clock::time_point read_end;
    bool reading = true;
};

State& state() {
    static State s;
    return s;
}

// A line nobody can see is no failure of the conversion: errors are ignored.
void put(const char* p, std::size_t n) { platform::write_error_stream(p, n); }

// Called with the mutex held.
void erase(State& s) {
    if (!s.shown) return;
    put(kErase, sizeof kErase - 1);
    s.shown = false;
}

// Called with the mutex held.
void draw(State& s) {
    const auto now = Clock::now();
    const auto end = s.reading ? now : s.read_end;
    const double seconds = std::chrono::duration<double>(end - s.begin).count();
    const double sort_seconds = s.reading ? -1 : std::chrono::duration<double>(now - s.read_end).count();
    std::string text = line_text({detail::bytes_read.load(std::memory_order_relaxed), s.total,
                                  detail::records.load(std::memory_order_relaxed), seconds, sort_seconds});
    // A line wider than the terminal would wrap, and only its last row would be erased.
    const unsigned width = platform::error_stream_width();
    if (width > 1 && text.size() >= width) text.resize(width - 1u);
    text.insert(0, kErase);
    put(text.data(), text.size());
    s.shown = true;
}

void run_timer() {
    State& s = state();
    std::unique_lock<std::mutex> lock(s.mutex);
    auto next = s.begin + kDelay;
    while (!s.wake.wait_until(lock, next, [&] { return s.stop; })) {
        draw(s);
        next = std::max(next + kInterval, Clock::now());
    }
}

}  // namespace

std::string line_text(const Snapshot& now) {
    const std::uint64_t bytes = now.bytes;
    const long long total = now.total;
    const double seconds = now.seconds;
    const double sort_seconds = now.sort_seconds;
    char buf[200];
    const double mb = static_cast<double>(bytes) / 1e6;
    const double rate = seconds > 0 ? mb / seconds : 0;
    const unsigned long long n = now.records;
    int len;
    if (total >= 0) {
        const unsigned long long size = static_cast<unsigned long long>(total);
        // A file that grew while it was read stays at 100 %.
        const unsigned long long pct = size == 0 ? 100 : std::min<unsigned long long>(100, bytes * 100 / size);
        len = std::snprintf(buf, sizeof buf, "read %.1f MB of %.1f MB (%llu%%), %llu records, %.1f MB/s", mb,
                            static_cast<double>(size) / 1e6, pct, n, rate);
    } else {
        len = std::snprintf(buf, sizeof buf, "read %.1f MB, %llu records, %.1f MB/s", mb, n, rate);
    }
    std::size_t used = static_cast<std::size_t>(std::clamp(len, 0, static_cast<int>(sizeof buf) - 1));
    if (sort_seconds >= 0) {
        len = std::snprintf(buf + used, sizeof buf - used, "; sorting, %.1f s", sort_seconds);
        used += static_cast<std::size_t>(std::clamp(len, 0, static_cast<int>(sizeof buf - used) - 1));
    }
    return std::string(buf, used);
}

void start(long long input_size) {
    detail::bytes_read.store(0, std::memory_order_relaxed);
    detail::records.store(0, std::memory_order_relaxed);
    if (!platform::error_stream_is_terminal()) return;
    State& s = state();
    if (s.timer.joinable()) return;
    s.total = input_size;
    s.begin = Clock::now();
    s.reading = true;
    s.stop = false;
    // What is already on the screen stays above the line.
    std::fflush(stdout);
    // Without a thread for it there is simply no line.
    start_thread(s.timer, run_timer);
}

void reading_done() {
    State& s = state();
    if (!s.timer.joinable()) return;
    std::lock_guard<std::mutex> lock(s.mutex);
    s.read_end = Clock::now();
    s.reading = false;
}

void finish() {
    State& s = state();
    if (!s.timer.joinable()) return;
    {
        std::lock_guard<std::mutex> lock(s.mutex);
        s.stop = true;
        erase(s);
    }
    s.wake.notify_one();
    s.timer.join();
}

void erase_for_exit() {
    State& s = state();
    if (!s.timer.joinable()) return;
    std::lock_guard<std::mutex> lock(s.mutex);
    s.stop = true;
    erase(s);
}

}  // namespace zorbel::progress

// The progress line of a long conversion, for a person watching a terminal.
//
// Only when standard error is a terminal: once a conversion has run for a second, one line
// on standard error shows the bytes read (of the input's size), the records so far and the
// reading rate, redrawn in place four times a second and erased before anything else is
// printed. Anywhere else nothing starts: no thread, no output.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

namespace zorbel::progress {

namespace detail {
extern std::atomic<std::uint64_t> bytes_read;
extern std::atomic<std::uint64_t> records;
}  // namespace detail

// Starts watching a conversion of an input of `input_size` bytes (-1 when unknown).
void start(long long input_size);

// Called once per block read, never per line: a relaxed add each.
inline void add_bytes_read(std::uint64_t n) { detail::bytes_read.fetch_add(n, std::memory_order_relaxed); }
inline void set_records(std::uint64_t n) { detail::records.store(n, std::memory_order_relaxed); }
// The input is read whole; what remains is the sort (the rate stops here).
void reading_done();

// Erases the line and stops the timer, before the counts are printed.
void finish();
// Erases the line on the way out of a failure, from any thread; the process exits next.
void erase_for_exit();

// What the line shows.
struct Snapshot {
    std::uint64_t bytes;      // read so far
    long long total;          // the input's size, -1 when unknown
    std::uint64_t records;    // so far
    double seconds;           // of reading, for the rate
    double sort_seconds;      // how long the sort has run, negative while reading
};

// The line's text (no line end). Once the input is read the sort's time is shown, so that
// a still line still shows life.
std::string line_text(const Snapshot& now);

}  // namespace zorbel::progress

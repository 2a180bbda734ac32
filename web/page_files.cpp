// The converter's files in the page: the chosen input and the outputs in the opened folder
// are moved by the worker's own thread (converter_worker.js), which reads ahead and writes
// while the conversion goes on. A converting thread hands it one request at a time over a
// channel in shared memory and sleeps until it is answered; the worker never blocks.
#include <emscripten/emscripten.h>

#include <atomic>
#include <cstdint>
#include <mutex>

#include "host_files.hpp"

namespace {

enum Op : std::int32_t { kOpenInput = 1, kRead, kCreateOutput, kWrite, kCommit, kDiscard };
enum State : std::int32_t { kIdle = 0, kAsked = 1, kAnswered = 2 };

// Laid out as converter_worker.js reads it.
struct Channel {
    std::int32_t state = kIdle;
    std::int32_t op = 0;
    std::int32_t file = -1;
    std::uint32_t bytes = 0;  // address of the bytes to fill or write, or of a name
    double length = 0;
    double at = -1;
    double answer = 0;
    std::mutex mutex;  // one request at a time; not seen by the worker
};

// Reading and writing go on side by side (one thread reads the next block while another
// writes what it converted), so each has a channel of its own.
Channel g_reads;
Channel g_writes;

double ask(Channel& c, Op op, int file, const void* bytes, double length, double at) {
    std::lock_guard<std::mutex> lock(c.mutex);
    c.op = op;
    c.file = file;
    c.bytes = static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(bytes));
    c.length = length;
    c.at = at;
    __atomic_store_n(&c.state, kAsked, __ATOMIC_SEQ_CST);
    __builtin_wasm_memory_atomic_notify(&c.state, 1);
    while (__atomic_load_n(&c.state, __ATOMIC_SEQ_CST) == kAsked)
        __builtin_wasm_memory_atomic_wait32(&c.state, kAsked, -1);
    const double answer = c.answer;
    __atomic_store_n(&c.state, kIdle, __ATOMIC_SEQ_CST);
    return answer;
}

// Which descriptors are the page's: few, and small numbers.
constexpr int kFiles = 64;
std::atomic<bool> g_input[kFiles];
std::atomic<bool> g_output[kFiles];

bool is(const std::atomic<bool>* table, int file) { return file >= 0 && file < kFiles && table[file].load(); }

}  // namespace

extern "C" {
// Where the worker finds the two channels.
EMSCRIPTEN_KEEPALIVE const void* zorbel_read_channel() { return &g_reads; }
EMSCRIPTEN_KEEPALIVE const void* zorbel_write_channel() { return &g_writes; }
}

namespace zorbel::platform::host {

void input_opened(int file) {
    if (file >= 0 && file < kFiles && ask(g_reads, kOpenInput, file, nullptr, 0, -1) > 0) g_input[file] = true;
}

bool read(int file, char* buffer, std::size_t n, long long& got) {
    if (!is(g_input, file)) return false;
    got = static_cast<long long>(ask(g_reads, kRead, file, buffer, static_cast<double>(n), -1));
    return true;
}

Taken output_created(int file, const std::string& target) {
    if (file < 0 || file >= kFiles) return Taken::no;
    const double answer = ask(g_writes, kCreateOutput, file, target.c_str(), static_cast<double>(target.size()), -1);
    if (answer < 0) return Taken::refused;
    if (answer == 0) return Taken::no;
    g_output[file] = true;
    return Taken::yes;
}

bool write(int file, const char* bytes, std::size_t n, long long at, bool& ok) {
    if (!is(g_output, file)) return false;
    ok = ask(g_writes, kWrite, file, bytes, static_cast<double>(n), static_cast<double>(at)) > 0;
    return true;
}

bool commit(int file, bool& ok) {
    if (!is(g_output, file)) return false;
    ok = ask(g_writes, kCommit, file, nullptr, 0, -1) > 0;
    g_output[file] = false;
    return true;
}

void discard(int file) {
    if (!is(g_output, file)) return;
    ask(g_writes, kDiscard, file, nullptr, 0, -1);
    g_output[file] = false;
}

void closed(int file) {
    if (file < 0 || file >= kFiles) return;
    g_input[file] = false;
    if (g_output[file].exchange(false)) ask(g_writes, kDiscard, file, nullptr, 0, -1);
}

}  // namespace zorbel::platform::host

#include "zorbel.hpp"

#include <sched.h>
#include <sys/mman.h>

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <new>
#include <string_view>
#include <thread>
#include <vector>

#include "cells.hpp"
#include "heapsort.hpp"
#include "io.hpp"
#include "numbers.hpp"
#include "progress.hpp"

#ifndef ZORBEL_DEBUG_SORT
#define ZORBEL_DEBUG_SORT 0
#endif

const char* const sVersionString = "Tarsel matrix converter v1.2";
const int iDebugSort = ZORBEL_DEBUG_SORT;
std::FILE* debugfp = nullptr;
std::string sDebugLine;

namespace zorbel {

namespace {

constexpr int kDebugSort = ZORBEL_DEBUG_SORT;
constexpr const char* kCreditText = "Written by the Tarsel tools developers";
constexpr const char* kContactText = "tarsel-tools@example.org";
constexpr const char* kDebugLogName = "debug_log.txt";
constexpr std::string_view kRel = "species,pu,amount\n";

// ---- standard output ----------------------------------------------------------------

void say(std::string_view s) { std::fwrite(s.data(), 1, s.size(), stdout); }

void say_count(std::int64_t n, const char* what) {
    char buf[32];
    char* p = write_int(buf, n);
    say(std::string_view(buf, static_cast<std::size_t>(p - buf)));
    say(what);
}

[[noreturn]] void abort_not_found(const std::string& input) {
    abort_program("input matrix file " + input + " not found\nAborting Program.");
}

[[noreturn]] void abort_cannot_create(const std::string& name) {
    abort_program("cannot create output matrix file " + name + "\nAborting Program.");
}

[[noreturn]] void abort_same_file(const std::string& name) {
    abort_program("input and output matrix files are the same file " + name + "\nAborting Program.");
}

// Opens the input, or ends the run; then, before anything is created, makes sure that no file
// the conversion writes is the input itself.
void open_input(InputFile& in, const std::string& input, std::initializer_list<const std::string*> outputs) {
    if (!in.open(input)) abort_not_found(input);
    progress::start(in.regular_size());
    for (const std::string* output : outputs)
        if (same_file(in.fd(), *output)) abort_same_file(*output);
}

// ---- parallel work ------------------------------------------------------------------

unsigned worker_count() {
    unsigned n = 0;
    cpu_set_t set;
    CPU_ZERO(&set);
    if (::sched_getaffinity(0, sizeof set, &set) == 0) n = static_cast<unsigned>(CPU_COUNT(&set));
    if (n == 0) n = std::thread::hardware_concurrency();
    return std::clamp(n, 1u, 8u);
}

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
std::vector<Span> split_lines(const char* b, const char* e, unsigned parts) {
    std::vector<Span> out(parts);
    const char* cur = b;
    for (unsigned t = 0; t < parts; ++t) {
        const char* cut = e;
        if (t + 1 < parts) {
            cut = b + (e - b) * static_cast<std::ptrdiff_t>(t + 1) / static_cast<std::ptrdiff_t>(parts);
            if (cut < cur) cut = cur;
            const void* nl = cut < e ? std::memchr(cut, '\n', static_cast<std::size_t>(e - cut)) : nullptr;
            cut = nl ? static_cast<const char*>(nl) + 1 : e;
        }
        out[t] = {cur, cut};
        cur = cut;
    }
    return out;
}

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

// An id followed by its comma, ready to copy (16 bytes copied, len of them used).
struct Prefix {
    char text[32];
    unsigned len;
};

inline Prefix make_prefix(std::int64_t v) {
    Prefix p{};
    char* e = write_int(p.text, v);
    *e++ = ',';
    p.len = static_cast<unsigned>(e - p.text);
    return p;
}

// Room one relational line can need: two prefixes and the longest amount.
constexpr std::size_t kLineRoom = 2 * sizeof(Prefix::text) + kMaxNumberChars + 2;

inline char* put_record(char* out, const Prefix& sp, const Prefix& pu, double amount) {
    std::memcpy(out, sp.text, sizeof sp.text);
    out += sp.len;
    std::memcpy(out, pu.text, sizeof pu.text);
    out += pu.len;
    out = write_amount(out, amount);
    *out++ = '\n';
    return out;
}

// ---- tabular to relational ----------------------------------------------------------

struct alignas(64) TabularCounts {
    std::int64_t records = 0;
    std::int64_t planning_units = 0;
    std::int64_t ignored_cells = 0;
};

struct TabularJob {
    // Type 1: one species id per column, nothing beyond. Type 5: base index plus k.
    const std::vector<Prefix>* species = nullptr;
    std::int64_t base_species_index = 0;
    bool zero_fill = false;
    bool to_hectares = false;
};

void tabular_piece(const TabularJob& job, const char* s, const char* e, TextBuffer& out, TabularCounts& counts) {
    const std::vector<Prefix>& species = *job.species;
    const std::size_t nspecies = species.size();
    for_each_line(s, e, [&](const char* ls, const char* le) {
        // A line with no cell is no planning unit (judged before zero filling).
        if (!line_has_cell(ls, le)) return;
        CellScanner scan(ls, le, job.zero_fill);
        std::string_view cell;
        scan.next(cell);
        ++counts.planning_units;
        Prefix pu = make_prefix(read_id(cell.data(), cell.data() + cell.size()));
        std::size_t k = 0;
        // The amount of column k: a record when it is above 0. Type 1 never gets here past
        // its species table; type 5 numbers any further column from the base index. Inlined
        // at each use, as the hot paths of both types go through it.
        auto take = [&](double amount) __attribute__((always_inline)) {
            if (amount > 0) {
                if (job.to_hectares) amount /= 10000;
                char* p = out.room(kLineRoom);
                if (k < nspecies) p = put_record(p, species[k], pu, amount);
                else p = put_record(p, make_prefix(job.base_species_index + static_cast<std::int64_t>(k)), pu, amount);
                out.commit(p);
                ++counts.records;
            }
            ++k;
        };
        auto amount_cell = [&](std::string_view c) { take(read_amount_quick(c.data(), c.data() + c.size())); };
        static constexpr double kScale[] = {1, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
        // A plain number read while it is scanned: [c, p) digits with at most one '.', then a
        // cell end; false (p left anywhere in the cell) for any other cell.
        auto plain_number = [&](const char* c, const char*& p, double& amount) {
            std::uint64_t m = 0;
            while (p < le && static_cast<unsigned char>(*p - '0') < 10) m = m * 10 + static_cast<unsigned>(*p++ - '0');
            int digits = static_cast<int>(p - c), frac = 0;
            if (digits > 0 && p < le && *p == '.') {
                const char* f = ++p;
                while (p < le && static_cast<unsigned char>(*p - '0') < 10) m = m * 10 + static_cast<unsigned>(*p++ - '0');
                frac = static_cast<int>(p - f);
            }
            if (digits == 0 || digits + frac > 15 || (p < le && kFieldClasses[*p] == 0)) return false;
            amount = static_cast<double>(m) / kScale[frac];
            return true;
        };
        if (job.zero_fill) {
            // Type 5: the zero-filled copy's cells, without making it. Each comma directly
            // followed by another stands for one "0" cell between them.
            k = scan.pending_zeros();
            const char* p = scan.position();
            while (p < le) {
                if (p[0] == '0' && p + 1 < le && p[1] == ',') {
                    // A lone zero: its comma stays, it may start a pair.
                    ++k;
                    ++p;
                    continue;
                }
                const std::uint8_t cls = kFieldClasses[*p];
                if (cls == 1) {
                    if (*p == ',' && p + 1 < le && p[1] == ',') ++k;
                    ++p;
                    continue;
                }
                if (cls == 2) break;
                const char* c = p;
                double amount;
                if (plain_number(c, p, amount)) {
                    take(amount);
                    continue;
                }
                while (p < le && kFieldClasses[*p] == 0) ++p;
                amount_cell(std::string_view(c, static_cast<std::size_t>(p - c)));
            }
            return;
        }
        // Type 1, cell by cell as the scanner would, with short ways past the many lone
        // zeros and through plain numbers.
        const char* p = scan.position();
        while (p < le) {
            if (p[0] == '0' && p + 1 < le && p[1] == ',') {
                if (k >= nspecies) ++counts.ignored_cells;
                ++k;
                p += 2;
                continue;
            }
            const std::uint8_t cls = kFieldClasses[*p];
            if (cls == 1) {
                ++p;
                continue;
            }
            if (cls == 2) break;
            const char* c = p;
            if (k >= nspecies) {
                // Cells past the last species column are counted, never read.
                while (p < le && kFieldClasses[*p] == 0) ++p;
                ++counts.ignored_cells;
                ++k;
                continue;
            }
            double amount;
            if (plain_number(c, p, amount)) {
                take(amount);
                continue;
            }
            while (p < le && kFieldClasses[*p] == 0) ++p;
            amount_cell(std::string_view(c, static_cast<std::size_t>(p - c)));
        }
    });
}

// Writes one block's worker buffers, in order, on its own thread while the next block is
// converted. One block at a time: hand() waits until the previous one is out.
class BlockWriter {
public:
    explicit BlockWriter(OutputFile& out) : out_(out), thread_([this] { loop(); }) {}
    ~BlockWriter() {
        {
            std::unique_lock<std::mutex> lock(mutex_);
            idle_.wait(lock, [&] { return pending_ == nullptr; });
            stop_ = true;
        }
        work_.notify_one();
        thread_.join();
    }

    void hand(const std::vector<TextBuffer>* buffers, unsigned parts) {
        {
            std::unique_lock<std::mutex> lock(mutex_);
            idle_.wait(lock, [&] { return pending_ == nullptr; });
            pending_ = buffers;
            parts_ = parts;
        }
        work_.notify_one();
    }

private:
    void loop() {
        for (;;) {
            const std::vector<TextBuffer>* buffers;
            unsigned parts;
            {
                std::unique_lock<std::mutex> lock(mutex_);
                work_.wait(lock, [&] { return pending_ != nullptr || stop_; });
                if (pending_ == nullptr) return;
                buffers = pending_;
                parts = parts_;
            }
            for (unsigned t = 0; t < parts; ++t) out_.write((*buffers)[t].data(), (*buffers)[t].size());
            {
                std::lock_guard<std::mutex> lock(mutex_);
                pending_ = nullptr;
            }
            idle_.notify_all();
        }
    }

    OutputFile& out_;
    std::mutex mutex_;
    std::condition_variable work_, idle_;
    const std::vector<TextBuffer>* pending_ = nullptr;
    unsigned parts_ = 0;
    bool stop_ = false;
    std::thread thread_;
};

// Converts every data line after the header, in order, on every processor; a block's
// text is written while the next one is converted.
TabularCounts convert_tabular_body(InputFile& in, OutputFile& out, const TabularJob& job) {
    const unsigned workers = worker_count();
    // Small pieces keep the buffers (two blocks of text in flight) to a few MiB whatever the file.
    constexpr std::size_t kPiece = std::size_t{1} << 20;
    std::vector<TextBuffer> buffers[2] = {std::vector<TextBuffer>(workers), std::vector<TextBuffer>(workers)};
    std::vector<TabularCounts> counts(workers);
    TabularCounts total;
    const char* b;
    const char* e;
    {
        BlockWriter writer(out);
        for (unsigned cur = 0; in.next_block(b, e, kPiece * workers); cur ^= 1) {
            unsigned parts = static_cast<std::size_t>(e - b) < kPiece ? 1 : workers;
            std::vector<Span> pieces = split_lines(b, e, parts);
            std::vector<TextBuffer>& set = buffers[cur];
            run_parallel(parts, [&](unsigned t) {
                set[t].clear();
                counts[t] = TabularCounts{};
                tabular_piece(job, pieces[t].begin, pieces[t].end, set[t], counts[t]);
            });
            for (unsigned t = 0; t < parts; ++t) {
                total.records += counts[t].records;
                total.planning_units += counts[t].planning_units;
                total.ignored_cells += counts[t].ignored_cells;
            }
            progress::set_records(static_cast<std::uint64_t>(total.records));
            writer.hand(&set, parts);
        }
    }
    return total;
}

void print_counts(const TabularCounts& c, std::int64_t species, bool with_ignored) {
    say("conversion finished\n");
    say_count(c.records, " records processed\n");
    say_count(c.planning_units, " planning units\n");
    say_count(species, " species\n");
    if (with_ignored && c.ignored_cells > 0) say_count(c.ignored_cells, " cells beyond the last species column were ignored\n");
}

// ---- order conversions --------------------------------------------------------------

// The record array: reserved as address space for the most records the input can hold,
// touched only as it fills, grown in place when the input's size is unknown.
class RecordStore {
public:
    ~RecordStore() {
        if (data_) ::munmap(data_, bytes_);
    }
    void reserve(std::size_t n) {
        if (n <= capacity_) return;
        std::size_t want = std::max(n, capacity_ * 2);
        std::size_t bytes = (want * sizeof(MatrixRecord) + (std::size_t{2} << 20) - 1) & ~((std::size_t{2} << 20) - 1);
        void* p;
        if (!data_) p = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
        else p = ::mremap(data_, bytes_, bytes, MREMAP_MAYMOVE);
        if (p == MAP_FAILED) throw std::bad_alloc();
#ifdef MADV_HUGEPAGE
        ::madvise(p, bytes, MADV_HUGEPAGE);  // the output gathers records at random
#endif
        data_ = static_cast<MatrixRecord*>(p);
        bytes_ = bytes;
        capacity_ = bytes / sizeof(MatrixRecord);
    }
    MatrixRecord* data() { return data_; }

private:
    MatrixRecord* data_ = nullptr;
    std::size_t bytes_ = 0;
    std::size_t capacity_ = 0;
};

// Most records a file can hold: each needs a character and a line end, but the last.
std::size_t record_bound(const InputFile& in) {
    long long size = in.regular_size();
    return size >= 0 ? static_cast<std::size_t>(size) / 2 + 1 : 0;
}

std::size_t count_record_lines(const char* s, const char* e) {
    std::size_t n = 0;
    for_each_line(s, e, [&](const char* ls, const char* le) {
        if (line_has_cell(ls, le)) ++n;
    });
    return n;
}

inline char* put_matrix_record(char* p, const MatrixRecord& r) {
    p = write_int(p, r.species);
    *p++ = ',';
    p = write_int(p, r.pu);
    *p++ = ',';
    p = write_amount(p, r.amount);
    *p++ = '\n';
    return p;
}

inline bool is_digit(char c) { return static_cast<unsigned char>(c - '0') < 10; }

// The common line "id,id,amount" (ids of at most 9 digits, an amount of plain digits with
// an optional fraction), read in one pass; anything else is left to the general reader,
// which gives the same values for these lines.
inline bool parse_plain_record_line(const char*& line, const char* end, std::int32_t& first, std::int32_t& second,
                                    double& amount) {
    const char* p = line;
    std::uint32_t ids[2];
    for (int f = 0; f < 2; ++f) {
        std::uint32_t v = 0;
        const char* s = p;
        while (p < end && is_digit(*p)) v = v * 10 + static_cast<std::uint32_t>(*p++ - '0');
        if (p == s || p - s > 9 || p == end || *p != ',') return false;
        ++p;
        ids[f] = v;
    }
    std::uint64_t m = 0;
    const char* s = p;
    while (p < end && is_digit(*p)) m = m * 10 + static_cast<std::uint64_t>(*p++ - '0');
    int int_digits = static_cast<int>(p - s);
    if (int_digits == 0 || int_digits > 15 || p == end) return false;
    int frac = 0;
    if (*p == '.') {
        ++p;
        const char* f = p;
        while (p < end && is_digit(*p)) m = m * 10 + static_cast<std::uint64_t>(*p++ - '0');
        frac = static_cast<int>(p - f);
        if (int_digits + frac > 15 || p == end) return false;
    }
    if (*p == '\r' && p + 1 < end) ++p;
    if (*p != '\n') return false;
    static constexpr double kScale[] = {1, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
    first = static_cast<std::int32_t>(ids[0]);
    second = static_cast<std::int32_t>(ids[1]);
    amount = static_cast<double>(m) / kScale[frac];
    line = p + 1;
    return true;
}

// Parses the records of whole lines into `out`; returns the length of their relational text.
// With `items`, also makes each record's sort item (key by planning unit or species).
std::size_t parse_record_lines(const char* s, const char* e, MatrixRecord* out, std::size_t index, bool pu_first,
                               std::uint64_t* items, bool by_pu) {
    std::size_t text = 0;
    auto emit = [&](std::int32_t first, std::int32_t second, double amount) {
        MatrixRecord r = pu_first ? MatrixRecord{amount, first, second} : MatrixRecord{amount, second, first};
        out[index] = r;
        if (items) items[index] = make_item(by_pu ? r.pu : r.species, static_cast<std::uint32_t>(index));
        ++index;
        text += int_length(r.species) + int_length(r.pu) + amount_length(r.amount) + 3;
    };
    while (s < e) {
        std::int32_t first = 0, second = 0;
        double amount = 0;
        if (parse_plain_record_line(s, e, first, second, amount)) {
            emit(first, second, amount);
            continue;
        }
        const void* nl = std::memchr(s, '\n', static_cast<std::size_t>(e - s));
        const char* le = nl ? static_cast<const char*>(nl) : e;
        const char* ce = (nl && le > s && le[-1] == '\r') ? le - 1 : le;
        if (line_has_cell(s, ce)) {
            CellScanner scan(s, ce);
            std::string_view cell;
            if (scan.next(cell)) first = read_id(cell.data(), cell.data() + cell.size());
            if (scan.next(cell)) second = read_id(cell.data(), cell.data() + cell.size());
            if (scan.next(cell)) amount = read_amount(cell.data(), cell.data() + cell.size());
            emit(first, second, amount);
        }
        s = le + 1;
    }
    return text;
}

// Reads every record after the header line, in file order. When the input's size bounds
// the count, the sort items are made on the way into `items` (room for that bound).
std::size_t read_records(InputFile& in, RecordStore& store, bool pu_first, std::size_t& text_bytes,
                         std::uint64_t*& items, std::size_t item_room, bool by_pu) {
    const unsigned workers = worker_count();
    constexpr std::size_t kPiece = std::size_t{4} << 20;
    store.reserve(record_bound(in));
    std::size_t n = 0;
    std::vector<std::size_t> counts(workers), texts(workers);
    text_bytes = 0;
    const char* b;
    const char* e;
    while (in.next_block(b, e, kPiece * workers)) {
        unsigned parts = static_cast<std::size_t>(e - b) < kPiece ? 1 : workers;
        std::vector<Span> pieces = split_lines(b, e, parts);
        run_parallel(parts, [&](unsigned t) { counts[t] = count_record_lines(pieces[t].begin, pieces[t].end); });
        std::vector<std::size_t> offsets(parts);
        for (unsigned t = 0; t < parts; ++t) {
            offsets[t] = n;
            n += counts[t];
        }
        store.reserve(n);
        if (items && n > item_room) {
            // The file grew while it was read: the items are made afterwards instead.
            free_items(items, item_room);
            items = nullptr;
        }
        MatrixRecord* base = store.data();
        run_parallel(parts, [&](unsigned t) {
            texts[t] = parse_record_lines(pieces[t].begin, pieces[t].end, base, offsets[t], pu_first, items, by_pu);
        });
        for (unsigned t = 0; t < parts; ++t) text_bytes += texts[t];
        progress::set_records(n);
    }
    return n;
}

// Writes records [0, n) in the order given by at(i), formatting on every processor.
template <class At>
void write_records(OutputFile& out, std::size_t n, At&& at) {
    const unsigned workers = worker_count();
    constexpr std::size_t kChunk = 1 << 18;
    constexpr std::size_t kAhead = 16;
    std::vector<TextBuffer> buffers(workers);
    for (std::size_t i0 = 0; i0 < n; i0 += kChunk * workers) {
        run_parallel(workers, [&](unsigned t) {
            std::size_t b = std::min(n, i0 + kChunk * t);
            std::size_t e = std::min(n, b + kChunk);
            TextBuffer& buf = buffers[t];
            buf.clear();
            for (std::size_t i = b; i < e; ++i) {
                if (i + kAhead < e) __builtin_prefetch(&at(i + kAhead));
                char* p = buf.room(kLineRoom);
                buf.commit(put_matrix_record(p, at(i)));
            }
        });
        for (unsigned t = 0; t < workers; ++t) out.write(buffers[t].data(), buffers[t].size());
    }
}

// Writes the records that the extraction has put in their final places, from the end of
// the file backwards, while the sort goes on: the text's total length is known from the
// reading pass, so each piece's offset is too.
class TailWriter {
public:
    TailWriter(OutputFile& out, const MatrixRecord* records, const std::uint64_t* items, std::size_t n,
               long long text_end)
        : out_(out), records_(records), items_(items), n_(n), final_from_(n), end_(text_end) {}

    static void on_final(void* self, std::size_t from) { static_cast<TailWriter*>(self)->publish(from); }

    void run() {
        constexpr std::size_t kChunk = 1 << 16;
        constexpr std::size_t kAhead = 16;
        TextBuffer buf;
        std::size_t hi = n_;
        while (hi > 0) {
            std::size_t from;
            {
                std::unique_lock<std::mutex> lock(mutex_);
                ready_.wait(lock, [&] { return final_from_ < hi; });
                from = final_from_;
            }
            while (hi > from) {
                std::size_t lo = std::max(from, hi > kChunk ? hi - kChunk : 0);
                buf.clear();
                for (std::size_t i = lo; i < hi; ++i) {
                    if (i + kAhead < hi) __builtin_prefetch(&records_[item_index(items_[i + kAhead])]);
                    char* p = buf.room(kLineRoom);
                    buf.commit(put_matrix_record(p, records_[item_index(items_[i])]));
                }
                end_ -= static_cast<long long>(buf.size());
                out_.write_at(buf.data(), buf.size(), end_);
                hi = lo;
            }
        }
    }

    long long text_start() const { return end_; }

private:
    void publish(std::size_t from) {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            final_from_ = from;
        }
        ready_.notify_one();
    }

    OutputFile& out_;
    const MatrixRecord* records_;
    const std::uint64_t* items_;
    std::size_t n_;
    std::mutex mutex_;
    std::condition_variable ready_;
    std::size_t final_from_;
    long long end_;
};

}  // namespace

// ---- debug log ----------------------------------------------------------------------

void write_debug_line() {
    if (!debugfp) return;
    if (std::fwrite(sDebugLine.data(), 1, sDebugLine.size(), debugfp) != sDebugLine.size()) abort_cannot_write(kDebugLogName);
}

void finish_debug_log() {
    if (!debugfp) return;
    std::FILE* f = debugfp;
    debugfp = nullptr;
    bool ok = std::fputs("\nmain end\n", f) >= 0;
    ok = std::fflush(f) == 0 && ok && !std::ferror(f);
    ok = std::fclose(f) == 0 && ok;
    if (!ok) abort_cannot_write(kDebugLogName);
}

std::string species_name_file_name(const std::string& output) {
    std::size_t slash = output.rfind('/');
    std::size_t at = slash == std::string::npos ? 0 : slash + 1;
    return output.substr(0, at) + "spname_" + output.substr(at);
}

int run(int argc, char** argv) {
    say("\n        ");
    say(sVersionString);
    say(" \n\n   ");
    say(kCreditText);
    say("\n\n   ");
    say(kContactText);
    say("\n\n");
    const int nargs = argc - 1;
    if (nargs < 3) display_usage();
    const std::int32_t type = read_int_argument(argv[1]);
    const std::string input = argv[2];
    const std::string output = argv[3];
    if (kDebugSort == 1) {
        debugfp = std::fopen(kDebugLogName, "w");
        if (!debugfp) abort_cannot_create(kDebugLogName);
        std::fputs("main start\n\n", debugfp);
    }
    if (type < 1 || type > 5) display_usage();
    switch (type) {
    case 1:
        ExecuteMatrixConversion_Tabular_To_Relational(input, output);
        break;
    case 5: {
        // Without the base species index there is nothing to add: show how to call it.
        if (nargs < 4) display_usage();
        const std::int32_t base = read_int_argument(argv[4]);
        ExecuteMatrixConversion_Tabular_To_Relational_AddSpeciesIndex(input, output, base, nargs >= 5 ? 1 : 0,
                                                                       nargs >= 6 ? 1 : 0);
        break;
    }
    default:
        ExecuteMatrixConversion_order(input, output, type);
        break;
    }
    finish_debug_log();
    std::fflush(stdout);
    return 0;
}

}  // namespace zorbel

using namespace zorbel;

void display_usage() {
    std::fflush(stdout);
    std::fputs("\n"
               "NOTE: Input field order is assumed to be species,pu,amount\n"
               "\n"
               "Usage: zorbel [conversion type] [input file name] [output file name]\n"
               "                   {value} {suppress header row} {convert m2 to hectares}\n"
               "\n"
               "Where conversion type is:\n"
               "\n"
               "  1 Tabular format to relational format.\n"
               "  2 Species order to planning unit order.\n"
               "  3 Planning unit to species order order.\n"
               "  4 Species order to planning unit order,\n"
               "    input field order is pu,species,amount.\n"
               "  5 Tabular format to relational format,\n"
               "    add value to base species index.\n"
               "\n"
               "Parameters in {curly brackets} apply only to conversion type 5.\n",
               stderr);
    std::exit(1);
}

void ExecuteMatrixConversion_Tabular_To_Relational(const std::string& input, const std::string& output) {
    say(sVersionString);
    say("\n\nConversion type is tabular format to relational format.\n[input file name] ");
    say(input);
    say("\n[output file name] ");
    say(output);
    say("\n\n");

    InputFile in;
    open_input(in, input, {&output});

    // The header: its first cell heads the planning-unit column, each further cell is a species id.
    std::vector<Prefix> species;
    std::string_view header;
    if (in.next_line(header)) {
        CellScanner scan(header.data(), header.data() + header.size());
        std::string_view cell;
        if (scan.next_first_header_cell(cell)) {
            while (scan.next(cell)) species.push_back(make_prefix(read_id(cell.data(), cell.data() + cell.size())));
        }
    }

    OutputFile out;
    if (!out.create(output)) abort_cannot_create(output);
    out.write("species,pu,amount\n");

    TabularJob job;
    job.species = &species;
    TabularCounts counts = convert_tabular_body(in, out, job);

    in.close();
    out.close();
    finish_debug_log();
    progress::finish();
    print_counts(counts, static_cast<std::int64_t>(species.size()), true);
}

void ExecuteMatrixConversion_Tabular_To_Relational_AddSpeciesIndex(const std::string& input,
                                                                    const std::string& output,
                                                                    std::int32_t base_species_index,
                                                                    int suppress_header_row,
                                                                    int convert_m2_to_hectares) {
    say(sVersionString);
    say("\n\nConversion type is tabular format to relational format, add number to base species index.\n"
        "[input file name] ");
    say(input);
    say("\n[output file name] ");
    say(output);
    say("\n[base species index] ");
    say_count(base_species_index, "\n");
    say(suppress_header_row ? "[suppress header row] yes\n" : "[suppress header row] no\n");
    say(convert_m2_to_hectares ? "[convert m2 to hectares] yes\n\n" : "[convert m2 to hectares] no\n\n");

    const std::string spname = species_name_file_name(output);
    InputFile in;
    open_input(in, input, {&output, &spname});

    OutputFile out;
    if (!out.create(output)) abort_cannot_create(output);
    if (!suppress_header_row) out.write("species,pu,amount\n");
    OutputFile names;
    if (!names.create(spname)) abort_cannot_create(spname);
    if (!suppress_header_row) names.write("speciesindex,speciesname\n");

    // The header names the species; they are numbered from the base index.
    std::vector<Prefix> species;
    std::string_view header;
    if (in.next_line(header)) {
        CellScanner scan(header.data(), header.data() + header.size());
        std::string_view cell;
        if (scan.next_first_header_cell(cell)) {
            while (scan.next(cell)) {
                Prefix idx = make_prefix(std::int64_t{base_species_index} + static_cast<std::int64_t>(species.size()));
                names.write(idx.text, idx.len);
                names.write(cell);
                names.write("\n", 1);
                species.push_back(idx);
            }
        }
    }

    TabularJob job;
    job.species = &species;
    job.base_species_index = base_species_index;
    job.zero_fill = true;
    job.to_hectares = convert_m2_to_hectares != 0;
    TabularCounts counts = convert_tabular_body(in, out, job);

    in.close();
    out.close();
    names.close();
    finish_debug_log();
    progress::finish();
    print_counts(counts, static_cast<std::int64_t>(species.size()), false);
}

void ExecuteMatrixConversion_order(const std::string& input, const std::string& output, int conversion_type) {
    say(sVersionString);
    say("\n\n");
    if (conversion_type == 2) say("Conversion type is species order to planning unit order.\n");
    else if (conversion_type == 3) say("Conversion type is planning unit order to species order.\n");
    else say("Conversion type is species order to planning unit order, input field order is pu,species,amount.\n");
    say("[input file name] ");
    say(input);
    say("\n[output file name] ");
    say(output);
    say("\n\n");

    InputFile in;
    open_input(in, input, {&output});

    // The first line is a header whatever it holds.
    std::string_view header;
    in.next_line(header);
    RecordStore store;
    const bool by_pu = conversion_type != 3;
    const bool sort_items = kDebugSort != 1;
    const bool sized = in.regular_size() >= 0;
    std::size_t item_room = sized ? record_bound(in) : 0;
    std::uint64_t* items = sort_items && sized ? alloc_items(item_room) : nullptr;
    std::size_t text_bytes = 0;
    const std::size_t n = read_records(in, store, conversion_type == 4, text_bytes, items, item_room, by_pu);
    in.close();
    progress::reading_done();

    OutputFile out;
    if (!out.create(output)) abort_cannot_create(output);
    out.write(kRel);

    MatrixRecord* records = store.data();
    if (kDebugSort == 1) {
        // The traced sorts work on the records themselves, as the trace shows them.
        if (by_pu) heapSort_PUorder(records, static_cast<std::int64_t>(n));
        else heapSort_SPorder(records, static_cast<std::int64_t>(n));
        write_records(out, n, [records](std::size_t i) -> const MatrixRecord& { return records[i]; });
    } else {
        if (!items) {
            item_room = n;
            items = alloc_items(item_room);
            for (std::size_t i = 0; i < n; ++i)
                items[i] = make_item(by_pu ? records[i].pu : records[i].species, static_cast<std::uint32_t>(i));
        }
        heap_build(items, n);
        if (out.is_regular() && worker_count() >= 2) {
            out.flush_now();
            const long long header = static_cast<long long>(kRel.size());
            TailWriter tail(out, records, items, n, header + static_cast<long long>(text_bytes));
            std::thread writer([&tail] { tail.run(); });
            heap_extract(items, n, &TailWriter::on_final, &tail, std::size_t{1} << 16);
            writer.join();
            if (tail.text_start() != header) abort_cannot_write(output);
        } else {
            heap_extract(items, n, nullptr, nullptr, 0);
            write_records(out, n, [records, items](std::size_t i) -> const MatrixRecord& {
                return records[item_index(items[i])];
            });
        }
        free_items(items, item_room);
    }

    out.close();
    finish_debug_log();
    progress::finish();
    say("conversion finished\n");
    say_count(static_cast<std::int64_t>(n), " records processed\n");
}

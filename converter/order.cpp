// Conversion types 2 to 4: a relational file put in planning-unit or species order.
#include <condition_variable>
#include <mutex>
#include <string_view>
#include <thread>
#include <vector>

#include "cells.hpp"
#include "compact_keys.hpp"
#include "console.hpp"
#include "debug_log.hpp"
#include "heapsort.hpp"
#include "io.hpp"
#include "numbers.hpp"
#include "pipeline.hpp"
#include "platform.hpp"
#include "progress.hpp"
#include "record_lines.hpp"
#include "record_store.hpp"
#include "relational.hpp"
#include "zorbel.hpp"

namespace zorbel {

namespace {

// The input's fields: species,pu,amount (types 2, 3) or pu,species,amount (type 4).
enum class FieldOrder { species_first, pu_first };
enum class SortKey { planning_unit, species };

struct OrderJob {
    FieldOrder fields;
    SortKey key;
    bool make_items;  // sort items made while reading (not for the traced sorts)
};

// The sort items index records with 32 bits, so no input may hold more records (a test
// build sets a small limit to see the refusal).
constexpr std::uint64_t kMaxRecords = ZORBEL_MAX_RECORDS;

inline std::int32_t key_of(const MatrixRecord& r, SortKey key) {
    return key == SortKey::planning_unit ? r.pu : r.species;
}

// Where parsed records go: the record array and, when not null, the sort items beside it.
struct RecordSink {
    MatrixRecord* records;
    std::uint64_t* items;
    OrderJob job;
};

// Most records a file can hold: each needs a character and a line end, but the last.
std::size_t record_bound(const InputFile& in) {
    long long size = in.regular_size();
    return size >= 0 ? static_cast<std::size_t>(size) / 2 + 1 : 0;
}

// A record's three fields in the order the line holds them.
struct RecordFields {
    std::int32_t first = 0;
    std::int32_t second = 0;
    double amount = 0;
};

// The two ids that start the common line "id,id,amount" (at most 9 digits each), with
// the comma after each; p moves past them.
inline bool read_plain_ids(const char*& p, const char* end, std::uint32_t (&ids)[2]) {
    for (std::uint32_t& id : ids) {
        std::uint32_t v = 0;
        const char* s = p;
        while (p < end && is_digit(*p)) v = v * 10 + static_cast<std::uint32_t>(*p++ - '0');
        if (p == s || p - s > 9 || p == end || *p != ',') return false;
        ++p;
        id = v;
    }
    return true;
}

// The common line "id,id,amount" (ids of at most 9 digits, an amount that is a plain
// decimal), read in one pass; anything else is left to the general reader, which gives
// the same values for these lines.
inline bool parse_plain_record_line(const char*& line, const char* end, RecordFields& f) {
    const char* p = line;
    std::uint32_t ids[2];
    if (!read_plain_ids(p, end, ids)) return false;
    double amount;
    if (!read_plain_decimal(p, end, amount) || p == end) return false;
    if (*p == '\r' && p + 1 < end) ++p;
    if (*p != '\n') return false;
    f.first = static_cast<std::int32_t>(ids[0]);
    f.second = static_cast<std::int32_t>(ids[1]);
    f.amount = amount;
    line = p + 1;
    return true;
}

inline MatrixRecord make_record(const RecordFields& f, FieldOrder fields) {
    return fields == FieldOrder::pu_first ? MatrixRecord{f.amount, f.first, f.second}
                                          : MatrixRecord{f.amount, f.second, f.first};
}

// The first `cells` fields of a line that is not of the common form, by the general reader.
inline void read_general_fields(const char* s, const char* ce, unsigned cells, RecordFields& f) {
    CellScanner scan(s, ce);
    std::string_view cell;
    if (scan.next(cell)) f.first = read_id(cell.data(), cell.data() + cell.size());
    if (cells > 1 && scan.next(cell)) f.second = read_id(cell.data(), cell.data() + cell.size());
    if (cells > 2 && scan.next(cell)) f.amount = read_amount(cell.data(), cell.data() + cell.size());
}

// What the reading of the keys alone adds up over the records, so that the later reading of
// the whole records can be checked against it: any other key at any index changes the sum.
inline std::uint64_t key_mark(std::int32_t key, std::size_t index) {
    return (static_cast<std::uint64_t>(static_cast<std::uint32_t>(key)) + 0x9E3779B97F4A7C15ull) *
           (2 * static_cast<std::uint64_t>(index) + 1);
}

// The sort keys of a piece of whole lines from position `index` on, the amounts left
// unread; returns the sum of their key marks.
std::uint64_t parse_record_keys(Span piece, std::uint32_t* keys, const OrderJob& job, std::size_t index) {
    std::uint64_t sum = 0;
    const char* s = piece.begin;
    const char* e = piece.end;
    while (s < e) {
        RecordFields f;
        const char* p = s;
        std::uint32_t ids[2];
        const bool plain = read_plain_ids(p, e, ids);
        const LineExtent line = line_extent(s, e);
        if (plain) {
            f.first = static_cast<std::int32_t>(ids[0]);
            f.second = static_cast<std::int32_t>(ids[1]);
        } else {
            if (!line_has_cell(s, line.content_end)) {
                s = line.next;
                continue;
            }
            read_general_fields(s, line.content_end, 2, f);
        }
        const std::int32_t key = key_of(make_record(f, job.fields), job.key);
        keys[index] = static_cast<std::uint32_t>(key);
        sum += key_mark(key, index);
        ++index;
        s = line.next;
    }
    return sum;
}

// Parses the records of a piece of whole lines into the sink from position `index` on;
// returns the length of their relational text.
std::size_t parse_record_lines(Span piece, const RecordSink& sink, std::size_t index) {
    std::size_t text = 0;
    auto emit = [&](const RecordFields& f) {
        MatrixRecord r = make_record(f, sink.job.fields);
        sink.records[index] = r;
        if (sink.items) sink.items[index] = make_item(key_of(r, sink.job.key), static_cast<std::uint32_t>(index));
        ++index;
        text += matrix_record_length(r);
    };
    const char* s = piece.begin;
    const char* e = piece.end;
    while (s < e) {
        RecordFields f;
        if (parse_plain_record_line(s, e, f)) {
            emit(f);
            continue;
        }
        const LineExtent line = line_extent(s, e);
        if (line_has_cell(s, line.content_end)) {
            read_general_fields(s, line.content_end, 3, f);
            emit(f);
        }
        s = line.next;
    }
    return text;
}

// What reading the records learned.
struct RecordsRead {
    std::size_t count = 0;
    std::size_t text_bytes = 0;    // length of their relational text
    SortItems items;               // made on the way, or empty when they are still to make
    SortRoom<std::uint32_t> keys;  // when only the keys were read: theirs, in file order
    std::uint64_t key_sum = 0;     // of the key marks, when only the keys were read
};

// The records a regular file will hold, judged from its first block of `bytes` bytes with
// `count` records, with a margin: room is reserved for that many, in proportion to the need.
std::size_t expected_records(const InputFile& in, std::size_t count, std::size_t bytes) {
    const double per_byte = static_cast<double>(count) / static_cast<double>(bytes > 0 ? bytes : 1);
    const double expected = per_byte * static_cast<double>(in.regular_size()) * 1.1 + 1024;
    return std::max(count, std::min(record_bound(in), static_cast<std::size_t>(expected)));
}

// Each worker's share of a block: a block smaller than this is read by one.
constexpr std::size_t kReadPiece = std::size_t{4} << 20;

// A block of whole lines cut for the workers, with the position of each piece's first record.
struct CountedBlock {
    std::vector<Span> pieces;
    std::vector<std::size_t> offsets;
};

// Cuts a block for the workers and counts its records onto `count`.
CountedBlock count_block(const InputFile& in, const char* b, const char* e, std::size_t& count) {
    const unsigned parts = static_cast<std::size_t>(e - b) < kReadPiece ? 1 : worker_count();
    CountedBlock block{split_lines(b, e, parts), std::vector<std::size_t>(parts)};
    std::vector<std::size_t> counts(parts);
    run_parallel(parts,
                 [&](unsigned t) { counts[t] = count_record_lines(block.pieces[t].begin, block.pieces[t].end); });
    for (unsigned t = 0; t < parts; ++t) {
        block.offsets[t] = count;
        count += counts[t];
    }
    if (count > kMaxRecords) abort_program("too many records in input matrix file ", in.name());
    return block;
}

// Hands the input's blocks of whole lines, cut for the workers and their records counted
// onto `count`, to `each(block, block_bytes, first)` until it returns false; false then.
template <class Each>
bool for_each_block(InputFile& in, std::size_t& count, Each&& each) {
    bool first = true;
    const char* b;
    const char* e;
    while (in.next_block(b, e, kReadPiece * worker_count())) {
        const CountedBlock block = count_block(in, b, e, count);
        if (!each(block, static_cast<std::size_t>(e - b), first)) return false;
        first = false;
        progress::set_records(count);
    }
    return true;
}

// Reads every record after the header line, in file order, into `store`. For a regular
// file the room for the records (and, with job.make_items, their sort items, made on the
// way) is judged from the first block; when more records come the store grows, and the
// items are dropped, to be made afterwards. A pipe's items are always made afterwards.
RecordsRead read_records(InputFile& in, RecordStore& store, const OrderJob& job) {
    RecordsRead got;
    std::vector<std::size_t> texts(worker_count());
    for_each_block(in, got.count, [&](const CountedBlock& block, std::size_t bytes, bool first) {
        if (first && in.regular_size() >= 0) {
            const std::size_t expected = expected_records(in, got.count, bytes);
            store.reserve(expected);
            if (job.make_items) got.items = SortItems(expected);
        }
        store.reserve(got.count);
        if (!got.items.empty() && got.count > got.items.size()) got.items = SortItems();
        const RecordSink sink{store.data(), got.items.data(), job};
        const unsigned parts = static_cast<unsigned>(block.pieces.size());
        run_parallel(parts,
                     [&](unsigned t) { texts[t] = parse_record_lines(block.pieces[t], sink, block.offsets[t]); });
        for (unsigned t = 0; t < parts; ++t) got.text_bytes += texts[t];
        return true;
    });
    return got;
}

// Reads the sort keys alone of a regular file, every record after the header line in file
// order; false (the keys dropped) when the file holds more records than its first block
// led to expect, so that it is read again in full.
bool read_keys(InputFile& in, const OrderJob& job, RecordsRead& got) {
    std::vector<std::uint64_t> sums(worker_count());
    const bool whole = for_each_block(in, got.count, [&](const CountedBlock& block, std::size_t bytes, bool first) {
        if (first) got.keys = SortRoom<std::uint32_t>(expected_records(in, got.count, bytes));
        if (got.count > got.keys.size()) return false;
        std::uint32_t* keys = got.keys.data();
        const unsigned parts = static_cast<unsigned>(block.pieces.size());
        run_parallel(parts,
                     [&](unsigned t) { sums[t] = parse_record_keys(block.pieces[t], keys, job, block.offsets[t]); });
        for (unsigned t = 0; t < parts; ++t) got.key_sum += sums[t];
        return true;
    });
    if (!whole) got = RecordsRead();
    return whole;
}

// Reads the whole records of `in` again, on one processor, into room for `count` records:
// in file order, or with `plan` each at its place in key order; true when they are as many
// and have the keys the sort items were made from.
bool read_records_again(InputFile& in, MatrixRecord* records, const OrderJob& job, const RecordsRead& keys,
                        CompactPlan* plan, std::size_t& text_bytes) {
    if (!in.rewind()) return false;
    std::string_view header;
    in.next_line(header);
    constexpr std::size_t kBlock = std::size_t{4} << 20;
    std::vector<MatrixRecord> block_records;  // a block's records on their way to their places
    std::size_t count = 0;
    std::uint64_t sum = 0;
    text_bytes = 0;
    const char* b;
    const char* e;
    while (in.next_block(b, e, kBlock)) {
        const Span piece{b, e};
        const std::size_t here = count_record_lines(piece.begin, piece.end);
        if (here > keys.count - count) return false;
        MatrixRecord* parsed = records + count;
        if (plan) {
            if (block_records.size() < here) block_records.resize(here);
            parsed = block_records.data();
        }
        text_bytes += parse_record_lines(piece, RecordSink{parsed, nullptr, job}, 0);
        for (std::size_t k = 0; k < here; ++k) {
            const std::int32_t key = key_of(parsed[k], job.key);
            sum += key_mark(key, count + k);
            if (!plan) continue;
            std::uint32_t place;
            if (!plan->next_place(key, place)) return false;
            records[place] = parsed[k];
        }
        count += here;
    }
    return count == keys.count && sum == keys.key_sum;
}

// Writes records [0, n) in the order given by at(i), formatting on every processor.
template <class At>
void write_records(OutputFile& out, std::size_t n, At&& at) {
    const unsigned workers = worker_count();
    constexpr std::size_t kChunk = 1 << 18;
    constexpr std::size_t kAhead = 16;
    std::vector<TextBuffer> buffers(workers);
    for (std::size_t i0 = 0; i0 < n; i0 += kChunk * workers) {
        // As many workers as there are chunks left: a short output starts no thread.
        const unsigned parts = static_cast<unsigned>(std::min<std::size_t>(workers, (n - i0 + kChunk - 1) / kChunk));
        run_parallel(parts, [&](unsigned t) {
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
        for (unsigned t = 0; t < parts; ++t) out.write(buffers[t].data(), buffers[t].size());
    }
}

// The records and their sort items, sorted or being sorted: each item names a record of
// the file-order array.
struct SortedRecords {
    using Keys = WideItems;
    const MatrixRecord* records;
    std::uint64_t* items;
    std::size_t count;
    Keys keys() const { return {}; }
    const MatrixRecord& at(std::size_t i) const { return records[item_index(items[i])]; }
};

// The same with compact items, each naming a record by its place in key order, where the
// records are stored.
struct CompactSortedRecords {
    using Keys = CompactItems;
    const MatrixRecord* records;
    std::uint32_t* items;
    std::size_t count;
    const CompactPlan* plan;
    Keys keys() const { return plan->keys(); }
    const MatrixRecord& at(std::size_t i) const { return records[plan->place_of(items[i])]; }
};

// Writes the records that the extraction has put in their final places, from the end of
// the file backwards, while the sort goes on: the text's total length is known from the
// reading pass, so each piece's offset is too.
template <class Sorted>
class TailWriter {
public:
    TailWriter(OutputFile& out, const Sorted& sorted, long long text_end)
        : out_(out), sorted_(sorted), final_from_(sorted.count), end_(text_end) {}

    FinalWatch watch() { return FinalWatch{&TailWriter::on_final, this, std::size_t{1} << 16}; }

    void run() {
        constexpr std::size_t kChunk = 1 << 16;
        constexpr std::size_t kAhead = 16;
        TextBuffer buf;
        std::size_t hi = sorted_.count;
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
                    if (i + kAhead < hi) __builtin_prefetch(&sorted_.at(i + kAhead));
                    char* p = buf.room(kLineRoom);
                    buf.commit(put_matrix_record(p, sorted_.at(i)));
                }
                end_ -= static_cast<long long>(buf.size());
                out_.write_at(buf.data(), buf.size(), end_);
                hi = lo;
            }
        }
    }

    long long text_start() const { return end_; }
    // Where the text ends, when it is known only once the writer's thread has read it.
    void set_text_end(long long end) { end_ = end; }

private:
    static void on_final(void* self, std::size_t from) { static_cast<TailWriter*>(self)->publish(from); }

    void publish(std::size_t from) {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            final_from_ = from;
        }
        ready_.notify_one();
    }

    OutputFile& out_;
    Sorted sorted_;
    std::mutex mutex_;
    std::condition_variable ready_;
    std::size_t final_from_;
    long long end_;
};

// Writing beside the sort pays for its thread only on a long output.
constexpr std::size_t kTailWriterRecords = std::size_t{1} << 16;

// What the sort paths work with: the files, the job, the records and what reading them learned.
struct OrderRun {
    OrderRun(const std::string& output_name, OrderJob order_job) : output(output_name), job(order_job) {}

    std::string output;
    OrderJob job;
    InputFile in;
    RecordStore store;
    RecordsRead got;
    OutputFile out;
};

// The sort on the records themselves, as the trace shows them, then the output.
void sort_and_write_traced(OrderRun& run) {
    MatrixRecord* records = run.store.data();
    const auto n = static_cast<std::int64_t>(run.got.count);
    if (run.job.key == SortKey::planning_unit)
        heapSort_PUorder(records, n);
    else
        heapSort_SPorder(records, n);
    write_records(run.out, run.got.count, [records](std::size_t i) -> const MatrixRecord& { return records[i]; });
}

// The sort on the items; on a regular output with a second processor the tail is written
// while the extraction goes on.
void sort_and_write(OutputFile& out, const std::string& output, const SortedRecords& sorted, std::size_t text_bytes) {
    std::uint64_t* items = sorted.items;
    const std::size_t n = sorted.count;
    heap_build(items, n, worker_count());
    std::thread writer;
    if (out.is_regular() && n >= kTailWriterRecords && worker_count() >= 2) {
        out.flush();
        const long long header = static_cast<long long>(kRelationalHeader.size());
        TailWriter tail(out, sorted, header + static_cast<long long>(text_bytes));
        if (start_thread(writer, [&tail] { tail.run(); })) {
            const FinalWatch watch = tail.watch();
            heap_extract(items, n, &watch);
            writer.join();
            if (tail.text_start() != header) abort_cannot_write(output);
            return;
        }
    }
    heap_extract(items, n);
    write_records(out, n, [&sorted](std::size_t i) -> const MatrixRecord& { return sorted.at(i); });
}

// The records read once: their items, made on the way or now, sorted.
void sort_read_records_and_write(OrderRun& run) {
    RecordsRead& got = run.got;
    const std::size_t n = got.count;
    MatrixRecord* records = run.store.data();
    if (got.items.empty()) {
        got.items = SortItems(n);
        std::uint64_t* items = got.items.data();
        for (std::size_t i = 0; i < n; ++i)
            items[i] = make_item(key_of(records[i], run.job.key), static_cast<std::uint32_t>(i));
    }
    sort_and_write(run.out, run.output, SortedRecords{records, got.items.data(), n}, got.text_bytes);
    got.items = SortItems();
}

// Inputs of at least this size have their sort items read first, on every processor, and
// their whole records read again on a second processor while the extraction goes on.
constexpr long long kKeysFirstBytes = 4 << 20;

// The sort on items read alone. The records are read again beside the extraction (placed by
// `plan` when the items are compact), and the tail is written from them once they are known
// to be the records sorted. False when the second reading found other records (the file
// changed meanwhile): nothing but the header is written then.
template <class Sorted>
bool sort_keys_first_and_write(OrderRun& run, const Sorted& sorted, CompactPlan* plan) {
    OutputFile& out = run.out;
    MatrixRecord* records = run.store.data();
    const std::size_t n = sorted.count;
    heap_build(sorted.items, n, sorted.keys(), worker_count());
    const bool tail = out.is_regular() && n >= kTailWriterRecords;
    if (tail) out.flush();
    const long long header = static_cast<long long>(kRelationalHeader.size());
    TailWriter writer(out, sorted, header);
    bool same = false;
    std::size_t text_bytes = 0;
    std::thread second;
    const bool beside = start_thread(second, [&] {
        same = read_records_again(run.in, records, run.job, run.got, plan, text_bytes);
        if (same && tail) {
            writer.set_text_end(header + static_cast<long long>(text_bytes));
            writer.run();
        }
    });
    if (beside) {
        const FinalWatch watch = writer.watch();
        heap_extract(sorted.items, n, sorted.keys(), tail ? &watch : nullptr);
        second.join();
        if (!same) return false;
        if (tail) {
            if (writer.text_start() != header) abort_cannot_write(run.output);
            return true;
        }
    } else {
        if (!read_records_again(run.in, records, run.job, run.got, plan, text_bytes)) return false;
        heap_extract(sorted.items, n, sorted.keys());
    }
    write_records(out, n, [&sorted](std::size_t i) -> const MatrixRecord& { return sorted.at(i); });
    return true;
}

// The keys-first sort with the smallest items the keys allow.
bool sort_read_keys_and_write(OrderRun& run) {
    RecordsRead& got = run.got;
    const std::size_t n = got.count;
    run.store.reserve(n);
    MatrixRecord* records = run.store.data();
    CompactPlan plan;
    if (plan.make_items(got.keys.data(), n)) {
        const CompactSortedRecords sorted{records, got.keys.data(), n, &plan};
        return sort_keys_first_and_write(run, sorted, &plan);
    }
    got.items = SortItems(n);
    std::uint64_t* items = got.items.data();
    const std::uint32_t* keys = got.keys.data();
    for (std::size_t i = 0; i < n; ++i)
        items[i] = make_item(static_cast<std::int32_t>(keys[i]), static_cast<std::uint32_t>(i));
    got.keys = SortRoom<std::uint32_t>();
    return sort_keys_first_and_write(run, SortedRecords{records, items, n}, nullptr);
}

// Back to the first record, for another reading of the whole file.
void restart_reading(InputFile& in) {
    if (!in.rewind()) abort_program("cannot read input matrix file ", in.name());
    std::string_view header;
    in.next_line(header);
}

// The ways an order conversion sorts and writes; docs/impl.md tells when each is taken.
enum class SortPath {
    traced,      // the records themselves, step by step as the trace shows them
    read_once,   // the whole records read once, their items made on the way, then sorted
    keys_first,  // the keys read alone and sorted while the whole records are read again
};

// The path for this input on this machine.
SortPath choose_path(const InputFile& in) {
    if (iDebugSort == 1) return SortPath::traced;
    if (platform::kCanReadAgain && in.regular_size() >= kKeysFirstBytes && worker_count() >= 2)
        return SortPath::keys_first;
    return SortPath::read_once;
}

}  // namespace

}  // namespace zorbel

using namespace zorbel;

void ExecuteMatrixConversion_order(const std::string& input, const std::string& output, int conversion_type) {
    say(sVersionString);
    say("\n\n");
    if (conversion_type == 2)
        say("Conversion type is species order to planning unit order.\n");
    else if (conversion_type == 3)
        say("Conversion type is planning unit order to species order.\n");
    else
        say("Conversion type is species order to planning unit order, input field order is pu,species,amount.\n");
    say_file_names(input, output);
    say("\n");

    OrderRun run(output, {conversion_type == 4 ? FieldOrder::pu_first : FieldOrder::species_first,
                          conversion_type == 3 ? SortKey::species : SortKey::planning_unit, false});
    InputFile& in = run.in;
    open_input(in, input, {&output});

    // The first line is a header whatever it holds.
    std::string_view header;
    in.next_line(header);
    SortPath path = choose_path(in);
    // The traced sort works on the records themselves, so no items are made.
    run.job.make_items = path != SortPath::traced;
    if (path == SortPath::keys_first && !read_keys(in, run.job, run.got)) {
        // More records than the first block led to expect: read in full instead.
        restart_reading(in);
        path = SortPath::read_once;
    }
    if (path != SortPath::keys_first) {
        run.got = read_records(in, run.store, run.job);
        in.close();
    }
    progress::reading_done();

    if (!run.out.create(output)) abort_cannot_create(output);
    run.out.write(kRelationalHeader);

    if (path == SortPath::keys_first) {
        if (!sort_read_keys_and_write(run)) {
            // The file changed between the readings: sorted as a plain reading finds it now.
            restart_reading(in);
            run.got = read_records(in, run.store, run.job);
            path = SortPath::read_once;
        }
        in.close();
    }
    if (path == SortPath::traced)
        sort_and_write_traced(run);
    else if (path == SortPath::read_once)
        sort_read_records_and_write(run);

    run.out.flush();
    finish_debug_log();
    commit_outputs();
    progress::finish();
    say("conversion finished\n");
    say_count(static_cast<std::int64_t>(run.got.count), " records processed\n");
}

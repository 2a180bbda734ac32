#include "order_input.hpp"

#include <optional>
#include <string_view>
#include <vector>

#include "cells.hpp"
#include "numbers.hpp"
#include "pipeline.hpp"
#include "progress.hpp"
#include "record_lines.hpp"
#include "relational.hpp"

namespace zorbel {

namespace {

// The sort items index records with 32 bits, so no input may hold more records (a test
// build sets a small limit to see the refusal).
constexpr std::uint64_t kMaxRecords = ZORBEL_MAX_RECORDS;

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
// the whole records can be checked against it: a 64-bit mix of the key and its index (the
// finalizer of splitmix64, one to one), so that no edit of keys is likely to keep the sum.
inline std::uint64_t key_mark(std::int32_t key, std::size_t index) {
    std::uint64_t x =
        (static_cast<std::uint64_t>(static_cast<std::uint32_t>(key)) << 32 | index) + 0x9E3779B97F4A7C15ull;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
    return x ^ (x >> 31);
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
    run_parallel(parts, [&](unsigned t) { counts[t] = count_record_lines(block.pieces[t].begin, block.pieces[t].end); });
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

}  // namespace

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
        run_parallel(parts, [&](unsigned t) { texts[t] = parse_record_lines(block.pieces[t], sink, block.offsets[t]); });
        for (unsigned t = 0; t < parts; ++t) got.text_bytes += texts[t];
        return true;
    });
    return got;
}

bool read_keys(InputFile& in, const OrderJob& job, RecordsRead& got) {
    std::vector<std::uint64_t> sums(worker_count());
    const bool whole = for_each_block(in, got.count, [&](const CountedBlock& block, std::size_t bytes, bool first) {
        if (first) got.keys = SortRoom<std::uint32_t>(expected_records(in, got.count, bytes));
        if (got.count > got.keys.size()) return false;
        std::uint32_t* keys = got.keys.data();
        const unsigned parts = static_cast<unsigned>(block.pieces.size());
        run_parallel(parts, [&](unsigned t) { sums[t] = parse_record_keys(block.pieces[t], keys, job, block.offsets[t]); });
        for (unsigned t = 0; t < parts; ++t) got.key_sum += sums[t];
        return true;
    });
    if (!whole) got = RecordsRead();
    return whole;
}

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
    return count == keys.count && sum == keys.key_sum && keys.stamp && input_stamp(in) == keys.stamp;
}

std::optional<platform::FileStamp> input_stamp(const InputFile& in) {
    platform::FileStamp stamp;
    if (!platform::file_stamp(in.file(), stamp)) return std::nullopt;
    return stamp;
}

void restart_reading(InputFile& in) {
    if (!in.rewind()) abort_program("cannot read input matrix file ", in.name());
    std::string_view header;
    in.next_line(header);
}

}  // namespace zorbel

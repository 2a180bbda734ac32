// The writers of an order conversion's sorted records: all at once after the sort, or from
// the end backwards while the extraction goes on.
#pragma once

#include <algorithm>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <vector>

#include "compact_keys.hpp"
#include "heapsort.hpp"
#include "io.hpp"
#include "pipeline.hpp"
#include "relational.hpp"

namespace zorbel {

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

}  // namespace zorbel

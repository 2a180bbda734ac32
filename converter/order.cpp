// Conversion types 2 to 4: a relational file put in planning-unit or species order.
#include <string_view>
#include <thread>

#include "compact_keys.hpp"
#include "console.hpp"
#include "debug_log.hpp"
#include "heapsort.hpp"
#include "io.hpp"
#include "order_input.hpp"
#include "order_output.hpp"
#include "pipeline.hpp"
#include "platform.hpp"
#include "progress.hpp"
#include "record_store.hpp"
#include "relational.hpp"
#include "zorbel.hpp"

namespace zorbel {

namespace {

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
    if (run.job.key == SortKey::planning_unit) heapSort_PUorder(records, n);
    else heapSort_SPorder(records, n);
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
        for (std::size_t i = 0; i < n; ++i) items[i] = make_item(key_of(records[i], run.job.key), static_cast<std::uint32_t>(i));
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
    for (std::size_t i = 0; i < n; ++i) items[i] = make_item(static_cast<std::int32_t>(keys[i]), static_cast<std::uint32_t>(i));
    got.keys = SortRoom<std::uint32_t>();
    return sort_keys_first_and_write(run, SortedRecords{records, items, n}, nullptr);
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
    if (conversion_type == 2) say("Conversion type is species order to planning unit order.\n");
    else if (conversion_type == 3) say("Conversion type is planning unit order to species order.\n");
    else say("Conversion type is species order to planning unit order, input field order is pu,species,amount.\n");
    say_file_names(input, output);
    say("\n");

    OrderRun run(output, {conversion_type == 4 ? FieldOrder::pu_first : FieldOrder::species_first,
                          conversion_type == 3 ? SortKey::species : SortKey::planning_unit, false});
    InputFile& in = run.in;
    open_input(in, input, {&output});
    SortPath path = choose_path(in);
    // What the second reading checks the file against, besides the keys.
    if (path == SortPath::keys_first) run.got.stamp = input_stamp(in);

    // The first line is a header whatever it holds.
    std::string_view header;
    in.next_line(header);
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
    if (path == SortPath::traced) sort_and_write_traced(run);
    else if (path == SortPath::read_once) sort_read_records_and_write(run);

    run.out.flush();
    finish_debug_log();
    commit_outputs();
    progress::finish();
    say("conversion finished\n");
    say_count(static_cast<std::int64_t>(run.got.count), " records processed\n");
}

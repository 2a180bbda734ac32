// Conversion types 1 and 5: a tabular matrix (one column per species) to relational records.
#include <condition_variable>
#include <initializer_list>
#include <mutex>
#include <optional>
#include <string_view>
#include <thread>
#include <vector>

#include "cells.hpp"
#include "console.hpp"
#include "debug_log.hpp"
#include "io.hpp"
#include "numbers.hpp"
#include "pipeline.hpp"
#include "progress.hpp"
#include "relational.hpp"
#include "zorbel.hpp"

namespace zorbel {

namespace {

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

// Calls each(cell) for every species cell of the header line: the cells after the first,
// which heads the planning-unit column.
template <class F>
void read_species_header(InputFile& in, F&& each) {
    std::string_view header;
    if (!in.next_line(header)) return;
    CellScanner scan(header.data(), header.data() + header.size());
    std::string_view cell;
    if (!scan.next_first_header_cell(cell)) return;
    while (scan.next(cell)) each(cell);
}

void tabular_piece(const TabularJob& job, Span piece, TextBuffer& out, TabularCounts& counts) {
    const std::vector<Prefix>& species = *job.species;
    const std::size_t nspecies = species.size();
    for_each_line(piece.begin, piece.end, [&](const char* ls, const char* le) {
        // A line with no cell is no planning unit (judged before zero filling).
        if (!line_has_cell(ls, le)) return;
        CellScanner scan(ls, le, job.zero_fill ? ZeroFill::on : ZeroFill::off);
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
        // The amount cell at p, taken, p left at its end. A plain decimal is read while the
        // cell is scanned; any other cell is read whole.
        auto amount_cell = [&](const char*& p) __attribute__((always_inline)) {
            const char* c = p;
            double amount;
            if (read_plain_decimal(p, le, amount) && (p == le || kFieldClasses[*p] != 0)) {
                take(amount);
                return;
            }
            while (p < le && kFieldClasses[*p] == 0) ++p;
            take(read_amount_quick(c, p));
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
                amount_cell(p);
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
            if (k >= nspecies) {
                // Cells past the last species column are counted, never read.
                while (p < le && kFieldClasses[*p] == 0) ++p;
                ++counts.ignored_cells;
                ++k;
                continue;
            }
            amount_cell(p);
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
        // A file smaller than one piece is one block on this thread: no thread to start.
        const bool small = in.regular_size() >= 0 && static_cast<unsigned long long>(in.regular_size()) < kPiece;
        std::optional<BlockWriter> writer;
        if (!small) writer.emplace(out);
        for (unsigned cur = 0; in.next_block(b, e, kPiece * workers); cur ^= 1) {
            unsigned parts = static_cast<std::size_t>(e - b) < kPiece ? 1 : workers;
            std::vector<Span> pieces = split_lines(b, e, parts);
            std::vector<TextBuffer>& set = buffers[cur];
            run_parallel(parts, [&](unsigned t) {
                set[t].clear();
                counts[t] = TabularCounts{};
                tabular_piece(job, pieces[t], set[t], counts[t]);
            });
            for (unsigned t = 0; t < parts; ++t) {
                total.records += counts[t].records;
                total.planning_units += counts[t].planning_units;
                total.ignored_cells += counts[t].ignored_cells;
            }
            progress::set_records(static_cast<std::uint64_t>(total.records));
            if (writer) writer->hand(&set, parts);
            else for (unsigned t = 0; t < parts; ++t) out.write(set[t].data(), set[t].size());
        }
    }
    return total;
}

// The closing counts; only type 1 ever ignores cells.
void print_counts(const TabularCounts& c, std::int64_t species) {
    say("conversion finished\n");
    say_count(c.records, " records processed\n");
    say_count(c.planning_units, " planning units\n");
    say_count(species, " species\n");
    if (c.ignored_cells > 0) say_count(c.ignored_cells, " cells beyond the last species column were ignored\n");
}

// The end of a complete run: the files closed in order, the log finished, the counts.
void finish_tabular(InputFile& in, std::initializer_list<OutputFile*> outputs, const TabularCounts& counts,
                    std::size_t species) {
    in.close();
    for (OutputFile* out : outputs) out->close();
    finish_debug_log();
    progress::finish();
    print_counts(counts, static_cast<std::int64_t>(species));
}

}  // namespace

std::string species_name_file_name(const std::string& output) {
    std::size_t slash = output.rfind('/');
    std::size_t at = slash == std::string::npos ? 0 : slash + 1;
    return output.substr(0, at) + "spname_" + output.substr(at);
}

}  // namespace zorbel

using namespace zorbel;

void ExecuteMatrixConversion_Tabular_To_Relational(const std::string& input, const std::string& output) {
    say(sVersionString);
    say("\n\nConversion type is tabular format to relational format.\n");
    say_file_names(input, output);
    say("\n");

    InputFile in;
    open_input(in, input, {&output});

    // Each species cell is a species id.
    std::vector<Prefix> species;
    read_species_header(in, [&](std::string_view cell) {
        species.push_back(make_prefix(read_id(cell.data(), cell.data() + cell.size())));
    });

    OutputFile out;
    if (!out.create(output)) abort_cannot_create(output);
    out.write(kRelationalHeader);

    TabularJob job;
    job.species = &species;
    TabularCounts counts = convert_tabular_body(in, out, job);
    finish_tabular(in, {&out}, counts, species.size());
}

void ExecuteMatrixConversion_Tabular_To_Relational_AddSpeciesIndex(const std::string& input,
                                                                    const std::string& output,
                                                                    std::int32_t base_species_index,
                                                                    int suppress_header_row,
                                                                    int convert_m2_to_hectares) {
    say(sVersionString);
    say("\n\nConversion type is tabular format to relational format, add number to base species index.\n");
    say_file_names(input, output);
    say("[base species index] ");
    say_count(base_species_index, "\n");
    say(suppress_header_row ? "[suppress header row] yes\n" : "[suppress header row] no\n");
    say(convert_m2_to_hectares ? "[convert m2 to hectares] yes\n\n" : "[convert m2 to hectares] no\n\n");

    const std::string spname = species_name_file_name(output);
    InputFile in;
    open_input(in, input, {&output, &spname});

    OutputFile out;
    if (!out.create(output)) abort_cannot_create(output);
    if (!suppress_header_row) out.write(kRelationalHeader);
    OutputFile names;
    if (!names.create(spname)) abort_cannot_create(spname);
    if (!suppress_header_row) names.write("speciesindex,speciesname\n");

    // Each species cell is a name; the species are numbered from the base index.
    std::vector<Prefix> species;
    read_species_header(in, [&](std::string_view cell) {
        Prefix idx = make_prefix(std::int64_t{base_species_index} + static_cast<std::int64_t>(species.size()));
        names.write(idx.text, idx.len);
        names.write(cell);
        names.write("\n", 1);
        species.push_back(idx);
    });

    TabularJob job;
    job.species = &species;
    job.base_species_index = base_species_index;
    job.zero_fill = true;
    job.to_hectares = convert_m2_to_hectares != 0;
    TabularCounts counts = convert_tabular_body(in, out, job);
    finish_tabular(in, {&out, &names}, counts, species.size());
}

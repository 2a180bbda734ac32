// Conversion types 1 and 5: a tabular matrix (one column per species) to relational records.
#include <algorithm>
#include <bit>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <initializer_list>
#include <mutex>
#include <string_view>
#include <vector>

#include "cells.hpp"
#include "console.hpp"
#include "debug_log.hpp"
#include "io.hpp"
#include "numbers.hpp"
#include "pipeline.hpp"
#include "platform.hpp"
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

// How many "0" cells, each with its comma ("0,"), follow directly from p, counted eight
// bytes at a time while eight remain before `end`; the caller goes on cell by cell.
// Most cells of a planning matrix are such zeros.
inline std::size_t zero_cell_run(const char* p, const char* end) {
    if constexpr (std::endian::native != std::endian::little) return 0;
    constexpr std::uint64_t kZeroCells = 0x2C302C302C302C30ull;  // "0,0,0,0," as memory holds it
    std::size_t n = 0;
    for (; end - p >= 8; p += 8, n += 4) {
        std::uint64_t w;
        std::memcpy(&w, p, sizeof w);
        // The bytes before the first that differs, taken two by two.
        if (const std::uint64_t diff = w ^ kZeroCells) return n + static_cast<std::size_t>(std::countr_zero(diff)) / 16;
    }
    return n;
}

// A short plain amount at c: at most 9 digits before an optional point (no leading zero
// unless it is the only one) and at most 6 after it, then the cell's end. The double read
// from it, written with six decimals, has exactly these digits padded with zeros, and a
// fraction of zeros only makes it whole: such an amount is written as its own text.
struct ShortAmount {
    const char* end;  // of the cell
    std::size_t text; // characters of it to copy: the whole part alone when it is whole
    unsigned frac;    // digits after the point, padded to 6; none when whole
    bool zero;
};

inline bool read_short_amount(const char* c, const char* le, ShortAmount& a) {
    const char* q = c;
    std::uint32_t m = 0;
    while (q < le && static_cast<unsigned char>(*q - '0') < 10) m |= static_cast<unsigned>(*q++ - '0');
    const std::size_t whole = static_cast<std::size_t>(q - c);
    if (whole == 0 || whole > 9 || (whole > 1 && *c == '0')) return false;
    unsigned frac = 0;
    bool fraction = false;
    if (q < le && *q == '.') {
        const char* f = ++q;
        while (q < le && static_cast<unsigned char>(*q - '0') < 10) {
            fraction |= *q != '0';
            m |= static_cast<unsigned>(*q++ - '0');
        }
        frac = static_cast<unsigned>(q - f);
        if (frac > 6) return false;
    }
    if (q < le && kFieldClasses[*q] == 0) return false;
    a.end = q;
    a.zero = m == 0;
    a.text = fraction ? static_cast<std::size_t>(q - c) : whole;
    a.frac = fraction ? frac : 6;
    return true;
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
            ShortAmount a;
            if (!job.to_hectares && read_short_amount(c, le, a)) {
                if (!a.zero) {
                    char* o = out.room(kLineRoom);
                    Prefix beyond;
                    const Prefix* sp = &beyond;
                    if (k < nspecies) sp = &species[k];
                    else beyond = make_prefix(job.base_species_index + static_cast<std::int64_t>(k));
                    std::memcpy(o, sp->text, sizeof sp->text);
                    o += sp->len;
                    std::memcpy(o, pu.text, sizeof pu.text);
                    o += pu.len;
                    // At most 16 characters: copied as one block where the piece has them.
                    if (piece.end - c >= 16) std::memcpy(o, c, 16);
                    else std::memcpy(o, c, a.text);
                    o += a.text;
                    std::memcpy(o, "000000", 6);
                    o += 6 - a.frac;
                    *o++ = '\n';
                    out.commit(o);
                    ++counts.records;
                }
                ++k;
                p = a.end;
                return;
            }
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
                    // Lone zeros, one after the other: the last one's comma stays, it may
                    // start a pair.
                    const std::size_t m = 1 + zero_cell_run(p + 2, le);
                    k += m;
                    p += 2 * m - 1;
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
                const std::size_t m = 1 + zero_cell_run(p + 2, le);
                if (k + m > nspecies) counts.ignored_cells += static_cast<std::int64_t>(k + m - std::max(k, nspecies));
                k += m;
                p += 2 * m;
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

void add_counts(TabularCounts& total, const TabularCounts& more) {
    total.records += more.records;
    total.planning_units += more.planning_units;
    total.ignored_cells += more.ignored_cells;
}

// Converts every data line after the header, in order. Each worker takes the next piece of
// the input in turn (a copy of its own), converts it, and writes its text once the pieces
// before it are written: one worker's writing overlaps the others' converting, and the
// text in memory stays one piece per worker whatever the file.
TabularCounts convert_tabular_body(InputFile& in, OutputFile& out, const TabularJob& job) {
    constexpr std::size_t kPiece = std::size_t{1} << 20;
    TabularCounts total;
    const char* b;
    const char* e;
    // A file smaller than one piece is converted on this thread: no thread to start.
    if (in.regular_size() >= 0 && static_cast<unsigned long long>(in.regular_size()) < kPiece) {
        TextBuffer text;
        while (in.next_block(b, e, kPiece)) {
            text.clear();
            tabular_piece(job, Span{b, e}, text, total);
            out.write(text.data(), text.size());
            progress::set_records(static_cast<std::uint64_t>(total.records));
        }
        return total;
    }
    const unsigned workers = worker_count();
    std::mutex read_mutex;  // the input and the pieces' numbering
    std::uint64_t pieces_read = 0;
    std::mutex write_mutex;  // whose turn it is to write
    std::condition_variable turn;
    std::uint64_t pieces_written = 0;
    std::int64_t records_written = 0;
    std::vector<TabularCounts> counts(workers);
    run_parallel(workers, [&](unsigned t) {
        std::unique_ptr<char[]> copy;
        std::size_t room = 0;
        TextBuffer text;
        for (;;) {
            std::uint64_t seq;
            std::size_t len;
            {
                std::lock_guard<std::mutex> lock(read_mutex);
                if (!in.next_block(b, e, kPiece)) return;
                len = static_cast<std::size_t>(e - b);
                if (len > room) {
                    room = std::max(len, kPiece + kPiece / 2);
                    copy.reset(new char[room]);
                }
                std::memcpy(copy.get(), b, len);
                seq = pieces_read++;
            }
            text.clear();
            TabularCounts piece;
            tabular_piece(job, Span{copy.get(), copy.get() + len}, text, piece);
            {
                std::unique_lock<std::mutex> lock(write_mutex);
                turn.wait(lock, [&] { return pieces_written == seq; });
            }
            // Only the worker whose turn it is gets here until it passes the turn on.
            out.write(text.data(), text.size());
            add_counts(counts[t], piece);
            {
                std::lock_guard<std::mutex> lock(write_mutex);
                ++pieces_written;
                records_written += piece.records;
                progress::set_records(static_cast<std::uint64_t>(records_written));
            }
            turn.notify_all();
        }
    });
    for (const TabularCounts& c : counts) add_counts(total, c);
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

// The end of a complete run: the outputs written out in order, the log finished, all of
// them put in place, then the counts.
void finish_tabular(InputFile& in, std::initializer_list<OutputFile*> outputs, const TabularCounts& counts,
                    std::size_t species) {
    in.close();
    for (OutputFile* out : outputs) out->flush();
    finish_debug_log();
    commit_outputs();
    progress::finish();
    print_counts(counts, static_cast<std::int64_t>(species));
}

}  // namespace

std::string species_name_file_name(const std::string& output) {
    const std::size_t at = platform::file_name_start(output);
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

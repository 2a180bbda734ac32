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

#include "byte_classes.hpp"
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

// How a window's bytes are classified and its bits counted: the forms every processor runs.
struct BaselineBits {
    static ByteClasses classify(const char* p) { return classify_64_bytes(p); }
    static unsigned count(std::uint64_t x) { return count_bits(x); }
};

#if defined(ZORBEL_X86_64_V3)
struct V3Bits {
    ZORBEL_TARGET_V3 static ByteClasses classify(const char* p) { return classify_64_bytes_v3(p); }
    ZORBEL_TARGET_V3 static unsigned count(std::uint64_t x) { return count_bits_v3(x); }
};
#endif

// Converts the lines of one piece into records. Cells are scanned 64 bytes at a time while a
// line holds only digits, points and commas, as planning matrices do; a line with any other
// character goes on cell by cell from the window where it shows. Type 5 is kZeroFill.
template <class Bits, bool kZeroFill, bool kHectares>
class PieceConverter {
public:
    PieceConverter(const TabularJob& job, Span piece, TextBuffer& out, TabularCounts& counts)
        : species_(job.species->data()), nspecies_(job.species->size()), base_(job.base_species_index),
          piece_end_(piece.end), out_(out), counts_(counts) {}

    void line(const char* ls, const char* le) {
        // A line with no cell is no planning unit (judged before zero filling).
        if (!line_has_cell(ls, le)) return;
        CellScanner scan(ls, le, kZeroFill ? ZeroFill::on : ZeroFill::off);
        std::string_view cell;
        scan.next(cell);
        ++counts_.planning_units;
        pu_ = make_prefix(read_id(cell.data(), cell.data() + cell.size()));
        k_ = kZeroFill ? scan.pending_zeros() : 0;
        const char* p = scan.position();
        // After empty cells before the first, zero filling leaves the scan at a cell's start.
        if (p < le && kFieldClasses[*p] != 0) p = windows(p, le);
        if (p < le) cells(p, le);
        // Type 1 never reads the cells past its last species column, but counts them.
        if (!kZeroFill && k_ > nspecies_) counts_.ignored_cells += static_cast<std::int64_t>(k_ - nspecies_);
    }

private:
    // Room for the records of one window: it holds at most 32 cells.
    static constexpr std::size_t kWindowRoom = 32 * kLineRoom;

    // Writes the record of column k with the amount text, ending it with a line feed; every
    // record writer below returns the end of what it wrote, o itself when it wrote nothing.
    template <class Amount>
    char* put_record_with(char* o, std::size_t k, Amount&& amount) const {
        Prefix beyond;
        const Prefix* sp = &beyond;
        if (k < nspecies_) sp = &species_[k];
        else beyond = make_prefix(base_ + static_cast<std::int64_t>(k));
        std::memcpy(o, sp->text, sizeof sp->text);
        o += sp->len;
        std::memcpy(o, pu_.text, sizeof pu_.text);
        o += pu_.len;
        o = amount(o);
        *o++ = '\n';
        return o;
    }

    // A record whose amount is its own text: the cell's first `text` characters at c and
    // `pad` zeros after them (see read_short_amount). `readable` bounds what may be read.
    char* put_text_record(char* o, std::size_t k, const char* c, std::size_t text, unsigned pad,
                          const char* readable) const {
        return put_record_with(o, k, [&](char* q) {
            // At most 16 characters: copied as one block where they can be read.
            if (readable - c >= 16) std::memcpy(q, c, 16);
            else std::memcpy(q, c, text);
            q += text;
            std::memcpy(q, "000000", 6);
            return q + pad;
        });
    }

    // The amount of column k: a record when it is above 0.
    char* put_value_record(char* o, std::size_t k, double amount) const {
        if (!(amount > 0)) return o;
        if (kHectares) amount /= 10000;
        return put_record_with(o, k, [&](char* q) { return write_amount(q, amount); });
    }

    // The amount cell [c, ce) of column k, read whole.
    char* amount_cell(char* o, std::size_t k, const char* c, const char* ce, const char* readable) const {
        ShortAmount a;
        if (!kHectares && read_short_amount(c, ce, a)) {
            if (a.zero) return o;
            return put_text_record(o, k, c, a.text, 6 - a.frac, readable);
        }
        return put_value_record(o, k, read_amount_quick(c, ce));
    }

    // The cells from p (a delimiter, or the start of a cell) to the line's end, one by one,
    // as the scanner would split them, zero-filled for type 5.
    void cells(const char* p, const char* le) {
        while (p < le) {
            const std::uint8_t cls = kFieldClasses[*p];
            if (cls == 2) return;
            if (cls == 1) {
                // Each comma directly followed by another stands for a "0" cell between them.
                if (kZeroFill && *p == ',' && p + 1 < le && p[1] == ',') ++k_;
                ++p;
                continue;
            }
            const char* c = p;
            while (p < le && kFieldClasses[*p] == 0) ++p;
            // Type 1 has no species for the cells past its table.
            if (kZeroFill || k_ < nspecies_) {
                char* o = out_.room(kLineRoom);
                char* e = amount_cell(o, k_, c, p, piece_end_);
                if (e != o) {
                    out_.commit(e);
                    ++counts_.records;
                }
            }
            ++k_;
        }
    }

    // Scans the line from p (a delimiter just after the planning-unit cell) in windows of 64
    // bytes, each starting at a delimiter, and returns where the cell by cell scan must take
    // over (le when the line is done).
    const char* windows(const char* p, const char* le) {
        // The window near the piece's end is read from a copy: 64 bytes and the 16 a
        // record's text may take are always there to read.
        alignas(16) char tail[96];
        std::size_t k = k_;
        std::int64_t records = 0;
        const char* stop = p;
        for (;;) {
            const std::size_t left = static_cast<std::size_t>(le - p);
            if (left == 0) {
                stop = le;
                break;
            }
            const char* w = p;
            if (piece_end_ - p < 80) {
                std::memset(tail, 0, sizeof tail);
                std::memcpy(tail, p, std::min<std::size_t>(left, 64));
                w = tail;
            }
            const ByteClasses b = Bits::classify(w);
            const unsigned n = left < 64 ? static_cast<unsigned>(left) : 64;
            const std::uint64_t valid = n < 64 ? (std::uint64_t{1} << n) - 1 : ~std::uint64_t{0};
            if (b.other & valid) {
                stop = p;
                break;
            }
            const std::uint64_t comma = b.comma & valid;
            // Where cells end: the commas, and the line's end when it is in the window.
            const std::uint64_t ends = comma | (n < 64 ? std::uint64_t{1} << n : 0);
            // The window is done up to its last cell end after its first byte.
            const std::uint64_t later = ends & ~std::uint64_t{1};
            if (later == 0) {  // a cell longer than a window
                stop = p;
                break;
            }
            const unsigned last = 63 - static_cast<unsigned>(std::countl_zero(later));
            const std::uint64_t upto = last == 63 ? ~std::uint64_t{0} : (std::uint64_t{2} << last) - 1;
            const std::uint64_t starts = ~comma & valid & (comma << 1) & upto;
            // Every cell moves the column on, and for type 5 so does each comma that directly
            // follows another (a zero-filled cell).
            std::uint64_t columns = starts;
            if (kZeroFill) columns |= comma & (comma << 1) & upto;
            // A cell that is the single digit 0 is no record.
            std::uint64_t amounts = starts & ~(b.zero & (ends >> 1));
            const std::uint64_t nonzero_digits = ~(b.comma | b.dot | b.zero);
            char* const o0 = out_.room(kWindowRoom);
            char* o = o0;
            while (amounts != 0) {
                const unsigned s = static_cast<unsigned>(std::countr_zero(amounts));
                amounts &= amounts - 1;
                const std::size_t kc = k + Bits::count(columns & ((std::uint64_t{1} << s) - 1));
                if (!kZeroFill && kc >= nspecies_) break;
                const unsigned e = s + static_cast<unsigned>(std::countr_zero(ends >> s));
                char* const before = o;
                o = window_cell(o, kc, w, s, e, b.dot, nonzero_digits);
                records += o != before;
            }
            out_.commit(o);
            k += Bits::count(columns);
            if (n < 64) {  // the line's end was the window's last cell end
                stop = le;
                break;
            }
            p += last;
        }
        k_ = k;
        counts_.records += records;
        return stop;
    }

    // The amount cell [s, e) of a window w of digits, points and commas, whose points and
    // digits other than 0 are the masks given. The common cells take no branch that depends
    // on their digits: integers and decimals come mixed.
    char* window_cell(char* o, std::size_t k, const char* w, unsigned s, unsigned e, std::uint64_t dots,
                      std::uint64_t nonzero_digits) const {
        const char* c = w + s;
        const std::uint64_t cell = ((std::uint64_t{1} << e) - 1) & ~((std::uint64_t{1} << s) - 1);
        const std::uint64_t points = dots & cell;
        const unsigned point = std::min(static_cast<unsigned>(std::countr_zero(points)), e);
        const unsigned whole = point - s;
        const unsigned frac = e - point - (points != 0 ? 1u : 0u);
        // The short plain amount of read_short_amount: written as its own text.
        const bool short_amount = (whole - 1 < 9) & (frac <= 6) & ((points & (points - 1)) == 0) &
                                  ((whole == 1) | (*c != '0'));
        if (kHectares || !short_amount) return amount_cell(o, k, c, w + e, w + 80);
        const std::uint64_t nonzero = nonzero_digits & cell;
        if (nonzero == 0) return o;
        // A fraction of zeros only makes the amount whole.
        const unsigned fraction = 0u - static_cast<unsigned>((nonzero >> point >> 1) != 0);
        return put_text_record(o, k, c, whole + ((e - s - whole) & fraction), (6 - frac) & fraction, w + 80);
    }

    const Prefix* const species_;
    const std::size_t nspecies_;
    const std::int64_t base_;
    const char* const piece_end_;
    TextBuffer& out_;
    TabularCounts& counts_;
    Prefix pu_{};
    std::size_t k_ = 0;
};

template <class Bits>
void convert_piece(const TabularJob& job, Span piece, TextBuffer& out, TabularCounts& counts) {
    auto convert = [&](auto converter) {
        for_each_line(piece.begin, piece.end, [&](const char* ls, const char* le) { converter.line(ls, le); });
    };
    if (job.zero_fill && job.to_hectares) convert(PieceConverter<Bits, true, true>(job, piece, out, counts));
    else if (job.zero_fill) convert(PieceConverter<Bits, true, false>(job, piece, out, counts));
    else convert(PieceConverter<Bits, false, false>(job, piece, out, counts));
}

void tabular_piece_baseline(const TabularJob& job, Span piece, TextBuffer& out, TabularCounts& counts) {
    convert_piece<BaselineBits>(job, piece, out, counts);
}

#if defined(ZORBEL_X86_64_V3)
// All of the conversion compiled into this one function, for these processors.
ZORBEL_TARGET_V3 __attribute__((flatten)) void tabular_piece_v3(const TabularJob& job, Span piece, TextBuffer& out,
                                                                 TabularCounts& counts) {
    convert_piece<V3Bits>(job, piece, out, counts);
}
#endif

void tabular_piece(const TabularJob& job, Span piece, TextBuffer& out, TabularCounts& counts) {
#if defined(ZORBEL_X86_64_V3)
    if (have_x86_64_v3()) return tabular_piece_v3(job, piece, out, counts);
#endif
    tabular_piece_baseline(job, piece, out, counts);
}

void add_counts(TabularCounts& total, const TabularCounts& more) {
    total.records += more.records;
    total.planning_units += more.planning_units;
    total.ignored_cells += more.ignored_cells;
}

// Converts every data line after the header, in order. Each worker takes the next piece of
// the input in turn (read into a buffer of its own), converts it, and writes its text once the pieces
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
                len = in.next_block_into(copy, room, kPiece);
                if (len == 0) return;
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
    // Never a new file among the system's devices (zorbel 5 in.csv /dev/null 1).
    if (platform::regular_file_in_system_folders(spname) || !names.create(spname)) abort_cannot_create(spname);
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

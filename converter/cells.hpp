// Splitting matrix lines into cells: the two delimiter sets, the zero filling of
// empty cells, and a scanner that walks the cells of one line without copying it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace zorbel {

// The delimiter sets, in the order of their table. The first-cell set ends only the
// first cell of a tabular header line; every other cell ends at a field delimiter.
inline constexpr std::string_view kFirstCellDelimiters{" ,.;:^*\"/|\t'\\\n", 14};
inline constexpr std::string_view kFieldDelimiters{" ,;:^*\"/|\t'\\\n", 13};

// Character classes: 0 cell text, 1 delimiter, 2 NUL (a line read as a C string ends there).
struct CharClasses {
    std::uint8_t c[256];
    constexpr explicit CharClasses(std::string_view delimiters) : c() {
        for (char d : delimiters) c[static_cast<unsigned char>(d)] = 1;
        c[0] = 2;
    }
    std::uint8_t operator[](char ch) const { return c[static_cast<unsigned char>(ch)]; }
};
inline constexpr CharClasses kFieldClasses{kFieldDelimiters};
inline constexpr CharClasses kFirstCellClasses{kFirstCellDelimiters};

inline bool is_field_delimiter(char c) { return kFieldClasses[c] == 1; }
inline bool is_first_cell_delimiter(char c) { return kFirstCellClasses[c] == 1; }

// True when the line (without its line end) holds at least one cell: a character that
// is neither a field delimiter nor past a NUL.
inline bool line_has_cell(const char* p, const char* end) {
    for (; p < end; ++p) {
        std::uint8_t k = kFieldClasses[*p];
        if (k == 0) return true;
        if (k == 2) return false;
    }
    return false;
}

// Whether a scan also yields the "0" cells of two directly adjacent commas.
enum class ZeroFill : bool { off, on };

// Walks the cells of one line as repeated strtok calls would, with the field delimiters.
// With zero filling on, it also yields the "0" cells that InsertZeroesIntoString would
// put between two directly adjacent commas, without building the copy.
class CellScanner {
public:
    CellScanner(const char* p, const char* end, ZeroFill zero_fill = ZeroFill::off)
        : p_(p), end_(end), zero_fill_(zero_fill == ZeroFill::on) {}

    // Ends the first cell of a tabular header line at a first-cell delimiter; the
    // delimiter that ends it is used up, and the scan goes on with the field delimiters.
    bool next_first_header_cell(std::string_view& cell) {
        while (p_ < end_ && kFirstCellClasses[*p_] == 1) ++p_;
        if (p_ == end_ || *p_ == '\0') return done();
        const char* s = p_;
        while (p_ < end_ && kFirstCellClasses[*p_] == 0) ++p_;
        cell = std::string_view(s, static_cast<std::size_t>(p_ - s));
        if (p_ < end_) {
            if (*p_ == '\0') end_ = p_;
            else ++p_;
        }
        return true;
    }

    bool next(std::string_view& cell) {
        if (pending_zeros_ > 0) {
            --pending_zeros_;
            cell = std::string_view("0", 1);
            return true;
        }
        if (zero_fill_) {
            unsigned zeros = 0;
            while (p_ < end_ && kFieldClasses[*p_] == 1) {
                if (*p_ == ',' && p_ + 1 < end_ && p_[1] == ',') ++zeros;
                ++p_;
            }
            if (zeros > 0) {
                pending_zeros_ = zeros - 1;
                cell = std::string_view("0", 1);
                return true;
            }
        } else {
            while (p_ < end_ && kFieldClasses[*p_] == 1) ++p_;
        }
        if (p_ == end_ || *p_ == '\0') return done();
        const char* s = p_;
        while (p_ < end_ && kFieldClasses[*p_] == 0) ++p_;
        cell = std::string_view(s, static_cast<std::size_t>(p_ - s));
        return true;
    }

    // Where the scan stands: the rest of the line is still to be split, after
    // pending_zeros() "0" cells that zero filling has already found.
    const char* position() const { return p_; }
    unsigned pending_zeros() const { return pending_zeros_; }

private:
    bool done() {
        p_ = end_;
        return false;
    }

    const char* p_;
    const char* end_;
    bool zero_fill_;
    unsigned pending_zeros_ = 0;
};

}  // namespace zorbel

// Copies `source` into `destination` with a '0' between every two directly adjacent
// commas, and terminates it; the destination needs room for the source, one character
// per comma and the terminator.
void InsertZeroesIntoString(const char* source, char* destination);
std::string InsertZeroesIntoString(std::string_view source);

#include "record_lines.hpp"

#include "byte_classes.hpp"
#include "cells.hpp"
#include "numbers.hpp"
#include "pipeline.hpp"

namespace zorbel {

namespace {

// Whether the line that starts at `s` holds a cell.
bool line_at_has_cell(const char* s, const char* end) { return line_has_cell(s, line_extent(s, end).content_end); }

}  // namespace

std::size_t count_record_lines(const char* begin, const char* end) {
    std::size_t n = 0;
    const char* p = begin;
    // A line that starts with a digit holds a cell; the others are looked at one by one.
    bool line_starts_here = true;
    for (; end - p >= 64; p += 64) {
        const LineBytes m = line_bytes_64(p);
        const std::uint64_t starts = (m.newline << 1) | (line_starts_here ? 1u : 0u);
        line_starts_here = (m.newline >> 63) != 0;
        n += count_bits(starts & m.digit);
        for (std::uint64_t rest = starts & ~m.digit; rest != 0; rest &= rest - 1)
            n += line_at_has_cell(p + __builtin_ctzll(rest), end) ? 1 : 0;
    }
    for (; p < end; ++p) {
        if (line_starts_here) n += (is_digit(*p) || line_at_has_cell(p, end)) ? 1 : 0;
        line_starts_here = *p == '\n';
    }
    return n;
}

}  // namespace zorbel

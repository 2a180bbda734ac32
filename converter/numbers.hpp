// Number reading and writing for the matrix converter: the exact grammars of the
// matrix files, independent of the C locale, and fast enough for files of millions of lines.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace zorbel {

// Longest text write_amount / write_fixed6 can produce (a double near its maximum
// written with all digits and six decimals), with room to spare.
inline constexpr std::size_t kMaxNumberChars = 330;

inline bool is_c_space(char c) {
    return c == ' ' || (c >= '\t' && c <= '\r');
}

// An integer read like atoi (leading C white space, optional sign, decimal digits,
// stops at the first other character) but saturating at the signed 32-bit limits.
// Reads at most up to `end`, and stops at a NUL as a C string would.
std::int32_t read_id(const char* p, const char* end);
std::int32_t read_int_argument(std::string_view text);

// An amount: optional sign, decimal digits with at most one '.', at least one digit,
// then an optional exponent ("e"/"E", optional sign, digits; an incomplete one is not
// taken). Anything else (hexadecimal, "inf", "nan", no digit) reads as 0. A value
// beyond the range of a double reads as infinity, below it as 0.
double read_amount(const char* p, const char* end);

// read_amount, with the common plain forms ("12", "3.5", at most 15 digits) read inline.
inline double read_amount_quick(const char* p, const char* end) {
    static constexpr double kScale[] = {1, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
    const char* s = p;
    std::uint64_t m = 0;
    while (p < end && static_cast<unsigned char>(*p - '0') < 10) m = m * 10 + static_cast<unsigned>(*p++ - '0');
    int frac = 0;
    if (p < end && *p == '.' && p > s) {
        const char* f = ++p;
        while (p < end && static_cast<unsigned char>(*p - '0') < 10) m = m * 10 + static_cast<unsigned>(*p++ - '0');
        frac = static_cast<int>(p - f);
    }
    // Only a whole cell of that form; anything else (sign, exponent, more digits) takes the full reader.
    if (p != end || p == s || (p - s) - (frac > 0 ? 1 : 0) > 15) return read_amount(s, end);
    return static_cast<double>(m) / kScale[frac];
}

// Decimal integer; returns the end of the text written.
char* write_int(char* out, std::int64_t v);

// The relational file's amount: whole form when rounding leaves the value unchanged
// (all digits, however large; -0 is written 0; infinity as inf / -inf), otherwise
// fixed form with six decimals exactly as C's "%lf" writes it.
char* write_amount(char* out, double v);

// Lengths of what write_int and write_amount write, without writing it.
std::size_t int_length(std::int64_t v);
std::size_t amount_length(double v);

// C's "%lf": fixed form with six decimals, correctly rounded (ties to even), "-0.000000"
// for tiny negatives, inf / -inf / nan / -nan.
char* write_fixed6(char* out, double v);

}  // namespace zorbel

// Number reading and writing for the matrix converter: the exact grammars of the
// matrix files, independent of the C locale, and fast enough for files of millions of lines.
// The common cases are inline; the rare ones (huge values, infinities, long digit runs)
// go to the out-of-line readers and writers.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace zorbel {

// Longest text write_amount / write_fixed6 can produce (a double near its maximum
// written with all digits and six decimals), with room to spare.
inline constexpr std::size_t kMaxNumberChars = 330;

inline bool is_digit(char c) { return static_cast<unsigned char>(c - '0') < 10; }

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

namespace detail {
// The powers of ten that are exact doubles.
inline constexpr double kPow10[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                    1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
}  // namespace detail

// Most digits a plain decimal may have for the quick reading below to be exact.
inline constexpr int kMaxPlainDigits = 15;

// A plain decimal at p: digits, then optionally '.' and more digits, at most
// kMaxPlainDigits digits in all. The mantissa and the power of ten are then both exact,
// so one division gives the correctly rounded value, the same as read_amount's. On
// success p stands right after the number (the caller judges what follows); on failure
// p has moved only over digits and a '.'.
inline bool read_plain_decimal(const char*& p, const char* end, double& value) {
    const char* s = p;
    std::uint64_t m = 0;
    while (p < end && static_cast<unsigned char>(*p - '0') < 10) m = m * 10 + static_cast<unsigned>(*p++ - '0');
    const int whole = static_cast<int>(p - s);
    if (whole == 0) return false;
    int frac = 0;
    if (p < end && *p == '.') {
        const char* f = ++p;
        while (p < end && static_cast<unsigned char>(*p - '0') < 10) m = m * 10 + static_cast<unsigned>(*p++ - '0');
        frac = static_cast<int>(p - f);
    }
    if (whole + frac > kMaxPlainDigits) return false;
    value = static_cast<double>(m) / detail::kPow10[frac];
    return true;
}

// read_amount, with a whole cell that is a plain decimal read inline.
inline double read_amount_quick(const char* p, const char* end) {
    const char* q = p;
    double v;
    if (read_plain_decimal(q, end, v) && q == end) return v;
    return read_amount(p, end);
}

namespace detail {

// Two decimal digits at a time: "00" "01" ... "99".
struct DigitPairs {
    char d[200];
    constexpr DigitPairs() : d() {
        for (int i = 0; i < 100; ++i) {
            d[2 * i] = static_cast<char>('0' + i / 10);
            d[2 * i + 1] = static_cast<char>('0' + i % 10);
        }
    }
};
inline constexpr DigitPairs kPairs;

inline constexpr double kTwo52 = 4503599627370496.0;  // from here on every double is whole
inline constexpr double kFastFixedLimit = 4e9;        // |v| * 10^6 stays below 2^52

inline unsigned count_digits(std::uint64_t v) {
    unsigned n = 1;
    for (;;) {
        if (v < 10) return n;
        if (v < 100) return n + 1;
        if (v < 1000) return n + 2;
        if (v < 10000) return n + 3;
        v /= 10000;
        n += 4;
    }
}

inline char* write_uint(char* out, std::uint64_t v) {
    unsigned n = count_digits(v);
    char* p = out + n;
    while (v >= 100) {
        unsigned q = static_cast<unsigned>(v % 100);
        v /= 100;
        p -= 2;
        std::memcpy(p, kPairs.d + 2 * q, 2);
    }
    if (v >= 10) {
        p -= 2;
        std::memcpy(p, kPairs.d + 2 * v, 2);
    } else {
        *--p = static_cast<char>('0' + v);
    }
    return out + n;
}

// a * 10^6 rounded to the nearest integer, ties to even, as C's "%lf" rounds it, for
// 0 <= a < kFastFixedLimit. y = a * 1e6 is within half an ulp of the exact product and
// below 2^52 halves are representable, so only an exact-looking tie needs the exact
// residue to decide. Adding and taking away 2^52 rounds to nearest even, with no libm call.
inline std::uint64_t fixed6_units(double a) {
    double y = a * 1e6;
    double r = (y + kTwo52) - kTwo52;
    double f = y - r;
    if (f == 0.5 || f == -0.5) {
        double err = std::fma(a, 1e6, -y);
        if (f == 0.5 && err > 0) r += 1;
        else if (f == -0.5 && err < 0) r -= 1;
    }
    return static_cast<std::uint64_t>(r);
}

// "%lf" of v for |v| < kFastFixedLimit.
inline char* write_fixed6_fast(char* out, double v) {
    if (std::signbit(v)) *out++ = '-';
    const std::uint64_t u = fixed6_units(std::fabs(v));
    out = write_uint(out, u / 1000000);
    *out++ = '.';
    unsigned fr = static_cast<unsigned>(u % 1000000);
    std::memcpy(out, kPairs.d + 2 * (fr / 10000), 2);
    std::memcpy(out + 2, kPairs.d + 2 * (fr / 100 % 100), 2);
    std::memcpy(out + 4, kPairs.d + 2 * (fr % 100), 2);
    return out + 6;
}

char* write_fixed6_slow(char* out, double v);
char* write_amount_slow(char* out, double v);
std::size_t amount_length_slow(double v);

}  // namespace detail

// Decimal integer; returns the end of the text written.
inline char* write_int(char* out, std::int64_t v) {
    if (v < 0) {
        *out++ = '-';
        return detail::write_uint(out, 0 - static_cast<std::uint64_t>(v));
    }
    return detail::write_uint(out, static_cast<std::uint64_t>(v));
}

// C's "%lf": fixed form with six decimals, correctly rounded (ties to even), "-0.000000"
// for tiny negatives, inf / -inf / nan / -nan.
inline char* write_fixed6(char* out, double v) {
    double a = std::fabs(v);
    if (a < detail::kFastFixedLimit) return detail::write_fixed6_fast(out, v);
    return detail::write_fixed6_slow(out, v);
}

// The relational file's amount: whole form when rounding leaves the value unchanged
// (all digits, however large; -0 is written 0; infinity as inf / -inf), otherwise
// fixed form with six decimals exactly as C's "%lf" writes it.
inline char* write_amount(char* out, double v) {
    double a = std::fabs(v);
    if (a < detail::kTwo52) {
        std::int64_t i = static_cast<std::int64_t>(v);
        if (static_cast<double>(i) == v) return write_int(out, i);
        if (a < detail::kFastFixedLimit) return detail::write_fixed6_fast(out, v);
    }
    return detail::write_amount_slow(out, v);
}

// Lengths of what write_int and write_amount write, without writing it.
inline std::size_t int_length(std::int64_t v) {
    if (v < 0) return 1 + detail::count_digits(0 - static_cast<std::uint64_t>(v));
    return detail::count_digits(static_cast<std::uint64_t>(v));
}

inline std::size_t amount_length(double v) {
    double a = std::fabs(v);
    if (a < detail::kTwo52) {
        std::int64_t i = static_cast<std::int64_t>(v);
        if (static_cast<double>(i) == v) return int_length(i);
        if (a < detail::kFastFixedLimit)
            return (std::signbit(v) ? 1 : 0) + detail::count_digits(detail::fixed6_units(a) / 1000000) + 7;
    }
    return detail::amount_length_slow(v);
}

}  // namespace zorbel

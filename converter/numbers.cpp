#include "numbers.hpp"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>

namespace zorbel {

namespace {

using detail::kPairs;

using detail::kPow10;

inline char* write_text(char* out, const char* s) {
    std::size_t n = std::strlen(s);
    std::memcpy(out, s, n);
    return out + n;
}

char* write_special(char* out, double v) {
    if (std::isnan(v)) return write_text(out, std::signbit(v) ? "-nan" : "nan");
    return write_text(out, v < 0 ? "-inf" : "inf");
}

enum class Range { ok, out_of_range, invalid };

// Some standard libraries (the WebAssembly one among them) lack floating-point <charconv>;
// there the C library's exact conversions, always in the C locale there, stand in.
#if defined(__cpp_lib_to_chars)
inline char* write_fixed(char* out, double v, int decimals) {
    return std::to_chars(out, out + kMaxNumberChars, v, std::chars_format::fixed, decimals).ptr;
}

inline Range read_decimal(const char* b, const char* e, double& v) {
    auto r = std::from_chars(b, e, v, std::chars_format::general);
    if (r.ec == std::errc::result_out_of_range) return Range::out_of_range;
    return r.ec == std::errc() ? Range::ok : Range::invalid;
}
#else
inline char* write_fixed(char* out, double v, int decimals) {
    int n = std::snprintf(out, kMaxNumberChars, "%.*f", decimals, v);
    return out + (n < 0 ? 0 : n);
}

inline Range read_decimal(const char* b, const char* e, double& v) {
    const std::string text(b, e);
    char* stop = nullptr;
    errno = 0;
    v = std::strtod(text.c_str(), &stop);
    if (stop == text.c_str()) return Range::invalid;
    // Only overflow and underflow to zero count; a subnormal result is a value.
    if (errno == ERANGE && (std::isinf(v) || v == 0.0)) return Range::out_of_range;
    return Range::ok;
}
#endif

}  // namespace

std::int32_t read_id(const char* p, const char* end) {
    while (p < end && is_c_space(*p)) ++p;
    bool neg = false;
    if (p < end && (*p == '+' || *p == '-')) {
        neg = *p == '-';
        ++p;
    }
    // Saturate well past 2^31 so the clamp below decides; no overflow on long digit runs.
    constexpr std::int64_t kCap = std::int64_t{1} << 40;
    std::int64_t v = 0;
    while (p < end && is_digit(*p)) {
        v = v * 10 + (*p - '0');
        if (v > kCap) v = kCap;
        ++p;
    }
    if (neg) v = -v;
    if (v > std::numeric_limits<std::int32_t>::max()) return std::numeric_limits<std::int32_t>::max();
    if (v < std::numeric_limits<std::int32_t>::min()) return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(v);
}

std::int32_t read_int_argument(std::string_view text) {
    // An argument is a C string: it ends at its first NUL, which std::string_view may hold.
    std::size_t nul = text.find('\0');
    if (nul != std::string_view::npos) text = text.substr(0, nul);
    return read_id(text.data(), text.data() + text.size());
}

double read_amount(const char* p, const char* end) {
    while (p < end && is_c_space(*p)) ++p;
    bool neg = false;
    if (p < end && (*p == '+' || *p == '-')) {
        neg = *p == '-';
        ++p;
    }
    const char* start = p;
    std::uint64_t m = 0;
    int digits = 0;          // every mantissa digit seen
    int frac = 0;            // digits after the point that went into m
    bool exact = true;       // m holds every digit (no more than 19 significant ones)
    int lead_int = 0;        // integer-part digits after leading zeros (for range decisions)
    int lead_zero_frac = 0;  // zeros right after the point before the first non-zero digit
    bool seen_nonzero = false;
    while (p < end && is_digit(*p)) {
        if (m < 100000000000000000ULL) m = m * 10 + static_cast<unsigned>(*p - '0');
        else exact = false;
        if (*p != '0') seen_nonzero = true;
        if (seen_nonzero) ++lead_int;
        ++digits;
        ++p;
    }
    if (p < end && *p == '.') {
        ++p;
        while (p < end && is_digit(*p)) {
            if (m < 100000000000000000ULL) {
                m = m * 10 + static_cast<unsigned>(*p - '0');
                ++frac;
            } else if (*p != '0') {
                exact = false;
            }
            if (*p != '0') seen_nonzero = true;
            if (!seen_nonzero) ++lead_zero_frac;
            ++digits;
            ++p;
        }
    }
    if (digits == 0) return 0.0;
    int exp10 = 0;
    if (p < end && (*p == 'e' || *p == 'E')) {
        const char* q = p + 1;
        bool eneg = false;
        if (q < end && (*q == '+' || *q == '-')) {
            eneg = *q == '-';
            ++q;
        }
        if (q < end && is_digit(*q)) {
            long e = 0;
            while (q < end && is_digit(*q)) {
                if (e < 100000000) e = e * 10 + (*q - '0');
                ++q;
            }
            exp10 = static_cast<int>(eneg ? -e : e);
            p = q;
        }
    }
    double v;
    int scale = exp10 - frac;
    if (exact && m <= (std::uint64_t{1} << 53) && scale >= -22 && scale <= 22) {
        // Both operands exact, so one rounding: the correctly rounded value.
        v = static_cast<double>(m);
        v = scale >= 0 ? v * kPow10[scale] : v / kPow10[-scale];
    } else if (m == 0 && exact) {
        v = 0.0;
    } else {
        const Range r = read_decimal(start, p, v);
        if (r == Range::out_of_range) {
            // Decimal position of the first significant digit decides overflow or underflow.
            long pos = (lead_int > 0 ? lead_int : -lead_zero_frac) + static_cast<long>(exp10);
            v = pos > 0 ? std::numeric_limits<double>::infinity() : 0.0;
        } else if (r != Range::ok) {
            v = 0.0;
        }
    }
    return neg ? -v : v;
}

namespace detail {

char* write_fixed6_slow(char* out, double v) {
    if (!std::isfinite(v)) return write_special(out, v);
    double a = std::fabs(v);
    if (a < kFastFixedLimit) return write_fixed6_fast(out, v);
    return write_fixed(out, v, 6);
}

// Everything the inline writer leaves: NaN, infinities, values of 2^52 or more (all whole),
// and fractions of 4e9 or more.
char* write_amount_slow(char* out, double v) {
    if (!std::isfinite(v)) return write_special(out, v);
    if (std::trunc(v) != v) return write_fixed6_slow(out, v);
    if (std::fabs(v) < 9.2e18) return write_int(out, static_cast<std::int64_t>(v));
    return write_fixed(out, v, 0);
}

std::size_t amount_length_slow(double v) {
    char buf[kMaxNumberChars];
    return static_cast<std::size_t>(write_amount_slow(buf, v) - buf);
}

}  // namespace detail

}  // namespace zorbel

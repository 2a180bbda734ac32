#include "numbers.hpp"

#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>

namespace zorbel {

namespace {

inline bool is_digit(char c) { return static_cast<unsigned char>(c - '0') < 10; }

constexpr double kPow10[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                             1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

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
constexpr DigitPairs kPairs;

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

inline char* write_text(char* out, const char* s) {
    std::size_t n = std::strlen(s);
    std::memcpy(out, s, n);
    return out + n;
}

char* write_special(char* out, double v) {
    if (std::isnan(v)) return write_text(out, std::signbit(v) ? "-nan" : "nan");
    return write_text(out, v < 0 ? "-inf" : "inf");
}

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
        auto r = std::from_chars(start, p, v, std::chars_format::general);
        if (r.ec == std::errc::result_out_of_range) {
            // Decimal position of the first significant digit decides overflow or underflow.
            long pos = (lead_int > 0 ? lead_int : -lead_zero_frac) + static_cast<long>(exp10);
            v = pos > 0 ? std::numeric_limits<double>::infinity() : 0.0;
        } else if (r.ec != std::errc()) {
            v = 0.0;
        }
    }
    return neg ? -v : v;
}

char* write_int(char* out, std::int64_t v) {
    if (v < 0) {
        *out++ = '-';
        return write_uint(out, 0 - static_cast<std::uint64_t>(v));
    }
    return write_uint(out, static_cast<std::uint64_t>(v));
}

namespace {

// |v| * 10^6 rounded to the nearest integer as C's "%lf" rounds it, for |v| < 4e9:
// y = |v| * 1e6 is within half an ulp of the exact product and below 2^52 halves are
// representable, so only an exact-looking tie needs the exact residue to decide.
inline std::uint64_t fixed6_units(double a) {
    double y = a * 1e6;
    double r = std::nearbyint(y);
    double f = y - r;
    if (f == 0.5 || f == -0.5) {
        double err = std::fma(a, 1e6, -y);
        if (f == 0.5 && err > 0) r += 1;
        else if (f == -0.5 && err < 0) r -= 1;
    }
    return static_cast<std::uint64_t>(r);
}

constexpr double kFastFixedLimit = 4e9;
constexpr double kFastWholeLimit = 9.2e18;

}  // namespace

char* write_fixed6(char* out, double v) {
    if (!std::isfinite(v)) return write_special(out, v);
    double a = std::fabs(v);
    if (a < kFastFixedLimit) {
        std::uint64_t u = fixed6_units(a);
        if (std::signbit(v)) *out++ = '-';
        out = write_uint(out, u / 1000000);
        *out++ = '.';
        unsigned fr = static_cast<unsigned>(u % 1000000);
        std::memcpy(out, kPairs.d + 2 * (fr / 10000), 2);
        std::memcpy(out + 2, kPairs.d + 2 * (fr / 100 % 100), 2);
        std::memcpy(out + 4, kPairs.d + 2 * (fr % 100), 2);
        return out + 6;
    }
    return std::to_chars(out, out + kMaxNumberChars, v, std::chars_format::fixed, 6).ptr;
}

std::size_t int_length(std::int64_t v) {
    if (v < 0) return 1 + count_digits(0 - static_cast<std::uint64_t>(v));
    return count_digits(static_cast<std::uint64_t>(v));
}

std::size_t amount_length(double v) {
    double a = std::fabs(v);
    if (std::isfinite(v)) {
        if (std::trunc(v) == v) {
            if (a < kFastWholeLimit) return int_length(static_cast<std::int64_t>(v));
        } else if (a < kFastFixedLimit) {
            return (std::signbit(v) ? 1 : 0) + count_digits(fixed6_units(a) / 1000000) + 7;
        }
    }
    char buf[kMaxNumberChars];
    return static_cast<std::size_t>(write_amount(buf, v) - buf);
}

char* write_amount(char* out, double v) {
    if (std::isnan(v)) return write_special(out, v);
    if (std::trunc(v) != v) return write_fixed6(out, v);
    if (std::isinf(v)) return write_special(out, v);
    if (std::fabs(v) < kFastWholeLimit) return write_int(out, static_cast<std::int64_t>(v));
    return std::to_chars(out, out + kMaxNumberChars, v, std::chars_format::fixed, 0).ptr;
}

}  // namespace zorbel

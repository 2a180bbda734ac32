#pragma once

// The x86 80-bit extended format (64-bit significand, 15-bit exponent, subnormals down to
// 2^-16445) in software, for builds whose long double is another format: there the editor
// must still compute and show exactly what the desktop program computes and shows.
//
// Values travel as long double. Where long double is wider (IEEE quad, as in WebAssembly) it
// holds every 80-bit value exactly; an argument that is not such a value is first rounded to
// the nearest one. Every result is an 80-bit value, rounded to nearest, ties to even.

#include <cfloat>
#include <optional>
#include <string_view>

namespace params::extended_model {

// True where long double is this format itself: there the hardware computes, and the model
// is only compared with it.
inline constexpr bool kNative = LDBL_MANT_DIG == 64;

// The nearest 80-bit value.
long double Round(long double v);

long double Multiply(long double a, long double b);
long double Divide(long double a, long double b);

// Natural logarithm and exponential, correctly rounded (to far more than the format's
// precision before the one rounding). Log of a negative number is NaN, of 0 -Inf.
long double Log(long double x);
long double Exp(long double x);

// A decimal number ([sign] digits [. digits] [e [sign] digits], "." as its point) correctly
// rounded; nullopt when it lies beyond the format's range. Below it, it becomes a subnormal
// value or 0.
std::optional<long double> Parse(std::string_view text);

// The first 16 significant decimal digits of |v| (finite, not 0), truncated toward zero, and
// the decimal exponent of the first: |v| = d.ddddddddddddddd... * 10^exponent.
struct Digits16 {
  char digits[16];
  int exponent;
};
Digits16 TruncatedDigits(long double v);

}  // namespace params::extended_model

#include "params/numbers.h"

#include <cerrno>
#include <cfenv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <locale.h>

#include "params/error.h"
#include "params/extended_model.h"

namespace params {
namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Sign, then decimal digits or a hex prefix and hex digits; the whole of s.
std::optional<std::int32_t> ParseIntBody(std::string_view s) {
  std::size_t i = 0;
  bool negative = false;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) {
    negative = s[i] == '-';
    ++i;
  }
  int base = 10;
  if (i < s.size() && (s[i] == '$' || s[i] == 'x' || s[i] == 'X')) {
    base = 16;
    ++i;
  } else if (i + 1 < s.size() && s[i] == '0' && (s[i + 1] == 'x' || s[i + 1] == 'X')) {
    base = 16;
    i += 2;
  }
  if (i == s.size()) return std::nullopt;
  // One past the largest magnitude, so that -2147483648 fits.
  constexpr std::int64_t kLimit = 2147483648LL;
  std::int64_t value = 0;
  for (; i < s.size(); ++i) {
    int digit = base == 16 ? HexValue(s[i]) : (IsDigit(s[i]) ? s[i] - '0' : -1);
    if (digit < 0) return std::nullopt;
    value = value * base + digit;
    if (value > kLimit) return std::nullopt;
  }
  if (negative) value = -value;
  if (value > 2147483647LL) return std::nullopt;
  return static_cast<std::int32_t>(value);
}

#ifdef _WIN32
// MinGW's own strtold (correctly rounded to the same 80-bit format) reads the "." of the C
// locale, which the program keeps for LC_NUMERIC.
long double StrtoldC(const char* text, char** end) { return __mingw_strtold(text, end); }
#else
long double StrtoldC(const char* text, char** end) {
  static locale_t loc = newlocale(LC_ALL_MASK, "C", locale_t{});
  return strtold_l(text, end, loc);
}
#endif

// Converts an already validated number with "." as its point; nullopt when
// it lies beyond the long double range.
std::optional<long double> Convert(const std::string& text) {
  if constexpr (!extended_model::kNative) return extended_model::Parse(text);
  errno = 0;
  char* end = nullptr;
  long double value = StrtoldC(text.c_str(), &end);
  if (end != text.c_str() + text.size()) return std::nullopt;
  if (errno == ERANGE && std::isinf(value)) return std::nullopt;
  return value;
}

// Validates sign, mantissa and exponent of s (no blanks), accepting any
// character of points as the decimal point, and returns s with "." for it.
std::optional<std::string> NormaliseReal(std::string_view s, std::string_view points) {
  std::string out;
  out.reserve(s.size());
  std::size_t i = 0;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) out += s[i++];
  int digits = 0;
  bool point = false;
  // Stops at the first character that cannot belong to the mantissa. With "," as the only point,
  // "+1,5e-3" becomes "+1.5e-3"; in "1.2.3" the second point ends the loop and the check for
  // leftovers refuses the text.
  for (; i < s.size(); ++i) {
    if (IsDigit(s[i])) {
      ++digits;
      out += s[i];
    } else if (!point && points.find(s[i]) != std::string_view::npos) {
      point = true;
      out += '.';
    } else {
      break;
    }
  }
  if (digits == 0) return std::nullopt;
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    out += 'e';
    ++i;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) out += s[i++];
    int expDigits = 0;
    for (; i < s.size() && IsDigit(s[i]); ++i, ++expDigits) out += s[i];
    if (expDigits == 0) return std::nullopt;
  }
  if (i != s.size()) return std::nullopt;
  return out;
}

// Only spaces are trimmed, so a tab makes the text invalid. The untrimmed text is kept for the
// error message, which is the same for bad syntax and for overflow.
long double SharedReal(std::string_view text, std::string_view points) {
  std::string_view s = text;
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  if (auto normal = NormaliseReal(s, points)) {
    if (auto value = Convert(*normal)) return *value;
  }
  throw Error("'" + std::string(text) + "' is not a valid floating point value");
}

// |value| rounded half up to 15 significant digits: digits holds them and
// the value is d.dddddddddddddd * 10^exponent. value must be finite, not 0.
struct Rounded {
  char digits[16];
  int exponent;
};

Rounded Round15(long double value) {
  // Sixteen digits truncated toward zero decide the rounding exactly: the
  // dropped rest is at least half a unit of the 15th digit exactly when the
  // 16th digit is 5 or more. glibc's printf honours the rounding mode; MinGW's does not, so
  // Windows takes the digits from the software model, as WebAssembly does.
  char buf[64];
#ifdef _WIN32
  constexpr bool kPrintfRounds = false;
#else
  constexpr bool kPrintfRounds = extended_model::kNative;
#endif
  if constexpr (kPrintfRounds) {
    int saved = std::fegetround();
    std::fesetround(FE_TOWARDZERO);
    std::snprintf(buf, sizeof buf, "%.15Le", std::fabs(value));
    std::fesetround(saved);
  } else {
    const extended_model::Digits16 d = extended_model::TruncatedDigits(value);
    std::snprintf(buf, sizeof buf, "%.16se%d", d.digits, d.exponent);
  }
  Rounded r{};
  int n = 0;
  const char* p = buf;
  char sixteenth = '0';
  for (; *p && *p != 'e'; ++p) {
    if (!IsDigit(*p)) continue;
    if (n < 15) {
      r.digits[n] = *p;
    } else if (n == 15) {
      sixteenth = *p;
    }
    ++n;
  }
  r.digits[15] = '\0';
  r.exponent = std::atoi(p + 1);
  if (sixteenth >= '5') {
    int k = 14;
    while (k >= 0 && r.digits[k] == '9') r.digits[k--] = '0';
    if (k >= 0) {
      ++r.digits[k];
    } else {
      r.digits[0] = '1';
      ++r.exponent;
    }
  }
  return r;
}

// The view points into r, which must outlive it. At least one digit stays.
std::string_view Significant(const Rounded& r) {
  std::string_view d(r.digits, 15);
  while (d.size() > 1 && d.back() == '0') d.remove_suffix(1);
  return d;
}

}  // namespace

std::int32_t StrToInt(std::string_view text) {
  std::string_view s = text;
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  if (auto value = ParseIntBody(s)) return *value;
  throw Error("'" + std::string(text) + "' is not a valid integer value");
}

long double StrToFloat(std::string_view text, char decimalSeparator) {
  return SharedReal(text, std::string_view(&decimalSeparator, 1));
}

long double StrToFloatFreeform(std::string_view text, char decimalSeparator) {
  const char points[2] = {'.', decimalSeparator};
  return SharedReal(text, std::string_view(points, 2));
}

std::string FloatToStr(long double value, char decimalSeparator) {
  if (std::isnan(value)) return "NAN";
  if (std::isinf(value)) return value < 0 ? "-INF" : "INF";
  // Round15 does not take zero, so it is answered here; -0 compares equal to 0 and loses its sign.
  if (value == 0) return "0";
  const Rounded r = Round15(value);
  const std::string_view digits = Significant(r);
  std::string out = value < 0 ? "-" : "";
  const int e = r.exponent;
  if (e >= -4 && e < 15) {
    if (e >= 0) {
      const std::size_t whole = static_cast<std::size_t>(e) + 1;
      // Taken from the untrimmed digits, because zeros before the point count: 1500 has the
      // significant digits "15" and exponent 3, and needs four digits.
      out.append(r.digits, whole);
      if (digits.size() > whole) {
        out += decimalSeparator;
        out.append(digits.substr(whole));
      }
    } else {
      out += '0';
      out += decimalSeparator;
      // For 0.00125 the exponent is -3, which puts two zeros between the separator and "125".
      out.append(static_cast<std::size_t>(-e - 1), '0');
      out.append(digits);
    }
  } else {
    out += digits[0];
    if (digits.size() > 1) {
      out += decimalSeparator;
      out.append(digits.substr(1));
    }
    out += 'E';
    out += std::to_string(e);
  }
  return out;
}

std::string IntToStr(long long value) { return std::to_string(value); }

std::string WriteReal(long double value) {
  if (std::isnan(value) || std::isinf(value)) {
    std::string word = std::isnan(value) ? "Nan" : (value < 0 ? "-Inf" : "Inf");
    return std::string(23 - word.size(), ' ') + word;
  }
  std::string out;
  out.reserve(23);
  if (value == 0) return " 0.00000000000000E+0000";
  const Rounded r = Round15(value);
  out += value < 0 ? '-' : ' ';
  out += r.digits[0];
  out += '.';
  // Trailing zeros are kept here. Sign, digit, point, 14 digits, "E", exponent sign and four
  // exponent digits add up to the fixed 23 characters.
  out.append(r.digits + 1, 14);
  out += 'E';
  out += r.exponent < 0 ? '-' : '+';
  char exp[16];
  std::snprintf(exp, sizeof exp, "%04d", std::abs(r.exponent));
  out += exp;
  return out;
}

std::optional<long double> TraditionalRealToken(std::string_view token) {
  auto normal = NormaliseReal(token, ".");
  if (!normal) return std::nullopt;
  return Convert(*normal);
}

std::optional<std::int32_t> TraditionalIntToken(std::string_view token) { return ParseIntBody(token); }

bool FitsDouble(long double value) { return std::fabs(value) <= std::numeric_limits<double>::max(); }

double ToDouble(long double value) {
  // The check must precede the cast, since converting a value outside the range of double is
  // undefined.
  if (!FitsDouble(value)) throw Error("Floating point overflow");
  return static_cast<double>(value);
}

}  // namespace params

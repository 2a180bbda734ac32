// The editor's number rules: the input read as text by every reader, and as a value through
// every writer, whose text must read back to the same value within 15 significant digits.
#include <cerrno>
#include <clocale>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "params/error.h"
#include "params/numbers.h"

namespace {

[[noreturn]] void Fail(const char* what, std::string_view detail) {
  std::fprintf(stderr, "property broken: %s: [%.*s]\n", what, static_cast<int>(detail.size()), detail.data());
  std::abort();
}

template <class F>
auto Try(F f) -> std::optional<decltype(f())> {
  try {
    return f();
  } catch (const params::Error&) {
    return std::nullopt;
  }
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The integer rule by another road: the prefix mapped to a base by hand, the digits and the
// value left to C's strtoll, and the signed 32-bit range checked explicitly.
std::optional<std::int32_t> ReferenceInt(std::string_view s, bool blanks) {
  std::size_t i = 0;
  if (blanks)
    while (i < s.size() && s[i] == ' ') ++i;
  std::string c;  // what strtoll reads: the sign, then the digits alone
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) c += s[i++];
  int base = 10;
  if (s.substr(i, 2) == "0x" || s.substr(i, 2) == "0X") {
    base = 16;
    i += 2;
  } else if (i < s.size() && (s[i] == '$' || s[i] == 'x' || s[i] == 'X')) {
    base = 16;
    ++i;
  }
  const std::string_view digits = s.substr(i);
  // strtoll would also take blanks, a second sign or a "0x" of its own: only digits may follow.
  const char* allowed = base == 16 ? "0123456789abcdefABCDEF" : "0123456789";
  if (digits.empty() || digits.find_first_not_of(allowed) != std::string_view::npos) return std::nullopt;
  c += digits;
  errno = 0;
  char* end = nullptr;
  const long long v = std::strtoll(c.c_str(), &end, base);
  if (end != c.c_str() + c.size()) return std::nullopt;
  if (errno == ERANGE || v < INT32_MIN || v > INT32_MAX) return std::nullopt;
  return static_cast<std::int32_t>(v);
}

// Shape of the real rule: blanks, sign, digits with at most one point (a digit somewhere),
// optional exponent with digits, blanks. Returns the text in C's form ("." as the point) for
// strtold, or nullopt when the shape is wrong.
std::optional<std::string> ReferenceRealShape(std::string_view s, std::string_view points, bool blanks) {
  std::size_t i = 0, n = s.size();
  if (blanks) {
    while (i < n && s[i] == ' ') ++i;
    while (n > i && s[n - 1] == ' ') --n;
  }
  std::string out;
  if (i < n && (s[i] == '+' || s[i] == '-')) out += s[i++];
  bool digit = false, point = false;
  for (; i < n; ++i) {
    if (IsDigit(s[i])) {
      digit = true;
      out += s[i];
    } else if (!point && points.find(s[i]) != std::string_view::npos) {
      point = true;
      out += '.';
    } else {
      break;
    }
  }
  if (!digit) return std::nullopt;
  if (i < n && (s[i] == 'e' || s[i] == 'E')) {
    out += 'e';
    ++i;
    if (i < n && (s[i] == '+' || s[i] == '-')) out += s[i++];
    if (i == n || !IsDigit(s[i])) return std::nullopt;
    while (i < n && IsDigit(s[i])) out += s[i++];
  }
  if (i != n) return std::nullopt;
  return out;
}

// The value C reads from the normalised text; nullopt when it is out of the long double range.
std::optional<long double> CValue(const std::string& text, bool* tiny) {
  errno = 0;
  long double v = std::strtold(text.c_str(), nullptr);
  *tiny = errno == ERANGE && std::fabs(v) <= 1.0L;
  if (std::isinf(v)) return std::nullopt;
  return v;
}

void CheckReader(std::string_view text, std::string_view what, std::optional<long double> got,
                 std::optional<std::string> shape) {
  if (!shape) {
    if (got) Fail("a real outside the grammar was read", text);
    (void)what;
    return;
  }
  bool tiny = false;
  std::optional<long double> want = CValue(*shape, &tiny);
  if (tiny) return;  // below the normal range: either 0 or a refusal is a fair reading
  if (!want) {
    if (got) Fail("a real beyond the range was read", text);
    return;
  }
  if (!got) Fail("a real in the grammar was refused", text);
  if (*got != *want && !(*got == 0 && *want == 0)) Fail("a real read to the wrong value", text);
}

bool Within15Digits(long double a, long double b) {
  if (a == b) return true;
  long double scale = std::fmax(std::fabs(a), std::fabs(b));
  return std::fabs(a - b) <= scale * 5.01e-15L;
}

void CheckGeneralForm(long double v, char sep) {
  std::string s = params::FloatToStr(v, sep);
  if (std::isnan(v) || std::isinf(v)) return;
  std::size_t digits = 0;
  bool exponent = false;
  for (char c : s) {
    if (c == 'E') exponent = true;
    if (IsDigit(c) && !exponent) ++digits;
  }
  // Leading zeros of a fixed form below 1 are no significant digits.
  std::size_t zeros = 0;
  for (char c : s)
    if (c == '0') ++zeros;
    else if (c != '-' && c != sep) break;
  if (digits - std::min(digits, zeros) > 15) Fail("general form with more than 15 digits", s);
  std::size_t mantissaEnd = exponent ? s.find('E') : s.size();
  if (s.find(sep) != std::string::npos && mantissaEnd > 0 &&
      (s[mantissaEnd - 1] == '0' || s[mantissaEnd - 1] == sep))
    Fail("general form with a trailing zero or separator", s);
  long double a = std::fabs(v);
  if (a >= 0.0001L && a < 1e14L && exponent) Fail("general form in scientific notation in the fixed range", s);
  if ((a < 0.00009L && a != 0) || a >= 1.1e15L) {
    if (!exponent) Fail("general form in fixed notation outside the fixed range", s);
  }
  auto back = Try([&] { return params::StrToFloat(s, sep); });
  if (!back) Fail("general form does not read back", s);
  if (!Within15Digits(*back, v)) Fail("general form reads back to another value", s);
  if (params::FloatToStr(*back, sep) != s) Fail("general form is not stable when read back", s);
}

void CheckWrittenReal(long double v) {
  std::string s = params::WriteReal(v);
  if (s.size() != 23) Fail("written real not 23 characters", s);
  if (std::isnan(v) || std::isinf(v)) {
    if (params::TraditionalRealToken(s.substr(s.find_first_not_of(' ')))) Fail("Inf or Nan reads back", s);
    return;
  }
  // " d.ddddddddddddddE+dddd" or "-d.ddddddddddddddE-dddd"
  bool shape = (s[0] == ' ' || s[0] == '-') && IsDigit(s[1]) && s[2] == '.' && s[17] == 'E' &&
               (s[18] == '+' || s[18] == '-');
  for (int i = 3; i < 17; ++i) shape = shape && IsDigit(s[i]);
  for (int i = 19; i < 23; ++i) shape = shape && IsDigit(s[i]);
  if (!shape) Fail("written real of the wrong shape", s);
  if (s[1] == '0' && v != 0) Fail("written real with a leading zero digit", s);
  auto back = Try([&] { return params::StrToFloat(s, '.'); });
  if (!back) Fail("written real does not read back", s);
  if (!Within15Digits(*back, v)) Fail("written real reads back to another value", s);
  auto freeform = Try([&] { return params::StrToFloatFreeform(s, ','); });
  if (!freeform || *freeform != *back) Fail("written real reads differently with a decimal comma", s);
  auto token = params::TraditionalRealToken(s.substr(s.find_first_not_of(' ')));
  if (!token || *token != *back) Fail("written real reads differently as a traditional token", s);
  if (params::WriteReal(*back) != s) Fail("written real is not stable when read back", s);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);

  // Readers against the rules written plainly.
  auto i = Try([&] { return params::StrToInt(text); });
  auto iref = ReferenceInt(text, true);
  if (i != iref) Fail("StrToInt disagrees with the integer rule", text);
  if (i && params::StrToInt(params::IntToStr(*i)) != *i) Fail("IntToStr does not read back", text);
  if (params::TraditionalIntToken(text) != ReferenceInt(text, false)) Fail("traditional integer token rule", text);

  for (char sep : {'.', ','}) {
    const char points[2] = {sep, 0};
    const char both[3] = {sep, '.', 0};
    CheckReader(text, "StrToFloat", Try([&] { return params::StrToFloat(text, sep); }),
                ReferenceRealShape(text, points, true));
    CheckReader(text, "StrToFloatFreeform", Try([&] { return params::StrToFloatFreeform(text, sep); }),
                ReferenceRealShape(text, both, true));
  }
  CheckReader(text, "TraditionalRealToken", params::TraditionalRealToken(text), ReferenceRealShape(text, ".", false));

  // What a reader yields goes through both writers.
  if (auto r = Try([&] { return params::StrToFloat(text, '.'); })) {
    CheckGeneralForm(*r, '.');
    CheckWrittenReal(*r);
  }
  // The leading bytes as a double, scaled across the long double range.
  if (size >= 10) {
    double d;
    std::memcpy(&d, data, sizeof d);
    int scale = static_cast<std::int16_t>(data[8] | data[9] << 8) % 16000;
    long double v = std::ldexp(static_cast<long double>(d), scale);
    for (long double x : {static_cast<long double>(d), v}) {
      CheckGeneralForm(x, ',');
      CheckWrittenReal(x);
    }
  }
  if (size >= 4) {
    std::int32_t n;
    std::memcpy(&n, data, sizeof n);
    if (params::StrToInt(params::IntToStr(n)) != n) Fail("IntToStr does not read back", params::IntToStr(n));
  }
  return 0;
}

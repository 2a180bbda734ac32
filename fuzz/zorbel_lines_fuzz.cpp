// The converter's line splitting and number reading against the plain C reading they stand in
// for (strtok over the line as a C string, atoi with saturation, the amount grammar read by
// strtod), and its number writing against printf.
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "cells.hpp"
#include "numbers.hpp"

namespace {

// Bytes outside printable ASCII come out as \x escapes, so a NUL or a CR in the input stays
// visible in the report. The abort is what makes the fuzzer keep the input as a failure.
[[noreturn]] void Fail(const char* what, std::string_view detail) {
  std::fprintf(stderr, "property broken: %s: [", what);
  for (unsigned char c : detail) std::fprintf(stderr, c >= 32 && c < 127 ? "%c" : "\\x%02x", c);
  std::fprintf(stderr, "]\n");
  std::abort();
}

// The line is taken by value because strtok_r overwrites delimiters in its buffer. The set in
// first serves the first call only, so the first cell may end at a character that later cells
// keep.
std::vector<std::string> Strtok(std::string line, const char* first, const char* rest) {
  std::vector<std::string> cells;
  char* save = nullptr;
  for (char* t = strtok_r(line.data(), first, &save); t; t = strtok_r(nullptr, rest, &save)) cells.emplace_back(t);
  return cells;
}

const std::string kField(zorbel::kFieldDelimiters);
const std::string kFirst(zorbel::kFirstCellDelimiters);

std::vector<std::string> Scan(std::string_view line, bool header, bool zeros) {
  zorbel::CellScanner s(line.data(), line.data() + line.size(), zeros ? zorbel::ZeroFill::on : zorbel::ZeroFill::off);
  std::vector<std::string> cells;
  std::string_view cell;
  if (header) {
    if (!s.next_first_header_cell(cell)) return cells;
    cells.emplace_back(cell);
  }
  while (s.next(cell)) cells.emplace_back(cell);
  return cells;
}

bool IsSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

std::int32_t ReferenceId(std::string_view s) {
  std::size_t i = 0;
  while (i < s.size() && IsSpace(s[i])) ++i;
  bool neg = false;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) neg = s[i++] == '-';
  long long v = 0;
  // The cap at 2^40 keeps v * 10 from overflowing on long runs of digits and still lies far beyond
  // 32 bits, so the final clamp saturates: 99999999999999 is held at 2^40 and returned as
  // 2147483647.
  for (; i < s.size() && IsDigit(s[i]); ++i) v = std::min(v * 10 + (s[i] - '0'), 1LL << 40);
  if (neg) v = -v;
  return static_cast<std::int32_t>(std::clamp(v, -2147483648LL, 2147483647LL));
}

// The amount grammar's longest prefix in C's form, read by strtod; 0 without a digit.
double ReferenceAmount(std::string_view s, bool* tiny) {
  *tiny = false;
  std::size_t i = 0;
  while (i < s.size() && IsSpace(s[i])) ++i;
  // Only a sign, digits, a point and an exponent are copied for strtod, so its hexadecimal, inf
  // and nan forms cannot match.
  std::string t;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) t += s[i++];
  bool digit = false;
  while (i < s.size() && IsDigit(s[i])) t += s[i++], digit = true;
  if (i < s.size() && s[i] == '.') {
    t += s[i++];
    while (i < s.size() && IsDigit(s[i])) t += s[i++], digit = true;
  }
  if (!digit) return 0.0;
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    // j looks ahead so that an exponent counts only with a digit behind it: 2e+3 reads as 2000,
    // while 2e+ keeps just the 2.
    std::size_t j = i + 1;
    std::string e = "e";
    if (j < s.size() && (s[j] == '+' || s[j] == '-')) e += s[j++];
    if (j < s.size() && IsDigit(s[j])) {
      while (j < s.size() && IsDigit(s[j])) e += s[j++];
      t += e;
    }
  }
  // strtod leaves errno alone on success, so an old ERANGE has to be cleared first. Overflow sets
  // ERANGE as well, and the size of the result tells the two apart.
  errno = 0;
  double v = std::strtod(t.c_str(), nullptr);
  *tiny = errno == ERANGE && std::fabs(v) < 1.0;
  return v;
}

void CheckNumbers(std::string_view cell) {
  // The references get the cell cut at its first NUL while the readers get all of it, so the
  // readers must stop at the NUL themselves.
  if (zorbel::read_id(cell.data(), cell.data() + cell.size()) != ReferenceId(cell.substr(0, cell.find('\0'))))
    Fail("read_id disagrees with atoi saturating", cell);
  bool tiny;
  double want = ReferenceAmount(cell.substr(0, cell.find('\0')), &tiny);
  double got = zorbel::read_amount(cell.data(), cell.data() + cell.size());
  // An underflowing amount may come back as 0 or as a value up to just above the smallest normal
  // double, about 2.225e-308.
  if (tiny) {
    if (std::fabs(got) > 2.3e-308) Fail("read_amount: a tiny amount read as a normal one", cell);
  } else if (!(got == want) && !(std::isnan(got) && std::isnan(want))) {
    Fail("read_amount disagrees with the amount grammar", cell);
  }
}

void CheckWriting(double v) {
  char ours[zorbel::kMaxNumberChars + 16];
  char c[zorbel::kMaxNumberChars + 16];
  char* end = zorbel::write_fixed6(ours, v);
  std::snprintf(c, sizeof c, "%lf", v);
  if (std::string_view(ours, static_cast<std::size_t>(end - ours)) != c) Fail("write_fixed6 differs from %lf", c);

  end = zorbel::write_amount(ours, v);
  std::string_view written(ours, static_cast<std::size_t>(end - ours));
  if (std::isfinite(v) && v == std::trunc(v)) {
    // printf would give -0 for a negative zero, but the whole form must be a plain 0.
    std::snprintf(c, sizeof c, "%.0f", v == 0 ? 0.0 : v);
    if (written != c) Fail("write_amount of a whole amount", written);
  } else if (std::isfinite(v)) {
    std::snprintf(c, sizeof c, "%lf", v);
    if (written != c) Fail("write_amount of a fraction", written);
    double back = zorbel::read_amount(written.data(), written.data() + written.size());
    // Six decimals are within half a millionth, give or take the rounding of the two doubles.
    const double ulp = std::nextafter(std::fabs(v), INFINITY) - std::fabs(v);
    if (std::fabs(back - v) > 5e-7 + 4 * ulp) Fail("amount does not read back", written);
  }
  if (std::isfinite(v) || std::isinf(v)) {
    double back = zorbel::read_amount(written.data(), written.data() + written.size());
    // trunc leaves an infinity unchanged, so infinities get here too; they may read back as
    // themselves or as 0.
    if (v == std::trunc(v) && back != v && !(std::isinf(v) && back == 0)) Fail("whole amount does not read back", written);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view line(reinterpret_cast<const char*>(data), size);
  const std::string cline(line.substr(0, line.find('\0')));

  if (Scan(line, false, false) != Strtok(cline, kField.c_str(), kField.c_str()))
    Fail("cells differ from strtok", line);
  if (Scan(line, true, false) != Strtok(cline, kFirst.c_str(), kField.c_str()))
    Fail("header cells differ from strtok", line);
  if (Scan(line, false, true) != Strtok(InsertZeroesIntoString(cline), kField.c_str(), kField.c_str()))
    Fail("zero-filled cells differ from strtok over InsertZeroesIntoString", line);
  if (zorbel::line_has_cell(line.data(), line.data() + line.size()) != !Strtok(cline, kField.c_str(), kField.c_str()).empty())
    Fail("line_has_cell", line);

  CheckNumbers(line);
  for (const std::string& cell : Scan(line, false, false)) CheckNumbers(cell);

  // Raw bytes also reach NaN and negative zero bit patterns directly, without a text that spells
  // them. They are copied because data need not be aligned for a double.
  if (size >= 8) {
    double v;
    std::memcpy(&v, data, sizeof v);
    CheckWriting(v);
  }
  bool tiny;
  CheckWriting(ReferenceAmount(cline, &tiny));
  return 0;
}

/*
 * Checks the conversions between text and numbers in both directions. StrToInt, StrToFloat and
 * StrToFloatFreeform throw an error that quotes the whole input, while the traditional token
 * functions return an empty optional for bad input. FloatToStr gives the shortest general form and
 * WriteReal a fixed width of 23 characters, both with 15 significant digits. The round trip test
 * ties the two directions together by reading written texts back.
 */
#include "params/numbers.h"

#include <cmath>
#include <limits>
#include <gtest/gtest.h>
#include <random>

#include "params/error.h"
#include "message_of.h"

namespace params {
namespace {


// Built by append: GCC 12 warns falsely (-Wrestrict) on "'" + std::string(...).
std::string Quoted(std::string_view text, std::string_view tail) {
  std::string quoted(1, '\'');
  quoted.append(text).append("' ").append(tail);
  return quoted;
}

// Leading blanks, a sign and the prefixes $, x and 0x are accepted, with the sign before the
// prefix. The magnitude 2^31 is valid only with a minus, so "-$80000000" gives -2147483648 while
// "$80000000" is rejected below.
TEST(StrToInt, AcceptsTheSharedIntegerForms) {
  const struct {
    const char* text;
    std::int32_t value;
  } cases[] = {
      {"0", 0},           {"10", 10},          {"-10", -10},       {"+7", 7},
      {"   42", 42},      {"007", 7},          {"$10", 16},        {"x1f", 31},
      {"X1F", 31},        {"0x10", 16},        {"0XfF", 255},      {"-$10", -16},
      {"+0x7FFFFFFF", 2147483647},             {"-2147483648", -2147483648},
      {"2147483647", 2147483647},              {"-$80000000", -2147483648},
  };
  for (const auto& c : cases) EXPECT_EQ(StrToInt(c.text), c.value) << c.text;
}

// Trailing blanks and tabs are errors, unlike leading blanks. Hexadecimal values do not wrap:
// "0xFFFFFFFF" is out of range and not -1. The message quotes the text with its blanks, so " 10 "
// appears untrimmed.
TEST(StrToInt, RejectsEverythingElseWithTheWholeText) {
  const char* bad[] = {"",    " ",    "10 ", " 10 ", "1.5", "1e3", "\t5",   "- 5",
                       "+",   "-",    "$",   "0x",   "x",   "$g",  "12a",  "2147483648",
                       "-2147483649", "$80000000", "0xFFFFFFFF", "99999999999999999999",
                       "--1", "1,000"};
  for (const char* text : bad)
    EXPECT_EQ(MessageOf([&] { StrToInt(text); }),
              Quoted(text, "is not a valid integer value"))
        << text;
}

// Blanks are allowed on both sides here, and a digit is needed on just one side of the separator.
// A value too small for the type, such as 1e-5000, becomes 0, while one too large is an error in
// the next test.
TEST(StrToFloat, AcceptsTheSharedRealForms) {
  const struct {
    const char* text;
    char sep;
    long double value;
  } cases[] = {
      {"1.5", '.', 1.5L},    {"  1.5  ", '.', 1.5L},  {"-2", '.', -2.0L},
      {"+.5", '.', 0.5L},    {"5.", '.', 5.0L},       {"1e3", '.', 1000.0L},
      {"1E+3", '.', 1000.0L}, {"2.5e-1", '.', 0.25L}, {"1,5", ',', 1.5L},
      {" 1.00000000000000E+0003", '.', 1000.0L},      {"-1.00000000000000E+0000", '.', -1.0L},
      {"0", '.', 0.0L},      {"1e-5000", '.', 0.0L},
  };
  for (const auto& c : cases) EXPECT_EQ(StrToFloat(c.text, c.sep), c.value) << c.text;
  // Exactly rounded, not accumulated digit by digit.
  EXPECT_EQ(StrToFloat("0.1", '.'), 0.1L);
  EXPECT_EQ(StrToFloat("3.14159265358979323846264338327950288", '.'),
            3.14159265358979323846264338327950288L);
}

// Only the given separator counts, so "1.5" fails with a comma and "1,5" with a point. The forms
// "inf", "nan" and "0x10" would pass through the C library's strtold, so they have to be refused
// separately.
TEST(StrToFloat, RejectsEverythingElseWithTheWholeText) {
  const struct {
    const char* text;
    char sep;
  } bad[] = {{"", '.'},      {" ", '.'},     {".", '.'},      {"-", '.'},     {"e5", '.'},
             {"1e", '.'},    {"1e+", '.'},   {"1.2.3", '.'},  {"1,5", '.'},   {"1.5", ','},
             {"1,000.5", '.'}, {"\t1", '.'}, {"1\t", '.'},    {"1 5", '.'},   {"0x10", '.'},
             {"inf", '.'},   {"nan", '.'},   {"1e99999", '.'}, {"- 1", '.'},  {"1.5;", '.'},
             {"Label16", '.'}};
  for (const auto& c : bad)
    EXPECT_EQ(MessageOf([&] { StrToFloat(c.text, c.sep); }),
              Quoted(c.text, "is not a valid floating point value"))
        << c.text;
}

TEST(StrToFloatFreeform, TakesThePointBesidesTheRegionalSeparator) {
  EXPECT_EQ(StrToFloatFreeform(" 5.00000000000000E-0001", ','), 0.5L);
  EXPECT_EQ(StrToFloatFreeform("0,25", ','), 0.25L);
  EXPECT_EQ(StrToFloatFreeform("0.25", '.'), 0.25L);
  // The point and the regional separator may not be mixed in one number, and the message shows the
  // text as it was typed. With a point as the separator, a comma gets no such allowance.
  EXPECT_EQ(MessageOf([] { StrToFloatFreeform("1.2,5", ','); }),
            "'1.2,5' is not a valid floating point value");
  EXPECT_EQ(MessageOf([] { StrToFloatFreeform("1,5", '.'); }),
            "'1,5' is not a valid floating point value");
}

// Rounding to 15 digits comes first and the rounded value picks the form: plain from 0.0001 up to
// below 10^15, with an exponent outside that range. So 0.000099999 gives "9.9999E-5", but
// 0.000099999999999999999 rounds to 0.0001 and stays plain. Trailing zeros are dropped and
// negative zero loses its sign.
TEST(FloatToStr, GeneralForm) {
  const struct {
    long double value;
    char sep;
    const char* text;
  } cases[] = {
      {0.0L, '.', "0"},
      {-0.0L, '.', "0"},
      {1.0L, '.', "1"},
      {-1.0L, '.', "-1"},
      {0.5L, '.', "0.5"},
      {0.5L, ',', "0,5"},
      {1000.0L, '.', "1000"},
      {0.99L, '.', "0.99"},
      {0.1L, '.', "0.1"},
      {1.0L / 3, '.', "0.333333333333333"},
      {2.0L / 3, '.', "0.666666666666667"},
      {0.0001L, '.', "0.0001"},
      {0.00001L, '.', "1E-5"},
      {0.00015L, '.', "0.00015"},
      {0.000099999L, '.', "9.9999E-5"},
      {1.5e-7L, '.', "1.5E-7"},
      {1.5e-7L, ',', "1,5E-7"},
      {-2.249e-41L, '.', "-2.249E-41"},
      {1e20L, '.', "1E20"},
      {1e15L, '.', "1E15"},
      {999999999999999.0L, '.', "999999999999999"},
      // Rounds up to 10^15 and so changes form.
      {999999999999999.5L, '.', "1E15"},
      {123456789012345678.0L, '.', "1.23456789012346E17"},
      {0.000099999999999999999L, '.', "0.0001"},
      {100000000000000.5L, '.', "100000000000001"},  // a tie rounds up, not to even
      {0.125L, '.', "0.125"},
      {1e4000L, '.', "1E4000"},
  };
  for (const auto& c : cases) EXPECT_EQ(FloatToStr(c.value, c.sep), c.text) << c.text;
}

TEST(FloatToStr, NonFiniteValuesAreNamed) {
  EXPECT_EQ(FloatToStr(INFINITY, '.'), "INF");
  EXPECT_EQ(FloatToStr(-INFINITY, '.'), "-INF");
  EXPECT_EQ(FloatToStr(NAN, '.'), "NAN");
}

TEST(ToDouble, ARealFieldTakesWhatFitsADoubleAndNothingBeyond) {
  const long double max = std::numeric_limits<double>::max();
  // The next long double above the largest double. A cast would round it back to that double, so
  // the check has to compare the range before converting and cannot look for infinity afterwards.
  const long double beyond = std::nextafter(max, INFINITY);
  const struct {
    long double value;
    // Too small is not an error: 1e-400 fits and converts to 0.
    bool fits;
  } cases[] = {{0, true}, {max, true}, {-max, true}, {1e-400L, true}, {beyond, false}, {-beyond, false},
               {1e400L, false}, {INFINITY, false}};
  for (const auto& c : cases) {
    EXPECT_EQ(FitsDouble(c.value), c.fits) << static_cast<double>(c.value);
    if (c.fits)
      EXPECT_EQ(ToDouble(c.value), static_cast<double>(c.value));
    else
      EXPECT_EQ(MessageOf([&] { ToDouble(c.value); }), "Floating point overflow");
  }
}

TEST(IntToStr, PlainDecimal) {
  EXPECT_EQ(IntToStr(0), "0");
  EXPECT_EQ(IntToStr(-1), "-1");
  EXPECT_EQ(IntToStr(1000000), "1000000");
  EXPECT_EQ(IntToStr(-2147483648LL), "-2147483648");
}

// The width is made up of a blank or minus, one digit, the point, 14 digits, E, the exponent's
// sign and four exponent digits: 1 + 1 + 1 + 14 + 1 + 1 + 4 = 23. Rounding can raise the exponent,
// as 9.9999999999999996 becomes 1.00000000000000E+0001.
TEST(WriteReal, TwentyThreeCharacterForm) {
  const struct {
    long double value;
    const char* text;
  } cases[] = {
      {3.0L, " 3.00000000000000E+0000"},
      {0.5L, " 5.00000000000000E-0001"},
      {0.99L, " 9.90000000000000E-0001"},
      {-1.0L, "-1.00000000000000E+0000"},
      {0.0L, " 0.00000000000000E+0000"},
      {1000.0L, " 1.00000000000000E+0003"},
      {1.0L, " 1.00000000000000E+0000"},
      {14.0L, " 1.40000000000000E+0001"},
      {-0.0L, " 0.00000000000000E+0000"},
      {2.0L / 3, " 6.66666666666667E-0001"},
      {9.9999999999999996L, " 1.00000000000000E+0001"},
      {0x1p-22L, " 2.38418579101563E-0007"},  // 2.384185791015625E-7: a tie rounds up
      {1e-300L, " 1.00000000000000E-0300"},
      {-1.5e4000L, "-1.50000000000000E+4000"},
      {1e-4900L, " 1.00000000000000E-4900"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(WriteReal(c.value), c.text);
    EXPECT_EQ(std::string(c.text).size(), 23u);
  }
}

// The names are padded with blanks on the left to the same 23 characters. StrToFloat has to refuse
// them, so such a value cannot return as a number from a written text.
TEST(WriteReal, NonFiniteValuesKeepTheWidthAndDoNotReadBack) {
  for (long double v : {(long double)INFINITY, -(long double)INFINITY, (long double)NAN}) {
    const std::string text = WriteReal(v);
    EXPECT_EQ(text.size(), 23u) << text;
    EXPECT_THROW(StrToFloat(text, '.'), Error) << text;
  }
  EXPECT_EQ(WriteReal(INFINITY), "                    Inf");
  EXPECT_EQ(WriteReal(-INFINITY), "                   -Inf");
}

// Both forms read back to the value they show: within half a unit of the
// 15th significant digit.
TEST(RoundTrip, FloatToStrAndWriteRealReadBackWithinFifteenDigits) {
  // The fixed seed gives the same sequence on each run, so a failure can be repeated.
  std::mt19937_64 random(20240611);
  std::uniform_real_distribution<double> mantissa(1.0, 10.0);
  std::uniform_int_distribution<int> exponent(-60, 60);
  std::uniform_int_distribution<int> digits(1, 17);
  for (int i = 0; i < 20000; ++i) {
    long double v = mantissa(random) * std::pow(10.0L, exponent(random));
    // Turns every third value into a whole number divided by 10^10. Small values can round to 0
    // here and are passed over below.
    if (i % 3 == 0) v = std::round(v * std::pow(10.0L, digits(random))) / 1e10L;
    if (i % 2) v = -v;
    if (v == 0) continue;
    // Half a unit of the 15th digit is 5e-15 for a leading digit part of 1, where it is largest
    // relative to the value; for 9.9 it is about a tenth of that. The extra 0.0000001 leaves room
    // for rounding in the test itself.
    const long double tolerance = std::fabs(v) * 5.0000001e-15L;
    for (char sep : {'.', ','}) {
      const std::string general = FloatToStr(v, sep);
      EXPECT_NEAR(StrToFloat(general, sep), v, tolerance) << general;
    }
    const std::string written = WriteReal(v);
    ASSERT_EQ(written.size(), 23u) << written;
    EXPECT_NEAR(StrToFloat(written, '.'), v, tolerance) << written;
    // The comparison gives 1 for a leading blank and 0 for a minus, so just the blank is cut off.
    // The token function refuses blanks.
    EXPECT_NEAR(*TraditionalRealToken(written.substr(written[0] == ' ')), v, tolerance);
    // What was shown once shows the same again.
    EXPECT_EQ(FloatToStr(StrToFloat(FloatToStr(v, '.'), '.'), '.'), FloatToStr(v, '.'));
    // Writing a value that was read back has to give the same text, so repeated loading and saving
    // does not let it drift.
    EXPECT_EQ(WriteReal(StrToFloat(written, '.')), written);
  }
}

// A token is taken as it stands: there is no trimming, the point is the one separator, and a value
// out of range such as 1e99999 gives an empty optional like a malformed one.
TEST(TraditionalTokens, RealForms) {
  const struct {
    const char* token;
    std::optional<long double> value;
  } cases[] = {
      {"0.5", 0.5L},   {"+.5", 0.5L},   {"-5.", -5.0L},  {"5", 5.0L},       {"1e3", 1000.0L},
      {"1E-1", 0.1L},  {".5e+1", 5.0L}, {"3.1", 3.1L},   {"-1.00000000000000E+0000", -1.0L},
      {"", {}},        {"+", {}},       {"-", {}},       {".", {}},         {"e1", {}},
      {"1e", {}},      {"1e+", {}},     {"0.5;", {}},    {"1,5", {}},       {"1.2.3", {}},
      {" 1", {}},      {"0x10", {}},    {"inf", {}},     {"1e99999", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(TraditionalRealToken(c.token), c.value) << c.token;
}

// The prefixes and the range are those of StrToInt, but a leading blank is refused here.
// "2147483648" is one above the range and gives no value.
TEST(TraditionalTokens, IntegerForms) {
  const struct {
    const char* token;
    std::optional<std::int32_t> value;
  } cases[] = {
      {"10", 10},   {"-1", -1},   {"+3", 3},    {"$ff", 255}, {"x10", 16},
      {"X10", 16},  {"0x10", 16}, {"-0X10", -16}, {"2147483647", 2147483647},
      {"-2147483648", -2147483648}, {"2147483648", {}}, {"1.5", {}}, {"1e3", {}},
      {"", {}},     {"-", {}},    {"$", {}},    {" 1", {}},   {"1;", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(TraditionalIntToken(c.token), c.value) << c.token;
}

}  // namespace
}  // namespace params

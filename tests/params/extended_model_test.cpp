// The software model of the 80-bit format against the processor's own arithmetic, on large
// random tables: where the processor computes in that format, both must agree to the bit
// (multiply, divide, reading a number, the truncated digits) or in every digit the editor
// shows and writes (the powers, whose processor steps are not all correctly rounded).
#include "params/extended_model.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cfenv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <locale.h>
#include <random>
#include <string>

#include "params/numbers.h"

namespace params {
namespace {

namespace model = extended_model;

bool SameBits(long double a, long double b) {
  if (std::isnan(a) && std::isnan(b)) return true;
  return std::memcmp(&a, &b, 10) == 0;  // the 80 bits, not the padding
}

std::string Hex(long double v) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%La", v);
  return buf;
}

// Random values of the format: any significand, an exponent in [lo, hi], either sign.
class Values {
 public:
  explicit Values(unsigned seed) : random_(seed) {}
  long double Next(int lo, int hi) {
    const unsigned long long m = random_() | (1ULL << 63);
    const int e = lo + static_cast<int>(random_() % static_cast<unsigned>(hi - lo + 1));
    const long double v = std::ldexp(static_cast<long double>(m), e - 63);
    return (random_() & 1) ? -v : v;
  }
  unsigned long long Bits() { return random_(); }

 private:
  std::mt19937_64 random_;
};

class ExtendedModel : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!model::kNative) GTEST_SKIP() << "long double is not the 80-bit format here";
  }
};

TEST_F(ExtendedModel, MultiplyAndDivideAgreeToTheBit) {
  const struct {
    const char* what;
    int lo, hi;  // exponents of both operands
    int lo2, hi2;
  } ranges[] = {
      {"everyday", -40, 40, -40, 40},
      {"anywhere, overflow included", -8300, 8300, -8300, 8300},
      {"results in the subnormal range", -16440, -16300, -100, 30},
      {"near the top", 8100, 8192, 0, 100},
  };
  Values values(1);
  for (const auto& r : ranges) {
    int wrong = 0;
    for (int i = 0; i < 20000; ++i) {
      const long double a = values.Next(r.lo, r.hi), b = values.Next(r.lo2, r.hi2);
      if (!SameBits(model::Multiply(a, b), a * b) && wrong++ < 3) ADD_FAILURE() << r.what << ": " << Hex(a) << " * " << Hex(b);
      if (!SameBits(model::Divide(a, b), a / b) && wrong++ < 3) ADD_FAILURE() << r.what << ": " << Hex(a) << " / " << Hex(b);
    }
  }
  // Zeros, infinities and NaN as the processor has them.
  const long double inf = INFINITY, nan = NAN;
  for (long double a : {0.0L, -0.0L, 1.0L, -3.0L, inf, -inf, nan, 0x1p-16445L})
    for (long double b : {0.0L, -0.0L, 2.0L, -0.5L, inf, -inf, nan, 0x1p-16445L}) {
      EXPECT_TRUE(SameBits(model::Multiply(a, b), a * b)) << Hex(a) << " * " << Hex(b);
      EXPECT_TRUE(SameBits(model::Divide(a, b), a / b)) << Hex(a) << " / " << Hex(b);
    }
}

TEST_F(ExtendedModel, ReadingANumberAgreesWithTheCLibrary) {
#ifndef _WIN32
  const locale_t c = newlocale(LC_ALL_MASK, "C", locale_t{});
#endif
  std::mt19937_64 random(2);
  Values values(3);
  auto check = [&](const std::string& text) {
    errno = 0;
    char* end = nullptr;
#ifdef _WIN32
    const long double expected = __mingw_strtold(text.c_str(), &end);  // the C locale's "." throughout
#else
    const long double expected = strtold_l(text.c_str(), &end, c);
#endif
    const auto got = model::Parse(text);
    if (errno == ERANGE && std::isinf(expected)) {
      EXPECT_FALSE(got.has_value()) << text;
    } else {
      ASSERT_TRUE(got.has_value()) << text;
      EXPECT_TRUE(SameBits(*got, expected)) << text << ": " << Hex(*got) << " for " << Hex(expected);
    }
  };
  // Random digits, point and exponent: everyday sizes, the edges of the range, and values
  // printed with a few digits more than the format holds, which lie close to half a step.
  for (int i = 0; i < 6000; ++i) {
    std::string text = (random() & 1) ? "-" : "";
    const int digits = 1 + static_cast<int>(random() % 25);
    const int point = static_cast<int>(random() % (digits + 1));
    for (int k = 0; k < digits; ++k) {
      if (k == point) text += '.';
      text += static_cast<char>('0' + random() % 10);
    }
    const int pick = static_cast<int>(random() % 3);
    const long exponent = pick == 0 ? static_cast<long>(random() % 80) - 40
                        : pick == 1 ? static_cast<long>(random() % 60) + 4905
                                    : -static_cast<long>(random() % 60) - 4920;
    check(text + "e" + std::to_string(exponent));
  }
  for (int i = 0; i < 3000; ++i) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.21Le", values.Next(-16440, 16380));
    check(buf);
  }
  for (const char* text : {"0", "-0", "1", "0.1", "1e4932", "1.18973149535723176502e4932", "1.18973149535723176508e4932",
                           "3.6451995318824746025e-4951", "1.8225997659412373012e-4951", "1.8225997659412373013e-4951",
                           "1e-5000", "1e99999999999", "0.000000000000000000000000000000000000001e-4900"})
    check(text);
}

TEST_F(ExtendedModel, TruncatedDigitsAgreeWithThePrintf) {
#ifdef _WIN32
  GTEST_SKIP() << "MinGW's printf ignores the rounding mode, so Windows shows numbers through the model";
#endif
  Values values(4);
  for (int i = 0; i < 6000; ++i) {
    const long double v = std::fabs(i % 2 ? values.Next(-16445, 16383) : values.Next(-60, 60));
    char expected[64];
    const int saved = std::fegetround();
    std::fesetround(FE_TOWARDZERO);
    std::snprintf(expected, sizeof expected, "%.15Le", v);
    std::fesetround(saved);
    const model::Digits16 d = model::TruncatedDigits(v);
    char got[64];
    std::snprintf(got, sizeof got, "%c.%.15se%+03d", d.digits[0], d.digits + 1, d.exponent);
    EXPECT_STREQ(got, expected) << Hex(v);
  }
}

// What the editor shows of a value: the 15 digits rounded half up and the exponent.
std::string Shown(long double v) { return FloatToStr(v, '.') + " / " + WriteReal(v); }

TEST_F(ExtendedModel, PowersShowTheSameDigits) {
#ifdef _WIN32
  GTEST_SKIP() << "the reference here is glibc's logarithm and exponential; MinGW's differ, and Windows uses the model";
#endif
  // A cooling factor from a final temperature, e^(ln(ratio) / n), as the schedule computes it.
  Values values(5);
  int differentBits = 0;
  for (int i = 0; i < 4000; ++i) {
    const long double ratio = std::fabs(values.Next(-40, 40));
    const long double exponent = 1.0L / static_cast<long double>(1 + values.Bits() % 100000);
    const long double hardware = std::exp(exponent * std::log(ratio));
    const long double modelled = model::Exp(model::Multiply(exponent, model::Log(ratio)));
    EXPECT_EQ(Shown(modelled), Shown(hardware)) << Hex(ratio) << " ^ " << Hex(exponent);
    differentBits += !SameBits(modelled, hardware);
  }
  // The processor's own logarithm and exponential steps are off by a unit in the last place
  // now and then: never by more than the last bits.
  EXPECT_LT(differentBits, 400);
  for (long double x : {1.0L, 2.0L, 0.5L, 1.0L + 0x1p-63L, 1.0L - 0x1p-64L, 1e-4000L, 1e4000L, 0x1p-16445L}) {
    EXPECT_EQ(Shown(model::Log(x)), Shown(std::log(x))) << Hex(x);
  }
  for (long double x : {0.0L, -0.0L, 1.0L, -1.0L, 0x1p-70L, -0x1p-70L, 11356.0L, 11357.0L, -11355.0L, -11399.0L, -11410.0L, 40000.0L, -40000.0L}) {
    EXPECT_TRUE(SameBits(model::Exp(x), std::exp(x)) || Shown(model::Exp(x)) == Shown(std::exp(x))) << Hex(x);
  }
}

}  // namespace
}  // namespace params

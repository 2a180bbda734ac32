#include "params/extended.h"

#include <cfloat>
#include <cmath>
#include <gtest/gtest.h>

#include "params/error.h"
#include "params/numbers.h"
#include "message_of.h"

namespace params {
namespace {

constexpr const char* kOverflow = "Floating point overflow";
constexpr const char* kZeroDivide = "Floating point division by zero";
constexpr const char* kInvalid = "Invalid floating point operation";


TEST(Power, CasesInTheirOrder) {
  const struct {
    long double base, exponent, result;
  } cases[] = {
      {0, 0, 1},          // exponent 0 first, even for base 0
      {-5, 0, 1},
      {0, 3, 0},          // base 0, positive exponent
      {0, 0.5L, 0},
      {2, 10, 1024},      // whole exponents by repeated multiplication
      {-2, 3, -8},
      {-2, -2, 0.25L},
      {2, -1, 0.5L},
      {-1000, 1, -1000},  // negative bases are fine for whole exponents
      {-1000, -1, -0.001L},
      {1, 2147483647, 1},
      {0.5L, 2147483647, 0},       // the product underflows to 0
      {4, 0.5L, 2},                // non-whole: exp(e * ln b)
      {1e-300L, 2, 1e-600L},
  };
  for (const auto& c : cases) {
    EXPECT_NEAR(Power(c.base, c.exponent), c.result, std::fabs(c.result) * 1e-18L)
        << c.base << "^" << c.exponent;
  }
}

TEST(Power, FailuresCarryTheirMessages) {
  const struct {
    long double base, exponent;
    const char* message;
  } cases[] = {
      {0, -1, kZeroDivide},         // 1 / 0
      {0, -0.5L, kZeroDivide},      // logarithm of 0
      {-1, 0.5L, kInvalid},
      {-1000, -0.3L, kInvalid},
      {-1, 1.0L / 10000, kInvalid},
      {10, 5000, kOverflow},        // the final product
      {1e3000L, 2, kOverflow},      // the first square
      {1e-3000L, -2, kZeroDivide},  // the square underflows to 0, then 1 / 0
      {10, 1e5L, kOverflow},        // exp of a huge power
      {1e-4000L, -1.5L, kOverflow},
      {10, 2147483648.0L, kOverflow},
  };
  for (const auto& c : cases)
    EXPECT_EQ(MessageOf([&] { Power(c.base, c.exponent); }), c.message)
        << c.base << "^" << c.exponent;
}

TEST(Power, AnnealingScheduleExamples) {
  // Final temperature: 1000 x 0.99^10000.
  const long double final = Multiply(1000, Power(0.99L, 10000));
  const std::string shown = FloatToStr(final, '.');
  EXPECT_EQ(shown.substr(0, 6), "2.2487") << shown;
  EXPECT_EQ(shown.substr(shown.size() - 4), "E-41") << shown;
  EXPECT_EQ(shown.size(), 20u) << shown;  // 15 digits, point, E-41
  // Cooling factor from a final temperature of 1: (1 / 1000)^(1 / 10) = 10^-0.3.
  const long double cooling = Power(Divide(1, 1000), Divide(1, 10));
  EXPECT_NEAR(cooling, 0.50118723362727228500L, 1e-17L);
  EXPECT_EQ(FloatToStr(cooling, '.'), "0.501187233627272");
  // With adaptive annealing the start temperature is -1: a power 1 works.
  EXPECT_EQ(Power(Divide(5, -1), Divide(1, 1)), -5);
  EXPECT_EQ(MessageOf([] { Power(Divide(5, -1), Divide(1, 2)); }), kInvalid);
}

TEST(Power, SquareAndMultiplyInExtendedPrecision) {
  // The result must be the product of the binary method in long double, not
  // a double-precision pow.
  long double x = 0.99L, expected = 1;
  for (unsigned bits = 10000; bits; bits >>= 1) {
    if (bits & 1) expected *= x;
    x *= x;
  }
  EXPECT_EQ(Power(0.99L, 10000), expected);
  EXPECT_EQ(Power(0.99L, -10000), 1 / expected);
}

TEST(MultiplyDivide, Checks) {
  EXPECT_EQ(Multiply(3, 4), 12);
  EXPECT_EQ(Divide(1, 4), 0.25L);
  EXPECT_EQ(Multiply(1e-3000L, 1e-3000L), 0);          // underflow
  EXPECT_EQ(Multiply(LDBL_MIN, 0.5L), 0);              // a denormal is flushed
  EXPECT_EQ(MessageOf([] { Multiply(1e3000L, 1e3000L); }), kOverflow);
  EXPECT_EQ(MessageOf([] { Divide(1, 0); }), kZeroDivide);
  EXPECT_EQ(MessageOf([] { Divide(-1, 0); }), kZeroDivide);
  EXPECT_EQ(MessageOf([] { Divide(0, 0); }), kInvalid);
  EXPECT_EQ(MessageOf([] { Divide(1e3000L, 1e-3000L); }), kOverflow);
  EXPECT_EQ(MessageOf([] { Multiply(NAN, 1); }), kInvalid);
}

// Results are reals: beyond a double's range they overflow although the extended range would hold
// them, and below its smallest normal value they become 0; intermediates keep the extended range.
TEST(Results, MustFitAReal) {
  EXPECT_EQ(MessageOf([] { Multiply(1e300L, 1e10L); }), kOverflow);
  EXPECT_EQ(MessageOf([] { Power(10, 400); }), kOverflow);
  EXPECT_EQ(MessageOf([] { Power(0.5L, -2000); }), kOverflow);
  EXPECT_EQ(MessageOf([] { Divide(1e300L, 1e-10L); }), kOverflow);
  EXPECT_EQ(Multiply(1e-300L, 1e-30L), 0);
  EXPECT_EQ(Power(0.5L, 2000), 0);
  EXPECT_EQ(Power(10, -400), 0);
  EXPECT_EQ(Divide(1e-300L, 1e30L), 0);
  EXPECT_NEAR(Power(1e200L, 1.5L), 1e300L, 1e285L);  // fits a double
  EXPECT_NEAR(Power(10, 300), 1e300L, 1e286L);         // the largest powers of ten still fit
}

}  // namespace
}  // namespace params

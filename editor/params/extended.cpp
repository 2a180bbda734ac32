#include "params/extended.h"

#include <cfloat>
#include <cmath>

#include "params/error.h"
#include "params/extended_model.h"

namespace params {
namespace {

// Explicit checks rather than floating-point traps: the state of the
// floating-point environment is shared with the UI toolkit, and a check on
// the result says the same for these operations.
[[noreturn]] void Invalid() { throw Error("Invalid floating point operation"); }
[[noreturn]] void DivisionByZero() { throw Error("Floating point division by zero"); }

// The 80-bit format's operations: the hardware's, or the same results from the model.
namespace model = extended_model;
long double Extended(long double v) { return model::kNative ? v : model::Round(v); }
long double Times(long double a, long double b) { return model::kNative ? a * b : model::Multiply(a, b); }
long double Over(long double a, long double b) { return model::kNative ? a / b : model::Divide(a, b); }
// MinGW's logarithm and exponential are not glibc's: now and then a last digit shown differs,
// so Windows takes them from the model, which shows what the desktop shows.
#ifdef _WIN32
constexpr bool kNativeLogExp = false;
#else
constexpr bool kNativeLogExp = model::kNative;
#endif
long double Ln(long double x) { return kNativeLogExp ? std::log(x) : model::Log(x); }
long double Exp(long double x) { return kNativeLogExp ? std::exp(x) : model::Exp(x); }

// Within a computation the extended range holds.
long double Checked(long double r) {
  if (std::isnan(r)) Invalid();
  if (std::isinf(r)) throw Error("Floating point overflow");
  if (r != 0 && std::fabs(r) < LDBL_MIN) return 0.0L;
  return r;
}

// A result must fit a real (a double): larger fails, smaller than its smallest normal value becomes 0.
long double AsReal(long double r) {
  r = Checked(r);
  if (std::isinf(static_cast<double>(r))) throw Error("Floating point overflow");
  if (r != 0 && std::fabs(r) < DBL_MIN) return 0.0L;
  return r;
}

long double ExtendedMultiply(long double a, long double b) {
  if (std::isnan(a) || std::isnan(b)) Invalid();
  return Checked(Times(a, b));
}

long double ExtendedDivide(long double a, long double b) {
  if (std::isnan(a) || std::isnan(b)) Invalid();
  if (b == 0) {
    if (a == 0) Invalid();
    DivisionByZero();
  }
  return Checked(Over(a, b));
}

long double ExtendedPower(long double base, long double exponent) {
  if (std::isnan(base) || std::isnan(exponent)) Invalid();
  if (exponent == 0) return 1.0L;
  if (base == 0 && exponent > 0) return 0.0L;
  if (exponent == std::trunc(exponent) && std::fabs(exponent) <= 2147483647.0L) {
    unsigned long bits = static_cast<unsigned long>(std::fabs(exponent));
    long double x = base;
    long double result = 1.0L;
    for (;;) {
      if (bits & 1) result = ExtendedMultiply(result, x);
      bits >>= 1;
      if (bits == 0) break;  // no square beyond the last bit: it could only overflow
      x = ExtendedMultiply(x, x);
    }
    return exponent < 0 ? ExtendedDivide(1.0L, result) : result;
  }
  if (base < 0) Invalid();
  if (base == 0) DivisionByZero();  // the logarithm of 0, for a negative exponent
  const long double t = Times(exponent, Ln(base));
  if (std::isnan(t)) Invalid();
  return Checked(Exp(t));
}

}  // namespace

long double Multiply(long double a, long double b) { return AsReal(ExtendedMultiply(Extended(a), Extended(b))); }

long double Divide(long double a, long double b) { return AsReal(ExtendedDivide(Extended(a), Extended(b))); }

long double Power(long double base, long double exponent) {
  return AsReal(ExtendedPower(Extended(base), Extended(exponent)));
}

}  // namespace params

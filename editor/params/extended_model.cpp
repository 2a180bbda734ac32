#include "params/extended_model.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace params::extended_model {
namespace {

using u32 = std::uint32_t;
using u64 = std::uint64_t;
using u128 = unsigned __int128;

// The format's limits: 2^16384 overflows; the finest step is 2^-16445.
constexpr long kMaxExponent = 16384;
constexpr long kMinQuantum = -16445;
constexpr int kSignificand = 64;

// A non-negative integer of any size, in 32-bit words from the lowest. Exactness is the point,
// not speed: the editor converts a handful of numbers per action.
class Big {
 public:
  Big() = default;
  explicit Big(u128 v) {
    while (v != 0) {
      w_.push_back(static_cast<u32>(v));
      v >>= 32;
    }
  }

  bool IsZero() const { return w_.empty(); }
  long Bits() const {
    if (w_.empty()) return 0;
    return 32 * static_cast<long>(w_.size() - 1) + (32 - __builtin_clz(w_.back()));
  }
  bool Bit(long i) const {
    const std::size_t k = static_cast<std::size_t>(i / 32);
    return i >= 0 && k < w_.size() && ((w_[k] >> (i % 32)) & 1u) != 0;
  }
  // Bits [lo, lo + 128) as a number; lo may be negative (zeros below bit 0).
  u128 BitsFrom(long lo) const {
    u128 r = 0;
    for (int i = 127; i >= 0; --i) r = (r << 1) | (Bit(lo + i) ? 1u : 0u);
    return r;
  }
  bool AnyBelow(long lo) const {
    for (long i = 0; i < lo && i < Bits(); ++i)
      if (Bit(i)) return true;
    return false;
  }

  void MulSmall(u32 m, u32 add = 0) {
    u64 carry = add;
    for (u32& x : w_) {
      const u64 t = static_cast<u64>(x) * m + carry;
      x = static_cast<u32>(t);
      carry = t >> 32;
    }
    if (carry != 0) w_.push_back(static_cast<u32>(carry));
  }
  // Divides in place; returns the remainder.
  u32 DivSmall(u32 d) {
    u64 r = 0;
    for (std::size_t i = w_.size(); i-- > 0;) {
      const u64 cur = (r << 32) | w_[i];
      w_[i] = static_cast<u32>(cur / d);
      r = cur % d;
    }
    Trim();
    return static_cast<u32>(r);
  }

  Big Shl(long s) const {
    if (IsZero() || s == 0) return *this;
    Big r;
    const std::size_t words = static_cast<std::size_t>(s / 32);
    const int bits = static_cast<int>(s % 32);
    r.w_.assign(words, 0);
    u32 carry = 0;
    for (u32 x : w_) {
      r.w_.push_back(bits == 0 ? x : (x << bits) | carry);
      carry = bits == 0 ? 0 : x >> (32 - bits);
    }
    if (carry != 0) r.w_.push_back(carry);
    return r;
  }
  Big Shr(long s) const {
    const std::size_t words = static_cast<std::size_t>(s / 32);
    if (words >= w_.size()) return Big();
    const int bits = static_cast<int>(s % 32);
    Big r;
    for (std::size_t i = words; i < w_.size(); ++i) {
      u32 x = w_[i] >> bits;
      if (bits != 0 && i + 1 < w_.size()) x |= w_[i + 1] << (32 - bits);
      r.w_.push_back(x);
    }
    r.Trim();
    return r;
  }

  friend int Compare(const Big& a, const Big& b) {
    if (a.w_.size() != b.w_.size()) return a.w_.size() < b.w_.size() ? -1 : 1;
    for (std::size_t i = a.w_.size(); i-- > 0;)
      if (a.w_[i] != b.w_[i]) return a.w_[i] < b.w_[i] ? -1 : 1;
    return 0;
  }
  friend Big operator+(const Big& a, const Big& b) {
    Big r;
    u64 carry = 0;
    for (std::size_t i = 0; i < std::max(a.w_.size(), b.w_.size()); ++i) {
      const u64 t = static_cast<u64>(a.Word(i)) + b.Word(i) + carry;
      r.w_.push_back(static_cast<u32>(t));
      carry = t >> 32;
    }
    if (carry != 0) r.w_.push_back(static_cast<u32>(carry));
    return r;
  }
  // a - b for a >= b.
  friend Big operator-(const Big& a, const Big& b) {
    Big r;
    std::int64_t borrow = 0;
    for (std::size_t i = 0; i < a.w_.size(); ++i) {
      std::int64_t t = static_cast<std::int64_t>(a.w_[i]) - b.Word(i) - borrow;
      borrow = t < 0 ? 1 : 0;
      if (t < 0) t += std::int64_t{1} << 32;
      r.w_.push_back(static_cast<u32>(t));
    }
    r.Trim();
    return r;
  }
  friend Big operator*(const Big& a, const Big& b) {
    if (a.IsZero() || b.IsZero()) return Big();
    Big r;
    r.w_.assign(a.w_.size() + b.w_.size(), 0);
    for (std::size_t i = 0; i < a.w_.size(); ++i) {
      u64 carry = 0;
      for (std::size_t j = 0; j < b.w_.size(); ++j) {
        const u64 t = static_cast<u64>(a.w_[i]) * b.w_[j] + r.w_[i + j] + carry;
        r.w_[i + j] = static_cast<u32>(t);
        carry = t >> 32;
      }
      r.w_[i + b.w_.size()] = static_cast<u32>(carry);
    }
    r.Trim();
    return r;
  }

  // Quotient of a / d (d not 0), bit by bit from where the quotient starts; rem gets a mod d.
  friend Big Divide(const Big& a, const Big& d, Big& rem) {
    const long abits = a.Bits();
    const long dbits = d.Bits();
    if (abits < dbits) {
      rem = a;
      return Big();
    }
    Big q;
    Big r = a.Shr(abits - dbits + 1);
    for (long i = abits - dbits; i >= 0; --i) {
      r = r.Shl(1);
      if (a.Bit(i)) r = r + Big(1);
      if (Compare(r, d) >= 0) {
        r = r - d;
        q = q + Big(1).Shl(i);
      }
    }
    rem = r;
    return q;
  }

  // Decimal digits, most significant first.
  std::string Decimal() const {
    Big n = *this;
    std::string out;
    while (!n.IsZero()) {
      u32 chunk = n.DivSmall(1000000000u);
      for (int i = 0; i < 9; ++i) {
        out += static_cast<char>('0' + chunk % 10);
        chunk /= 10;
      }
    }
    while (out.size() > 1 && out.back() == '0') out.pop_back();
    std::reverse(out.begin(), out.end());
    return out.empty() ? "0" : out;
  }

  static Big Power(u32 base, long exponent) {
    Big r(1);
    Big x(base);
    for (; exponent > 0; exponent >>= 1) {
      if (exponent & 1) r = r * x;
      if (exponent > 1) x = x * x;
    }
    return r;
  }

 private:
  u32 Word(std::size_t i) const { return i < w_.size() ? w_[i] : 0; }
  void Trim() {
    while (!w_.empty() && w_.back() == 0) w_.pop_back();
  }
  std::vector<u32> w_;
};

long double Signed(bool negative, long double v) { return negative ? -v : v; }

// The 80-bit value nearest to (-1)^negative * n * 2^exp2, where `inexact` says that nonzero
// bits follow below n's lowest one; infinity beyond the range.
long double RoundToExtended(bool negative, const Big& n, long exp2, bool inexact) {
  if (n.IsZero()) return Signed(negative, 0.0L);
  const long top = exp2 + n.Bits() - 1;
  if (top >= kMaxExponent) return Signed(negative, std::numeric_limits<long double>::infinity());
  long quantum = std::max(top - (kSignificand - 1), kMinQuantum);
  const long drop = quantum - exp2;
  u128 kept;
  if (drop <= 0) {
    kept = n.BitsFrom(0) << -drop;
  } else {
    kept = n.BitsFrom(drop);
    const bool half = n.Bit(drop - 1);
    const bool rest = inexact || n.AnyBelow(drop - 1);
    if (half && (rest || (kept & 1) != 0)) ++kept;
  }
  if (kept >> kSignificand != 0) {  // rounded up to the next power of two
    kept >>= 1;
    ++quantum;
  }
  if (kept == 0) return Signed(negative, 0.0L);
  const int kept_top = 63 - __builtin_clzll(static_cast<u64>(kept));
  if (quantum + kept_top >= kMaxExponent) return Signed(negative, std::numeric_limits<long double>::infinity());
  return Signed(negative, std::ldexp(static_cast<long double>(static_cast<u64>(kept)), static_cast<int>(quantum)));
}

// |v| (finite, not 0) = n * 2^exp2 exactly, n having at most 128 bits.
struct Exact {
  Big n;
  long exp2;
};
Exact Unpack(long double v) {
  int e = 0;
  const long double f = std::frexp(std::fabs(v), &e);
  const long double scaled = std::ldexp(f, 64);
  const long double hi = std::floor(scaled);
  const long double lo = std::ldexp(scaled - hi, 64);  // whole: the wider formats keep < 64 more bits
  const u128 bits = (static_cast<u128>(static_cast<u64>(hi)) << 64) | static_cast<u64>(lo);
  return {Big(bits), static_cast<long>(e) - 128};
}

// A finite nonzero 80-bit value as significand * 2^exp2.
struct Unpacked {
  bool negative;
  u64 significand;
  long exp2;
};
Unpacked Unpack80(long double v) {
  const Exact x = Unpack(Round(v));
  const long bits = x.n.Bits();
  return {std::signbit(v), static_cast<u64>(x.n.BitsFrom(bits - 64)), x.exp2 + bits - 64};
}

// Binary floating-point numbers of kPrecision bits for the transcendental steps: far beyond
// the format's 64, so that the one rounding at the end decides alone.
constexpr long kPrecision = 256;

struct Float {
  bool negative = false;
  Big n;  // at most kPrecision bits
  long exp2 = 0;

  long Top() const { return exp2 + n.Bits(); }
};

Float Normal(Float x) {
  const long extra = x.n.Bits() - kPrecision;
  if (extra > 0) {
    x.n = x.n.Shr(extra);
    x.exp2 += extra;
  }
  return x;
}

Float FromExtended(long double v) {
  if (v == 0) return {};
  const Exact e = Unpack(v);
  return Normal({std::signbit(v), e.n, e.exp2});
}

Float FromInteger(u64 v, bool negative = false) { return Normal({negative, Big(v), 0}); }

Float operator*(const Float& a, const Float& b) {
  return Normal({a.negative != b.negative, a.n * b.n, a.exp2 + b.exp2});
}

Float operator+(const Float& a, const Float& b) {
  if (a.n.IsZero()) return b;
  if (b.n.IsZero()) return a;
  // A part below the other's precision changes nothing that is kept.
  if (a.Top() - b.Top() > kPrecision + 8) return a;
  if (b.Top() - a.Top() > kPrecision + 8) return b;
  const long e = std::min(a.exp2, b.exp2);
  const Big x = a.n.Shl(a.exp2 - e);
  const Big y = b.n.Shl(b.exp2 - e);
  if (a.negative == b.negative) return Normal({a.negative, x + y, e});
  if (Compare(x, y) >= 0) return Normal({a.negative, x - y, e});
  return Normal({b.negative, y - x, e});
}

Float operator-(const Float& a, Float b) {
  b.negative = !b.negative;
  return a + b;
}

Float operator/(const Float& a, const Float& b) {
  const long shift = kPrecision + 2 + b.n.Bits() - a.n.Bits();
  Big rem;
  const Big q = Divide(a.n.Shl(std::max(0L, shift)), b.n, rem);
  return Normal({a.negative != b.negative, q, a.exp2 - b.exp2 - std::max(0L, shift)});
}

Float DivideSmall(Float a, u32 d) {
  a.n = a.n.Shl(40);
  a.exp2 -= 40;
  a.n.DivSmall(d);
  return Normal(a);
}

// True once `term` no longer reaches into the precision of `sum`.
bool Negligible(const Float& term, const Float& sum) {
  return term.n.IsZero() || (!sum.n.IsZero() && sum.Top() - term.Top() > kPrecision + 4);
}

// 2 atanh(s) = ln((1 + s) / (1 - s)), for |s| <= 1/3.
Float TwiceAtanh(const Float& s) {
  const Float s2 = s * s;
  Float power = s;
  Float sum;
  for (u32 k = 1;; k += 2) {
    const Float term = DivideSmall(power, k);
    if (Negligible(term, sum)) break;
    sum = sum + term;
    power = power * s2;
  }
  sum.exp2 += 1;
  return sum;
}

const Float& Ln2() {
  static const Float value = TwiceAtanh(FromInteger(1) / FromInteger(3));
  return value;
}

// ln x for x > 0.
Float Ln(const Float& x) {
  // x = f * 2^k with f in [2/3, 4/3]: ln x = k ln 2 + 2 atanh((f - 1) / (f + 1)).
  long k = x.Top() - 1;
  Float f = x;
  f.exp2 -= k;  // f in [1, 2)
  if (Compare(f.n * Big(3), Big(1).Shl(f.n.Bits() + 1)) > 0) {
    f.exp2 -= 1;
    k += 1;
  }
  const Float one = FromInteger(1);
  Float result = TwiceAtanh((f - one) / (f + one));
  if (k != 0) result = result + FromInteger(static_cast<u64>(k < 0 ? -k : k), k < 0) * Ln2();
  return result;
}

// ln(1 + d) for |d| < 2^-32, where 1 + d would need more bits than kept.
Float Ln1pSmall(const Float& d) {
  Float power = d;
  Float sum;
  for (u32 n = 1;; ++n) {
    Float term = DivideSmall(power, n);
    if (n % 2 == 0) term.negative = !term.negative;
    if (Negligible(term, sum)) break;
    sum = sum + term;
    power = power * d;
  }
  return sum;
}

// e^z - 1 for |z| <= 1: the series without its first term, so nothing cancels.
Float ExpMinus1(const Float& z) {
  Float term = z;
  Float sum;
  for (u32 n = 2;; ++n) {
    if (Negligible(term, sum)) break;
    sum = sum + term;
    term = DivideSmall(term * z, n);
  }
  return sum;
}

long double ToExtended(const Float& x) { return RoundToExtended(x.negative, x.n, x.exp2, true); }

bool IsSmall(const Float& x, long below) { return x.n.IsZero() || x.Top() <= below; }

// The exact sum of two 80-bit values, rounded once.
long double Add(long double a, long double b) {
  if (a == 0) return b == 0 ? (std::signbit(a) && std::signbit(b) ? -0.0L : 0.0L) : Round(b);
  if (b == 0) return Round(a);
  const Unpacked x = Unpack80(a);
  const Unpacked y = Unpack80(b);
  const long e = std::min(x.exp2, y.exp2);
  const Big p = Big(x.significand).Shl(x.exp2 - e);
  const Big q = Big(y.significand).Shl(y.exp2 - e);
  if (x.negative == y.negative) return RoundToExtended(x.negative, p + q, e, false);
  const int order = Compare(p, q);
  if (order == 0) return 0.0L;
  return order > 0 ? RoundToExtended(x.negative, p - q, e, false) : RoundToExtended(y.negative, q - p, e, false);
}
long double Subtract(long double a, long double b) { return Add(a, -b); }

// To the nearest integer, ties to even.
long double RoundToInteger(long double v) {
  if (v == 0 || std::fabs(v) >= 0x1p63L) return v;
  const Unpacked u = Unpack80(v);
  if (u.exp2 >= 0) return v;
  const Big n(u.significand);
  u64 kept = static_cast<u64>(n.BitsFrom(-u.exp2));
  const bool half = n.Bit(-u.exp2 - 1);
  if (half && (n.AnyBelow(-u.exp2 - 1) || (kept & 1) != 0)) ++kept;
  return Signed(u.negative, static_cast<long double>(kept));
}

// The processor's transcendental steps, each correctly rounded: y log2 x, y log2(1 + d)
// and 2^f - 1 for |f| <= 1.
long double YLog2X(long double x, long double y) { return ToExtended(FromExtended(y) * Ln(FromExtended(x)) / Ln2()); }

long double YLog2XPlus1(long double d, long double y) {
  const Float fd = FromExtended(d);
  const Float ln = IsSmall(fd, -32) ? Ln1pSmall(fd) : Ln(FromInteger(1) + fd);
  return ToExtended(FromExtended(y) * ln / Ln2());
}

long double TwoToXMinus1(long double f) { return ToExtended(ExpMinus1(FromExtended(f) * Ln2())); }

// The constants the processor loads (rounded to nearest) and those of the exponential.
constexpr long double kLn2 = 0xb.17217f7d1cf79acp-4L;
constexpr long double kLog2E = 0xb.8aa3b295c17f0bcp-3L;
constexpr long double kLog2EHigh = 0xb.8aap-3L;
constexpr long double kLog2ELow = 0xe.ca5705fc2eefa2p-21L;

}  // namespace

long double Round(long double v) {
  if (!std::isfinite(v) || v == 0) return v;
  const Exact x = Unpack(v);
  return RoundToExtended(std::signbit(v), x.n, x.exp2, false);
}

long double Multiply(long double a, long double b) {
  if (std::isnan(a) || std::isnan(b)) return std::numeric_limits<long double>::quiet_NaN();
  const bool negative = std::signbit(a) != std::signbit(b);
  if (std::isinf(a) || std::isinf(b)) {
    if (a == 0 || b == 0) return std::numeric_limits<long double>::quiet_NaN();
    return Signed(negative, std::numeric_limits<long double>::infinity());
  }
  if (a == 0 || b == 0) return Signed(negative, 0.0L);
  const Unpacked x = Unpack80(a);
  const Unpacked y = Unpack80(b);
  return RoundToExtended(negative, Big(static_cast<u128>(x.significand) * y.significand), x.exp2 + y.exp2, false);
}

long double Divide(long double a, long double b) {
  if (std::isnan(a) || std::isnan(b)) return std::numeric_limits<long double>::quiet_NaN();
  const bool negative = std::signbit(a) != std::signbit(b);
  const long double inf = std::numeric_limits<long double>::infinity();
  if (std::isinf(a)) return std::isinf(b) ? std::numeric_limits<long double>::quiet_NaN() : Signed(negative, inf);
  if (std::isinf(b)) return Signed(negative, 0.0L);
  if (b == 0) return a == 0 ? std::numeric_limits<long double>::quiet_NaN() : Signed(negative, inf);
  if (a == 0) return Signed(negative, 0.0L);
  const Unpacked x = Unpack80(a);
  const Unpacked y = Unpack80(b);
  // 66 bits beyond the significand's: the quotient has at least 65 whole bits, and the
  // remainder says whether anything follows.
  constexpr long kExtra = 66;
  Big rem;
  const Big q = Divide(Big(x.significand).Shl(kExtra), Big(y.significand), rem);
  return RoundToExtended(negative, q, x.exp2 - y.exp2 - kExtra, !rem.IsZero());
}

long double Log(long double x) {
  if (std::isnan(x) || x < 0) return std::numeric_limits<long double>::quiet_NaN();
  if (x == 0) return -std::numeric_limits<long double>::infinity();
  if (std::isinf(x)) return x;
  // Near 1 from x - 1, so that nothing is lost to the subtraction.
  const long double d = Subtract(x, 1.0L);
  if (d == 0) return 0.0L;
  if (std::fabs(d) < 0.29) return YLog2XPlus1(d, kLn2);
  return YLog2X(x, kLn2);
}

long double Exp(long double x) {
  if (std::isnan(x)) return x;
  if (std::isinf(x)) return x > 0 ? x : 0.0L;
  const long double a = std::fabs(x);
  if (a < 0x1p-67L) return Add(1.0L, x);
  // Far beyond the range the result is infinite or 0 alike.
  if (a >= 0x1p15L) x = std::copysign(0x1p15L, x);
  // e^x = 2^i 2^f: i the integer nearest x log2 e, f the rest, built from the two parts of
  // log2 e so that little is lost.
  const long double i = RoundToInteger(Multiply(kLog2E, x));
  const long double xi = RoundToInteger(x);
  long double f = Subtract(Multiply(kLog2EHigh, xi), i);
  f = Add(f, Multiply(kLog2EHigh, Subtract(x, xi)));
  f = Add(f, Multiply(kLog2ELow, x));
  const long double power = Add(1.0L, TwoToXMinus1(f));
  if (power == 0) return 0.0L;
  const Unpacked u = Unpack80(power);
  return RoundToExtended(false, Big(u.significand), u.exp2 + static_cast<long>(i), false);
}

std::optional<long double> Parse(std::string_view text) {
  std::size_t i = 0;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  Big digits;
  long fraction = 0;
  bool point = false;
  for (; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '.' && !point) {
      point = true;
    } else if (c >= '0' && c <= '9') {
      digits.MulSmall(10, static_cast<u32>(c - '0'));
      if (point) ++fraction;
    } else {
      break;
    }
  }
  long exponent = 0;
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    ++i;
    bool minus = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) minus = text[i++] == '-';
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
      if (exponent < 100000000) exponent = exponent * 10 + (text[i] - '0');
    if (minus) exponent = -exponent;
  }
  if (digits.IsZero()) return Signed(negative, 0.0L);
  const long scale = exponent - fraction;  // value = digits * 10^scale
  // Far beyond the range the value overflows; far below half the finest step it is 0.
  // 10^lowest <= value < 10^highest.
  const long lowest = scale + static_cast<long>((digits.Bits() - 1) * 0.30102);
  const long highest = scale + static_cast<long>(digits.Bits() * 0.30103) + 1;
  if (lowest > 4933) return std::nullopt;
  if (highest < -4952) return Signed(negative, 0.0L);
  long double v;
  if (scale >= 0) {
    v = RoundToExtended(negative, digits * Big::Power(10, scale), 0, false);
  } else {
    const Big divisor = Big::Power(10, -scale);
    const long shift = std::max(0L, divisor.Bits() - digits.Bits() + 66);
    Big rem;
    const Big q = Divide(digits.Shl(shift), divisor, rem);
    v = RoundToExtended(negative, q, -shift, !rem.IsZero());
  }
  if (std::isinf(v)) return std::nullopt;
  return v;
}

Digits16 TruncatedDigits(long double v) {
  const Unpacked u = Unpack80(v);
  // |v| = n * 10^tens exactly: significand * 2^e, or significand * 5^-e * 10^e below 1.
  Big n(u.significand);
  long tens = 0;
  if (u.exp2 >= 0) {
    n = n.Shl(u.exp2);
  } else {
    n = n * Big::Power(5, -u.exp2);
    tens = u.exp2;
  }
  const std::string decimal = n.Decimal();
  Digits16 r{};
  for (std::size_t k = 0; k < 16; ++k) r.digits[k] = k < decimal.size() ? decimal[k] : '0';
  r.exponent = static_cast<int>(static_cast<long>(decimal.size()) - 1 + tens);
  return r;
}

}  // namespace params::extended_model

#pragma once
// The annealing schedule's arithmetic (cooling factor, temperatures) in extended precision with
// the editor's floating point errors, so that every build gives the same values and messages.
namespace params {

// Extended-precision (x86-64 long double, 64-bit mantissa) arithmetic of the
// annealing schedule. Results are checked explicitly (no floating-point
// traps): an infinite result throws Error("Floating point overflow"), a NaN
// result Error("Invalid floating point operation"), a division by zero
// Error("Floating point division by zero"). Inside a computation the extended
// range holds; the result must fit a real (a double): beyond its range it fails
// with the overflow error, below its smallest normal value it becomes 0.
long double Multiply(long double a, long double b);
long double Divide(long double a, long double b);

// base raised to exponent, by these cases in this order:
//  exponent 0 -> 1 (base 0 too); base 0 and exponent > 0 -> 0;
//  whole exponent with |e| <= 2147483647 -> square-and-multiply on |e|,
//  1 / product for e < 0 (base 0 -> division by zero);
//  otherwise expl(e * logl(base)), a negative base being an invalid operation
//  (base 0 with a negative exponent being a division by zero).
long double Power(long double base, long double exponent);

}  // namespace params

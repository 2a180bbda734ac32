#pragma once
// The editor's number texts: reading integers and reals as the edit boxes take them and writing
// them as the boxes and the file show them, the same in every locale and on every platform.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace params {

// Text to integer: blanks (code 32) before, optional sign, decimal digits or
// hex digits after "$", "x", "X", "0x", "0X"; nothing after; 32-bit range.
// Throws Error("'<text>' is not a valid integer value").
std::int32_t StrToInt(std::string_view text);

// Text to real: blanks (code 32) before and after, optional sign, digits with
// at most one decimalSeparator (at least one digit), optional exponent E/e
// with optional sign and at least one digit. Correctly rounded, independent of
// the process locale. Values beyond the long double range fail.
// Throws Error("'<text>' is not a valid floating point value").
long double StrToFloat(std::string_view text, char decimalSeparator);

// As StrToFloat, but "." is accepted as the decimal point as well as
// decimalSeparator, so that files written with "." read back in any region.
long double StrToFloatFreeform(std::string_view text, char decimalSeparator);

// A real field holds a double: whether value lies within its range.
bool FitsDouble(long double value);

// value as a double; beyond a double's range Error("Floating point overflow"),
// since a field holding infinity would be written as a text no reader takes.
double ToDouble(long double value);

// General form for edit boxes and labels: 15 significant digits rounded half
// up, trailing zeros and separator dropped; fixed for 0.0001 <= |v| < 1e15,
// else e.g. "1E-5", "1E20", "-2.249E-41". Zero (and -0) is "0".
// Infinity and NaN give "INF", "-INF" and "NAN".
std::string FloatToStr(long double value, char decimalSeparator);

// Plain decimal with a leading "-" when negative.
std::string IntToStr(long long value);

// Written real of both file styles, exactly 23 characters, e.g.
// " 5.00000000000000E-0001", "-1.00000000000000E+0000"; "." always.
// Infinity and NaN (no valid text yields them) are written right-aligned in
// 23 characters as "Inf", "-Inf" and "Nan", which no reader accepts.
std::string WriteReal(long double value);

// Tokens of the traditional file. A real: optional sign, digits before and
// after "." each optional but not both absent, optional exponent E/e with
// optional sign and at least one digit. nullopt when the token is invalid or
// beyond the long double range.
std::optional<long double> TraditionalRealToken(std::string_view token);

// An integer: optional sign, decimal digits or hex after "$", "x", "X", "0x",
// "0X"; 32-bit range; no point, no exponent. nullopt when invalid.
std::optional<std::int32_t> TraditionalIntToken(std::string_view token);

}  // namespace params

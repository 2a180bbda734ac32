#pragma once
// Reading the traditional file, one value per line in a fixed order: numbers as tokens, texts
// as the rest of their line.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "params/line_reader.h"

namespace params {

// Reading steps of the traditional (one value per line) file.
inline constexpr std::size_t kIntTokenMax = 32;
inline constexpr std::size_t kRealTokenMax = 64;

// Skips codes 0..32, then collects at most maxLength bytes up to the next
// code 0..32 or the end. nullopt when the file ends before a token (the
// value then reads as 0).
std::optional<std::string> ReadNumberToken(CharReader& in, std::size_t maxLength);

// The next integer / real value: 0 at the end of the file; a token that does
// not convert throws IoError(106) "Invalid numeric input".
std::int32_t ReadTraditionalInt(CharReader& in);
long double ReadTraditionalReal(CharReader& in);

// The bytes from here up to, not including, the next CR, LF or the end,
// cut to limit (never inside a UTF-8 character). The rest of the line stays
// for SkipLine.
std::string ReadTraditionalText(CharReader& in, std::size_t limit);

// Up to and including the next line end (CR LF, lone CR or lone LF).
void SkipLine(CharReader& in);

}  // namespace params

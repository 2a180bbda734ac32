/*
 * Reads the values of a traditional file one after another from a CharReader, whose position is
 * the only state the functions share. Number reads leave the blank or line end after the token
 * unread, and text reads stop before the line end, so the caller moves on with SkipLine.
 */
#include "params/traditional_scan.h"

#include "params/io_error.h"
#include "params/numbers.h"
#include "params/text_fields.h"

namespace params {
namespace {
// kEnd is -1 and would pass the test for 32 or less; without the first check, skipping blanks
// would never stop at the end of the file.
bool IsBlank(int c) { return c != CharReader::kEnd && c <= 32; }
}  // namespace

std::optional<std::string> ReadNumberToken(CharReader& in, std::size_t maxLength) {
  while (IsBlank(in.peek())) in.get();
  if (in.peek() == CharReader::kEnd) return std::nullopt;
  std::string token;
  while (token.size() < maxLength) {
    const int c = in.peek();
    if (c == CharReader::kEnd || IsBlank(c)) break;
    token += static_cast<char>(in.get());
  }
  return token;
}

std::int32_t ReadTraditionalInt(CharReader& in) {
  const auto token = ReadNumberToken(in, kIntTokenMax);
  if (!token) return 0;
  if (auto value = TraditionalIntToken(*token)) return *value;
  throw IoError(106);
}

long double ReadTraditionalReal(CharReader& in) {
  const auto token = ReadNumberToken(in, kRealTokenMax);
  if (!token) return 0.0L;
  if (auto value = TraditionalRealToken(*token)) return *value;
  throw IoError(106);
}

std::string ReadTraditionalText(CharReader& in, std::size_t limit) {
  // One byte past the limit tells CutText whether the cut splits a character.
  std::string text;
  while (text.size() <= limit) {
    const int c = in.peek();
    if (c == CharReader::kEnd || c == '\r' || c == '\n') break;
    text += static_cast<char>(in.get());
  }
  return CutText(text, limit);
}

void SkipLine(CharReader& in) {
  for (;;) {
    const int c = in.get();
    if (c == CharReader::kEnd || c == '\n') return;
    if (c == '\r') {
      if (in.peek() == '\n') in.get();
      return;
    }
  }
}

}  // namespace params

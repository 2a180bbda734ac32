/*
 * Turns raw bytes into JSON text. JsonString walks its input once: plain ASCII is copied, a valid
 * multi-byte sequence found by Utf8Sequence is copied whole, and a control or stray byte goes
 * through Escaped, so the result is valid UTF-8 whatever came in.
 */
#include "params/json_string.h"

#include <cstdio>

namespace params {
namespace {

// The length of the valid UTF-8 sequence of two or more bytes at s[i], or 0.
std::size_t Utf8Sequence(std::string_view s, std::size_t i) {
  const auto byte = [&s](std::size_t k) { return static_cast<unsigned char>(s[k]); };
  const unsigned char c = byte(i);
  // C0, C1 and F5 to FF give 0: they could only begin overlong forms or values above U+10FFFF.
  const std::size_t n = c >= 0xC2 && c <= 0xDF ? 2 : c >= 0xE0 && c <= 0xEF ? 3 : c >= 0xF0 && c <= 0xF4 ? 4 : 0;
  if (n == 0 || i + n > s.size()) return 0;
  for (std::size_t k = 1; k < n; ++k)
    if ((byte(i + k) & 0xC0) != 0x80) return 0;
  const unsigned char c1 = byte(i + 1);
  // No overlong forms, no surrogates, nothing above U+10FFFF.
  if ((c == 0xE0 && c1 < 0xA0) || (c == 0xED && c1 >= 0xA0) || (c == 0xF0 && c1 < 0x90) || (c == 0xF4 && c1 >= 0x90))
    return 0;
  return n;
}

std::string Escaped(unsigned value) {
  char buf[8];
  std::snprintf(buf, sizeof buf, "\\u%04x", value);
  return buf;
}

}  // namespace

std::string JsonString(std::string_view bytes) {
  std::string out = "\"";
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(bytes[i]);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c < 0x20 || c == 0x7F) {
      out += Escaped(c);
    } else if (c < 0x80) {
      out += static_cast<char>(c);
    } else if (std::size_t n = Utf8Sequence(bytes, i)) {
      out.append(bytes.substr(i, n));
      // The loop's own ++i steps over the sequence's last byte.
      i += n - 1;
    } else {
      out += Escaped(c);
    }
  }
  return out + "\"";
}

std::string JsonNumber(std::string_view written) {
  while (!written.empty() && written.front() == ' ') written.remove_prefix(1);
  return std::string(written);
}

}  // namespace params

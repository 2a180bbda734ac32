/*
 * Writes strings and lists of strings as JSON text, the list form escaping its elements through
 * the single-string form.
 */
#include "web/json.h"

#include <cstdio>

namespace pakmor_web {

std::string JsonString(std::string_view text) {
  std::string out;
  out.reserve(text.size() + 2);
  out += '"';
  for (char ch : text) {
    // Where char is signed, a byte such as 0xC3 would be negative and pass the test for below
    // 0x20; as unsigned it is 195 and does not.
    const auto c = static_cast<unsigned char>(ch);
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        if (c < 0x20) {
          char buf[8];
          std::snprintf(buf, sizeof buf, "\\u%04x", c);
          out += buf;
        } else {
          out += ch;  // bytes above 0x7f pass as they are; the page decodes them as UTF-8
        }
    }
  }
  out += '"';
  return out;
}

std::string JsonStrings(const std::vector<std::string>& texts) {
  std::string out = "[";
  for (std::size_t i = 0; i < texts.size(); ++i) {
    if (i) out += ',';
    out += JsonString(texts[i]);
  }
  return out + "]";
}

}  // namespace pakmor_web

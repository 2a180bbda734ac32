#include "params/text_fields.h"

namespace params {
namespace {

bool IsContinuation(unsigned char c) { return (c & 0xC0) == 0x80; }

std::size_t SequenceLength(unsigned char lead) {
  if (lead >= 0xF0 && lead <= 0xF7) return 4;
  if (lead >= 0xE0) return 3;
  if (lead >= 0xC0) return 2;
  return 1;
}

bool IsBlank(char c) { return static_cast<unsigned char>(c) <= 32; }

}  // namespace

std::string CutText(std::string_view text, std::size_t limit) {
  if (text.size() <= limit) return std::string(text);
  std::size_t cut = limit;
  if (IsContinuation(static_cast<unsigned char>(text[cut]))) {
    // A UTF-8 character is at most 4 bytes, so its lead is at most 3 back.
    std::size_t lead = cut;
    while (lead > 0 && cut - lead < 3 && IsContinuation(static_cast<unsigned char>(text[lead]))) --lead;
    const auto c = static_cast<unsigned char>(text[lead]);
    // Only a real lead byte whose sequence crosses the cut moves it; other
    // bytes (not UTF-8) are cut where they stand.
    if (c >= 0xC0 && lead + SequenceLength(c) > cut) cut = lead;
  }
  return std::string(text.substr(0, cut));
}

std::string TrimControl(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return std::string(text);
}

bool compstr(std::string_view line, std::string_view keyword) {
  // Most lines differ from the keyword in their first byte.
  if (line.empty() || keyword.empty() || line[0] != keyword[0]) return false;
  const std::size_t n = line.size() < keyword.size() ? line.size() : keyword.size();
  return line.substr(0, n) == keyword.substr(0, n);
}

}  // namespace params

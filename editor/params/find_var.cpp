/*
 * Scans a freeform file line by line through a LineReader, either for one keyword's value or for
 * the free text after the last keyword. Each call opens its own reader and starts again at the top
 * of the file.
 */
#include "params/find_var.h"

#include <algorithm>

#include "params/line_reader.h"
#include "params/text_fields.h"

namespace params {

std::optional<std::string> FindKeywordValue(const std::string& path, std::string_view keyword) {
  LineReader reader(path);
  // Only a line that begins with the keyword's first byte can match; the others are passed over.
  const bool skip = !keyword.empty() && keyword[0] != '\r' && keyword[0] != '\n' && keyword[0] != 26;
  std::string_view line;
  while ((!skip || reader.skipLinesNotBeginningWith(keyword[0])) && reader.readLine(line)) {
    // substr throws if its start lies past the end, so the start is capped at the line's length.
    if (compstr(line, keyword)) return std::string(line.substr(std::min(line.size(), keyword.size())));
  }
  return std::nullopt;
}

std::string FindNotes(const std::string& path, std::string_view lastKeyword,
                      const std::function<bool(std::string_view)>& isKeywordLine) {
  LineReader reader(path);
  bool found = false;
  std::string notes;
  std::string_view line;
  LineEnd end = LineEnd::None;
  std::size_t lastLineEnd = 0;
  while (reader.readLine(line, end)) {
    if (!found) {
      found = compstr(line, lastKeyword);
      continue;
    }
    if (isKeywordLine(line)) return {};
    notes += line;
    const std::string_view ending = LineEndText(end);
    notes += ending;
    lastLineEnd = ending.size();
  }
  // With "a\r\nb\r\n" gathered, lastLineEnd is 2 and "a\r\nb" stays.
  notes.resize(notes.size() - lastLineEnd);
  return notes;
}

}  // namespace params

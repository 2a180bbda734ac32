#include "params/find_var.h"

#include "params/line_reader.h"
#include "params/text_fields.h"

namespace params {

std::optional<std::string> FindKeywordValue(const std::string& path, std::string_view keyword) {
  LineReader reader(path);
  std::string line;
  while (reader.readLine(line)) {
    if (compstr(line, keyword)) return line.size() > keyword.size() ? line.substr(keyword.size()) : std::string();
  }
  return std::nullopt;
}

std::string FindNotes(const std::string& path, std::string_view lastKeyword,
                      const std::function<bool(std::string_view)>& isKeywordLine) {
  // Lines end as LineReader ends them; the line ends themselves are kept.
  CharReader in(path);
  bool found = false;
  std::string notes, line;
  std::size_t lastLineEnd = 0;
  while (!in.atEnd()) {
    line.clear();
    in.takeUntilLineEnd(line);
    std::size_t lineEnd = 0;
    const int c = in.get();
    if (c == '\r' || c == '\n') ++lineEnd;
    if (c == '\r' && in.peek() == '\n') {
      in.get();
      ++lineEnd;
    }
    if (!found) {
      found = compstr(line, lastKeyword);
      continue;
    }
    if (isKeywordLine(line)) return {};
    notes += line;
    notes.append(c == '\r' ? "\r\n" : "\n", lineEnd);
    lastLineEnd = lineEnd;
  }
  notes.resize(notes.size() - lastLineEnd);
  return notes;
}

}  // namespace params

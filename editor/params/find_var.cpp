#include "params/find_var.h"

#include "params/line_reader.h"
#include "params/text_fields.h"

namespace params {

std::optional<std::string> FindKeywordValue(const std::string& path,
                                            std::string_view keyword) {
  LineReader reader(path);
  std::string line;
  while (reader.ReadLine(line)) {
    if (compstr(line, keyword))
      return line.size() > keyword.size() ? line.substr(keyword.size()) : std::string();
  }
  return std::nullopt;
}

}  // namespace params

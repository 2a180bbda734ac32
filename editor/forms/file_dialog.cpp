/*
 * Keeps one request across runs, so a chosen file name becomes the next run's starting value;
 * cancelling leaves it unchanged.
 */
#include "forms/file_dialog.h"

namespace forms {

void FileDialog::setFilter(const std::string& filter) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  for (;;) {
    std::size_t bar = filter.find('|', start);
    parts.push_back(filter.substr(start, bar == std::string::npos ? std::string::npos : bar - start));
    if (bar == std::string::npos) break;
    start = bar + 1;
  }
  request_.filters.clear();
  if (filter.empty()) return;
  // Parts are taken in twos and an unpaired last one is dropped: "All|*.*|x" gives one filter.
  for (std::size_t i = 0; i + 1 < parts.size(); i += 2) request_.filters.push_back({parts[i], parts[i + 1]});
}

bool FileDialog::execute() {
  auto chosen = platform_.runFileDialog(request_);
  if (!chosen) return false;
  request_.fileName = *chosen;
  return true;
}

}  // namespace forms

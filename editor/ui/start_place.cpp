#include "ui/start_place.h"

#include <filesystem>
#include <system_error>

namespace {

namespace fs = std::filesystem;

// Absolute and normalised, without a trailing separator (the root keeps its "/").
std::string FullPath(const fs::path& p) {
  std::string s = fs::absolute(p).lexically_normal().string();
  while (s.size() > 1 && s.back() == '/') s.pop_back();
  return s;
}

}  // namespace

std::optional<StartPlace> StartPlaceOf(const std::vector<std::string>& arguments) {
  if (arguments.empty()) return StartPlace{};
  if (arguments.size() > 1 || arguments[0].empty()) return std::nullopt;
  std::error_code ec;
  const fs::file_status status = fs::status(arguments[0], ec);
  if (ec || !fs::exists(status)) return std::nullopt;
  if (fs::is_directory(status)) return StartPlace{FullPath(arguments[0]), {}};
  const std::string file = FullPath(arguments[0]);
  return StartPlace{FullPath(fs::path(file).parent_path()), file};
}

std::string StartProblemOf(const std::vector<std::string>& arguments) {
  if (arguments.size() > 1) return "pakmor: one FOLDER or FILE at most";
  return "pakmor: " + (arguments.empty() ? std::string() : arguments[0]) + ": no such file or folder";
}

#include "ctl/console_files.h"

#include <fstream>
#include <iostream>
#include <iterator>
#include <random>
#include <system_error>

#include "ctl/failure.h"

namespace ctl {
namespace fs = std::filesystem;

ScratchFolder::ScratchFolder() { Make(fs::temp_directory_path(), "pakmorctl-"); }

ScratchFolder::ScratchFolder(const fs::path& beside) {
  const fs::path parent = beside.parent_path().empty() ? fs::path(".") : beside.parent_path();
  std::string hidden = beside.filename().string();
  hidden.insert(hidden.begin(), '.');
  Make(parent, hidden.append(".pakmorctl-"));
}

// create_directory fails on a name that exists: a folder made so is ours alone.
void ScratchFolder::Make(const fs::path& parent, const std::string& prefix) {
  std::random_device seed;
  std::mt19937_64 random(seed());
  for (int attempt = 0; attempt < 100; ++attempt) {
    const fs::path candidate = parent / (prefix + std::to_string(random() % 1000000000));
    std::error_code ec;
    if (fs::create_directory(candidate, ec)) {
      path_ = candidate;
      return;
    }
    if (ec) throw Failure{"cannot make a folder in " + parent.string() + ": " + ec.message()};
  }
  throw Failure{"cannot make a folder in " + parent.string()};
}

ScratchFolder::~ScratchFolder() {
  if (kept_) return;
  std::error_code ec;
  fs::remove_all(path_, ec);
}

void ScratchFolder::MoveTo(const fs::path& target) {
  std::error_code ec;
  fs::rename(path_, target, ec);
  if (ec) throw Failure{"cannot put " + target.string() + " in place: " + ec.message()};
  kept_ = true;
}

InputFile::InputFile(const std::string& operand) : path_(operand), shown_(operand) {
  if (operand != "-") return;
  copy_ = std::make_unique<ScratchFolder>();
  path_ = (copy_->path() / "input.dat").string();
  shown_ = "standard input";
  CopyStandardInput(path_);
}

std::string ReadWholeFile(const fs::path& path, const std::string& shownAs) {
  std::ifstream in(path, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (!in.is_open() || in.bad()) throw Failure{shownAs + ": cannot be read back"};
  return bytes;
}

void CopyStandardInput(const fs::path& path) {
  const std::string bytes((std::istreambuf_iterator<char>(std::cin)), std::istreambuf_iterator<char>());
  if (std::cin.bad()) throw Failure{"cannot read standard input"};
  std::ofstream out(path, std::ios::binary);
  if (!out.write(bytes.data(), bytes.size()).flush()) throw Failure{"cannot keep standard input in " + path.string()};
}

void WriteStandardOutput(const std::string& bytes) { std::cout.write(bytes.data(), bytes.size()); }

}  // namespace ctl

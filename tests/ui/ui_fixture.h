#pragma once
// The whole program headless: the three windows on a scripted platform, with a temporary folder
// as the current directory.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>

#include "support/scripted_platform.h"
#include "support/worked_example.h"
#include "ui/Pakmor.h"

namespace ui_test {

using testing_support::ShownBox;

inline std::string ReadBytes(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

inline void WriteBytes(const std::filesystem::path& p, const std::string& bytes) {
  std::ofstream out(p, std::ios::binary);
  out << bytes;
}

// A fresh folder per test, removed afterwards.
class TempDir {
 public:
  TempDir() {
    static std::atomic<int> n{0};
    // In the editor's form of a path, '/' between folders, on Windows too.
    path_ = (std::filesystem::temp_directory_path() /
             ("pakmor_ui_" + std::to_string(::getpid()) + "_" + std::to_string(n++)))
                .generic_string();
    std::filesystem::remove_all(path_);
    std::filesystem::create_directories(path_);
  }
  ~TempDir() {
    std::error_code ec;
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all, std::filesystem::perm_options::add, ec);
    std::filesystem::remove_all(path_, ec);
  }
  const std::filesystem::path& path() const { return path_; }
  std::string file(const std::string& name) const { return (path_ / name).generic_string(); }

 private:
  std::filesystem::path path_;
};

class Program : public ::testing::Test {
 protected:
  TempDir dir;
  testing_support::ScriptedPlatform platform;
  Pakmor program{platform};
  Tmain& m = *program.main;
  TfrmWarning& warning = *program.frmWarning;

  Program() { platform.cwd = dir.path().string(); }

  std::string inputPath() const { return dir.file("input.dat"); }
  void start() { program.Start(); }
  // Starts the program on an input.dat holding these bytes.
  void startWith(const std::string& bytes) {
    WriteBytes(inputPath(), bytes);
    start();
  }
  std::vector<ShownBox> takeBoxes() {
    auto b = std::move(platform.boxes);
    platform.boxes.clear();
    return b;
  }
};

inline ShownBox Info(std::string text) { return {ShownBox::Kind::Information, "Pakmor", std::move(text)}; }
inline ShownBox Confirm(std::string text) { return {ShownBox::Kind::Confirmation, "Confirm", std::move(text)}; }
inline ShownBox ErrorBox(std::string text) { return {ShownBox::Kind::Error, "Pakmor", std::move(text)}; }

// Load of path through the Load button; over unsaved changes the user answers Yes to Load's
// question, which is then left out of the boxes shown, so that only the read's own boxes remain.
inline void LoadGoingOn(testing_support::ScriptedPlatform& platform, Tmain& m, const std::string& path) {
  const bool asks = m.ButtonSave->enabled();
  if (asks) platform.confirmations.push_back(true);
  platform.fileChoices.push_back(path);
  const std::size_t before = platform.boxes.size();
  m.Button1->userClick();
  if (asks) {
    ASSERT_GT(platform.boxes.size(), before);
    ASSERT_EQ(platform.boxes[before], Confirm("Load without saving changes?"));
    platform.boxes.erase(platform.boxes.begin() + static_cast<std::ptrdiff_t>(before));
  }
}

}  // namespace ui_test

namespace ui_test {

using test_support::Crlf;
using test_support::kWorkedBody;
using test_support::WorkedLines;
using test_support::WorkedWith;

// The lines without the one that begins with keyword + " ".
inline std::vector<std::string> Without(const std::vector<std::string>& lines, const std::string& keyword) {
  std::vector<std::string> out;
  for (auto& l : lines)
    if (l.rfind(keyword + " ", 0) != 0) out.push_back(l);
  return out;
}

}  // namespace ui_test

// The editor's Save on a file system in memory that fails at one step: a disk that fills part
// way through the write, a rename that is refused, a folder that vanishes between two steps. The
// error is shown, the old file stays whole where its folder does, no temporary file is left and
// the change is kept for another try.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "fault_support.h"
#include "params/memory_env.h"
#include "support/scripted_platform.h"
#include "ui/Pakmor.h"

namespace {

using testing_support::ShownBox;

constexpr const char* kFolder = "/work";
constexpr const char* kFile = "/work/input.dat";

struct MemoryFaultCase {
  const char* name;
  std::function<void(params::MemoryEnv&)> fault;
  const char* error;   // the box's text
  bool folderRemains;  // the old file is there to check
};

class MemoryFault : public ::testing::TestWithParam<MemoryFaultCase> {
 protected:
  params::MemoryEnv files{kFolder};
  params::UsingEnv using_{files};
  testing_support::ScriptedPlatform platform;
  Pakmor program{platform};
  Tmain& m = *program.main;
  const std::string example = fault_support::ReadBytes(EXAMPLE_INPUT);
};

TEST_P(MemoryFault, OldFileStaysAndTheErrorIsShown) {
  files.put(kFile, example);
  platform.cwd = kFolder;
  program.Start();
  ASSERT_TRUE(platform.boxes.empty()) << platform.boxes.front().text;
  m.Edit11->userSetText("12");
  GetParam().fault(files);

  m.ButtonSave->userClick();

  const ShownBox shown{ShownBox::Kind::Error, "Pakmor", GetParam().error};
  EXPECT_EQ(platform.boxes, std::vector<ShownBox>{shown});
  EXPECT_TRUE(m.ButtonSave->enabled());
  EXPECT_EQ(files.openFiles(), 0);
  if (GetParam().folderRemains) {
    ASSERT_NE(files.contents(kFile), nullptr);
    EXPECT_EQ(*files.contents(kFile), example);
    EXPECT_EQ(files.names(kFolder), std::set<std::string>{"input.dat"});
  } else {
    EXPECT_EQ(files.names("/"), std::set<std::string>{});
  }
}

// Vanishes when the save comes to step.
std::function<void(params::MemoryEnv&)> FolderVanishesAt(std::string step) {
  return [step](params::MemoryEnv& files) {
    files.beforeStep = [&files, step](std::string_view now, const std::string&) {
      if (now == step) files.removeTree(kFolder);
    };
  };
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MemoryFault,
    ::testing::Values(
        MemoryFaultCase{"DiskFullPartWay", [](params::MemoryEnv& f) { f.spaceLeft = 300; }, "Disk full.", true},
        MemoryFaultCase{"DiskFullAtOnce", [](params::MemoryEnv& f) { f.spaceLeft = 0; }, "Disk full.", true},
        MemoryFaultCase{"RenameRefused", [](params::MemoryEnv& f) { f.replaceFails = 16; }, "I/O error 16.", true},
        MemoryFaultCase{"FolderGoneBeforeTheTemporary", FolderVanishesAt("create"), "Invalid filename.", false},
        MemoryFaultCase{"FolderGoneBeforeTheRename", FolderVanishesAt("replace"), "Invalid filename.", false}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace

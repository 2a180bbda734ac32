// The editor's Save when the disk, the folder or the file refuses it, through links, and when
// the process dies part way: the old file stays whole, the error is shown, the change is kept.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "fault_support.h"
#include "params/atomic_file.h"
#include "support/scripted_platform.h"
#include "ui/Pakmor.h"

namespace {

using namespace fault_support;
using testing_support::ShownBox;

ShownBox ErrorBox(std::string text) { return {ShownBox::Kind::Error, "Pakmor", std::move(text)}; }

class SaveFault : public ::testing::Test {
 protected:
  TempDir dir{"pakmor_save"};
  testing_support::ScriptedPlatform platform;
  Pakmor program{platform};
  Tmain& m = *program.main;
  const std::string example = ReadBytes(EXAMPLE_INPUT);

  // Starts the editor in `folder`, whose input.dat it reads, and edits one value.
  void startIn(const fs::path& folder) {
    platform.cwd = folder.string();
    program.Start();
    ASSERT_TRUE(platform.boxes.empty()) << platform.boxes.front().text;
    m.Edit11->userSetText("12");
    ASSERT_TRUE(m.ButtonSave->enabled());
  }
  // Save, as a person clicks it; the boxes it showed.
  std::vector<ShownBox> save() {
    platform.boxes.clear();
    m.ButtonSave->userClick();
    return platform.boxes;
  }
  // The refused save changed nothing: the old bytes, no file left behind, Save still enabled.
  void expectRefused(const fs::path& folder, const std::set<std::string>& names, const std::string& error) {
    EXPECT_EQ(save(), std::vector<ShownBox>{ErrorBox(error)});
    EXPECT_EQ(ReadBytes(folder / "input.dat"), example);
    EXPECT_EQ(Names(folder), names);
    EXPECT_TRUE(m.ButtonSave->enabled());
  }
};

struct FullDiskCase {
  const char* what;
  std::size_t leaveFree;  // bytes left on the disk
  std::size_t memo;       // bytes of memo text, to make the new file large
  friend void PrintTo(const FullDiskCase& c, std::ostream* os) { *os << c.what; }
};

class FullDisk : public SaveFault, public ::testing::WithParamInterface<FullDiskCase> {};

TEST_P(FullDisk, OldFileStaysAndDiskFullIsShown) {
  std::string why;
  auto disk = SmallDisk::Mount(dir.path() / "disk", "64k", why);
  if (!disk) GTEST_SKIP() << "no small disk to fill: " << why;
  WriteBytes(disk->path() / "input.dat", example);
  startIn(disk->path());
  if (GetParam().memo) m.Memo1->userSetText(std::string(GetParam().memo, 'm'));
  disk->LeaveFree(GetParam().leaveFree);
  expectRefused(disk->path(), {"filler", "input.dat"}, "Disk full.");
  // Once there is room, the same edit saves.
  fs::remove(disk->path() / "filler");
  EXPECT_TRUE(save().empty());
  EXPECT_NE(ReadBytes(disk->path() / "input.dat").find("NUMREPS 12\r\n"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Cases, FullDisk,
                         ::testing::Values(FullDiskCase{"no room at all", 0, 0},
                                           FullDiskCase{"room for part of the new file", 8192, 40000}),
                         [](const auto& info) { return info.index == 0 ? "NoRoom" : "RoomForPart"; });

TEST_F(SaveFault, SaveAsOntoADeviceIsRefused) {
  WriteBytes(dir.path() / "input.dat", example);
  startIn(dir.path());
  platform.fileChoices.push_back("/dev/full");
  m.ButtonSaveAs->userClick();
  EXPECT_EQ(platform.boxes, std::vector<ShownBox>{ErrorBox("File access denied.")});
  EXPECT_TRUE(fs::is_character_file("/dev/full"));
  EXPECT_NE(m.StatusBar1->text(), "/dev/full");
  EXPECT_TRUE(m.ButtonSave->enabled());
}

TEST_F(SaveFault, ReadOnlyFolderRefusesTheSave) {
  fs::path folder = dir.path() / "ro";
  std::optional<SmallDisk> disk;
  std::string why;
  if (IsRoot()) {
    // root writes into any folder whatever its mode: only a read-only file system stops it.
    disk = SmallDisk::Mount(folder, "64k", why);
    if (!disk) GTEST_SKIP() << "no read-only folder for root: " << why;
  } else {
    fs::create_directories(folder);
  }
  WriteBytes(folder / "input.dat", example);
  startIn(folder);
  if (disk) ASSERT_TRUE(disk->RemountReadOnly());
  else fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec);
  expectRefused(folder, {"input.dat"}, "File access denied.");
  if (!disk) fs::permissions(folder, fs::perms::owner_all);
}

TEST_F(SaveFault, FileWithoutWritePermissionIsLeftAlone) {
  WriteBytes(dir.path() / "input.dat", example);
  fs::permissions(dir.path() / "input.dat", fs::perms::owner_read | fs::perms::group_read);
  startIn(dir.path());
  expectRefused(dir.path(), {"input.dat"}, "File access denied.");
  EXPECT_EQ(fs::status(dir.path() / "input.dat").permissions(), fs::perms::owner_read | fs::perms::group_read);
}

TEST_F(SaveFault, ImmutableFileIsLeftAlone) {
  const fs::path file = dir.path() / "input.dat";
  WriteBytes(file, example);
  const std::string chattr = "chattr +i '" + file.string() + "' 2>/dev/null";
  if (!IsRoot() || std::system(chattr.c_str()) != 0) GTEST_SKIP() << "chattr +i needs root and a file system that keeps the flag";
  struct Unlock {
    std::string cmd;
    ~Unlock() { (void)std::system(cmd.c_str()); }
  } unlock{"chattr -i '" + file.string() + "'"};
  startIn(dir.path());
  expectRefused(dir.path(), {"input.dat"}, "File access denied.");
}

struct LinkCase {
  const char* name;
  std::vector<std::pair<std::string, std::string>> links;  // link name -> what it holds, made in order
  std::string real;                                         // the file that finally holds the content
  friend void PrintTo(const LinkCase& c, std::ostream* os) { *os << c.name; }
};

class Links : public SaveFault, public ::testing::WithParamInterface<LinkCase> {};

TEST_P(Links, SaveWritesTheFileTheLinkPointsToAndKeepsTheLink) {
  fs::create_directories(dir.path() / "data");
  const fs::path real = dir.path() / GetParam().real;
  WriteBytes(real, example);
  fs::permissions(real, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  for (auto& [link, target] : GetParam().links) {
    std::string t = target == "ABSOLUTE" ? real.string() : target;
    fs::create_symlink(t, dir.path() / link);
  }
  const auto before = Names(dir.path()), beforeData = Names(dir.path() / "data");
  startIn(dir.path());
  EXPECT_TRUE(save().empty());
  EXPECT_FALSE(m.ButtonSave->enabled());
  const std::string now = ReadBytes(real);
  EXPECT_NE(now.find("NUMREPS 12\r\n"), std::string::npos);
  EXPECT_EQ(now.size(), example.size());
  for (auto& [link, target] : GetParam().links) {
    ASSERT_TRUE(fs::is_symlink(dir.path() / link)) << link;
    EXPECT_EQ(fs::read_symlink(dir.path() / link), target == "ABSOLUTE" ? real : fs::path(target));
  }
  EXPECT_EQ(fs::status(real).permissions(), fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  EXPECT_EQ(Names(dir.path()), before);
  EXPECT_EQ(Names(dir.path() / "data"), beforeData);
}

INSTANTIATE_TEST_SUITE_P(Cases, Links,
                         ::testing::Values(LinkCase{"SameFolder", {{"input.dat", "real.dat"}}, "real.dat"},
                                           LinkCase{"IntoASubfolder", {{"input.dat", "data/real.dat"}}, "data/real.dat"},
                                           LinkCase{"Absolute", {{"input.dat", "ABSOLUTE"}}, "data/real.dat"},
                                           LinkCase{"ChainOfTwo",
                                                    {{"data/hop", "real.dat"}, {"input.dat", "data/hop"}},
                                                    "data/real.dat"}),
                         [](const auto& info) { return std::string(info.param.name); });

// The driver saves two large contents in turn until it is killed; whenever that happens, the
// target holds one of them whole.
TEST(KilledSave, TargetIsAlwaysTheOldOrTheNewFile) {
  TempDir dir("pakmor_kill");
  const std::string file = dir.file("input.dat");
  WriteBytes(file, ReadBytes(EXAMPLE_INPUT));
  std::mt19937 random(std::random_device{}());
  int leftovers = 0, olds = 0, news = 0;
  const int kRounds = 20;
  std::string a, b;
  for (int round = 0; round < kRounds; ++round) {
    int pipefd[2];
    ASSERT_EQ(::pipe(pipefd), 0);
    pid_t pid = ::fork();
    if (pid == 0) {
      ::dup2(pipefd[1], 1);
      ::close(pipefd[0]);
      ::execl(PAKMOR_DRIVER, PAKMOR_DRIVER, "save-loop", file.c_str(), static_cast<char*>(nullptr));
      ::_exit(127);
    }
    ::close(pipefd[1]);
    char buf[16] = {};
    pollfd p{pipefd[0], POLLIN, 0};
    ASSERT_EQ(::poll(&p, 1, 30000), 1) << "the driver did not get ready";
    ASSERT_GT(::read(pipefd[0], buf, sizeof buf - 1), 0);
    ASSERT_STREQ(buf, "ready\n");
    if (round == 0) {
      a = ReadBytes(file + ".a");
      b = ReadBytes(file + ".b");
      ASSERT_NE(a, b);
      ASSERT_GT(a.size(), 1000000u);
    }
    std::this_thread::sleep_for(std::chrono::microseconds(std::uniform_int_distribution<int>(0, 150000)(random)));
    ::kill(pid, SIGKILL);
    int status = 0;
    ::waitpid(pid, &status, 0);
    ::close(pipefd[0]);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the driver stopped by itself";
    const std::string now = ReadBytes(file);
    ASSERT_TRUE(now == a || now == b) << "round " << round << ": the target is a mix of " << now.size() << " bytes";
    (now == a ? olds : news)++;
    // The driver's first save removed what earlier kills left: only this driver's file remains.
    for (const std::string& name : Names(dir.path())) {
      if (name.rfind(".input.dat.tmp", 0) != 0) continue;
      EXPECT_EQ(name.rfind(".input.dat.tmp" + std::to_string(pid) + "-", 0), 0u) << "round " << round << ": " << name;
      ++leftovers;
    }
  }
  // One more save into the folder leaves no temporary file at all.
  params::WriteWholeFile(file, a);
  EXPECT_EQ(Names(dir.path()), (std::set<std::string>{"input.dat", "input.dat.a", "input.dat.b"}));
  // Most kills must land inside a save, or the test proves nothing.
  EXPECT_GT(leftovers, 0) << "no kill interrupted a save";
  std::printf("%d kills: target held the first content %d times, the second %d times; %d temporary files left behind\n",
              kRounds, olds, news, leftovers);
  ::testing::Test::RecordProperty("interrupted_saves", leftovers);
}

}  // namespace

// Parameter files that are not regular files: a FIFO nobody writes, a socket, links to endless or
// swallowing devices. The editor must neither wait on them nor read or write them; each is refused
// as an access failure, in both file styles, at start and through Save As. A plain file with one
// huge line still reads.
#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <vector>

#include "fault_support.h"
#include "support/scripted_platform.h"
#include "ui/Pakmor.h"

namespace {

using namespace fault_support;
using testing_support::ShownBox;

// A hung open or read kills the test process instead of stalling the suite.
struct Watchdog {
  explicit Watchdog(unsigned seconds) { ::alarm(seconds); }
  ~Watchdog() { ::alarm(0); }
};

struct SpecialFile {
  const char* name;
  std::function<bool(const fs::path&)> make;  // false: cannot be made here
  bool (*stillThere)(const fs::path&);        // the special file is as it was
};

bool MakeFifo(const fs::path& p) { return ::mkfifo(p.c_str(), 0644) == 0; }

bool MakeSocket(const fs::path& p) {
  const int s = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  if (s < 0 || p.string().size() >= sizeof addr.sun_path) return false;
  std::strcpy(addr.sun_path, p.c_str());
  const bool bound = ::bind(s, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
  ::close(s);  // the socket file stays, with nobody listening
  return bound;
}

std::function<bool(const fs::path&)> LinkTo(const char* device) {
  return [device](const fs::path& p) { return fs::exists(device) && ::symlink(device, p.c_str()) == 0; };
}

bool IsFifo(const fs::path& p) { return fs::is_fifo(fs::symlink_status(p)); }
bool IsSocket(const fs::path& p) { return fs::is_socket(fs::symlink_status(p)); }
bool IsDeviceLink(const fs::path& p) { return fs::is_symlink(p) && fs::is_character_file(p); }

const SpecialFile kSpecialFiles[] = {
    {"FifoWithoutWriter", MakeFifo, IsFifo},
    {"Socket", MakeSocket, IsSocket},
    {"LinkToDevZero", LinkTo("/dev/zero"), IsDeviceLink},
    {"LinkToDevNull", LinkTo("/dev/null"), IsDeviceLink},
};

enum class Style { Freeform = 1, Traditional = 0 };

struct Case {
  SpecialFile file;
  Style style;
  friend void PrintTo(const Case& c, std::ostream* os) { *os << c.file.name; }
};

std::vector<Case> AllCases() {
  std::vector<Case> cases;
  for (const SpecialFile& f : kSpecialFiles)
    for (Style s : {Style::Freeform, Style::Traditional}) cases.push_back({f, s});
  return cases;
}

class SpecialFiles : public ::testing::TestWithParam<Case> {
 protected:
  TempDir dir{"pakmor_special"};
  testing_support::ScriptedPlatform platform;
  Pakmor program{platform};
  Tmain& m = *program.main;
  Watchdog watchdog{20};

  fs::path makeSpecial(const std::string& name) {
    const fs::path p = dir.path() / name;
    if (!GetParam().file.make(p)) return {};
    return p;
  }
  void selectStyle() { m.RadioGroup1->setItemIndex(static_cast<int>(GetParam().style)); }
};

const ShownBox kDenied{ShownBox::Kind::Error, "Pakmor", "File access denied."};

TEST_P(SpecialFiles, StartUpReadRefusesItAtOnce) {
  const fs::path special = makeSpecial("input.dat");
  if (special.empty()) GTEST_SKIP() << "cannot make " << GetParam().file.name << " here";
  selectStyle();
  platform.cwd = dir.path().string();
  const std::string before = m.Edit11->text();
  program.Start();
  EXPECT_EQ(platform.boxes, std::vector<ShownBox>{kDenied});
  // As for any failed start-up read: the initial texts, an empty status bar, Save disabled.
  EXPECT_EQ(m.Edit11->text(), before);
  EXPECT_EQ(m.StatusBar1->text(), "");
  EXPECT_FALSE(m.ButtonSave->enabled());
  EXPECT_TRUE(GetParam().file.stillThere(special));
  EXPECT_EQ(Names(dir.path()), std::set<std::string>{"input.dat"});
}

TEST_P(SpecialFiles, SaveAsOntoItIsRefusedAndWritesNothing) {
  WriteBytes(dir.path() / "input.dat", ReadBytes(EXAMPLE_INPUT));
  const fs::path special = makeSpecial("target.dat");
  if (special.empty()) GTEST_SKIP() << "cannot make " << GetParam().file.name << " here";
  platform.cwd = dir.path().string();
  program.Start();
  ASSERT_TRUE(platform.boxes.empty());
  selectStyle();
  m.Edit11->userSetText("12");
  platform.fileChoices.push_back(special.string());
  m.ButtonSaveAs->userClick();
  EXPECT_EQ(platform.boxes, std::vector<ShownBox>{kDenied});
  // As for any failed write: the status bar and Save keep their state, nothing is left behind.
  EXPECT_EQ(m.StatusBar1->text(), (dir.path() / "input.dat").string());
  EXPECT_TRUE(m.ButtonSave->enabled());
  EXPECT_TRUE(GetParam().file.stillThere(special));
  EXPECT_EQ(Names(dir.path()), (std::set<std::string>{"input.dat", "target.dat"}));
}

INSTANTIATE_TEST_SUITE_P(Cases, SpecialFiles, ::testing::ValuesIn(AllCases()), [](const auto& info) {
  return std::string(info.param.file.name) + (info.param.style == Style::Freeform ? "Freeform" : "Traditional");
});

TEST(HugeLine, PlainFileOfOneFiftyMegabyteLineStillReads) {
  TempDir dir("pakmor_huge_line");
  const std::string name(50 << 20, 'n');
  WriteBytes(dir.path() / "input.dat", "SCENNAME " + name);
  testing_support::ScriptedPlatform platform;
  Pakmor program(platform);
  platform.cwd = dir.path().string();
  program.Start();
  EXPECT_TRUE(platform.boxes.empty());
  EXPECT_EQ(program.main->Edit16->text(), std::string(30, 'n'));
  // Every other required keyword is missing: the warning window lists them.
  EXPECT_EQ(platform.nonModalShown.front(), "frmWarning");
}

}  // namespace

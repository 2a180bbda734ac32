// pakmorctl as scripts use it: two changes of one file at once, a change that waits too long for
// another, and a save onto a loop of symbolic links.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <vector>

#include "fault_support.h"
#include "params/atomic_file.h"
#include "params/error.h"

namespace {

using namespace fault_support;

// Starts pakmorctl with these arguments in folder, its output dropped; the caller waits.
pid_t StartPakmorctl(const fs::path& folder, const std::vector<std::string>& arguments) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    const int null = ::open("/dev/null", O_WRONLY);
    ::dup2(null, 1);
    ::dup2(null, 2);
    if (::chdir(folder.c_str()) != 0) ::_exit(126);
    std::vector<char*> argv{const_cast<char*>(PAKMORCTL)};
    for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    ::execv(PAKMORCTL, argv.data());
    ::_exit(127);
  }
  return pid;
}

int WaitFor(pid_t pid) {
  int status = 0;
  ::waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The value a freeform file gives a keyword ("" when it has none).
std::string ValueOf(const std::string& file, const std::string& key) {
  const std::size_t at = file.find("\n" + key + " ");
  if (at == std::string::npos) return "";
  const std::size_t start = at + key.size() + 2;
  return file.substr(start, file.find_first_of("\r\n", start) - start);
}

// Two sets of different keys started together: each waits for the other's lock, so both land.
// Without the lock one change was lost in most rounds.
TEST(SharedUse, TwoSetsAtOnceBothLand) {
  TempDir dir("pakmor_two_sets");
  WriteBytes(dir.path() / "input.dat", ReadBytes(EXAMPLE_INPUT));
  for (int round = 0; round < 20; ++round) {
    const std::string iterations = std::to_string(100000 + round), repeats = std::to_string(20 + round);
    const pid_t a = StartPakmorctl(dir.path(), {"set", "input.dat", "NUMITNS=" + iterations});
    const pid_t b = StartPakmorctl(dir.path(), {"set", "input.dat", "NUMREPS=" + repeats});
    ASSERT_EQ(WaitFor(a), 0);
    ASSERT_EQ(WaitFor(b), 0);
    const std::string file = ReadBytes(dir.path() / "input.dat");
    ASSERT_EQ(ValueOf(file, "NUMITNS"), iterations) << "round " << round;
    ASSERT_EQ(ValueOf(file, "NUMREPS"), repeats) << "round " << round;
  }
  // The lock file goes with its last holder.
  EXPECT_EQ(Names(dir.path()), std::set<std::string>{"input.dat"});
}

// A change that another holds off past the wait stops with a message that says why, and the
// file stays as it was.
TEST(SharedUse, AChangeHeldOffTooLongSaysSo) {
  TempDir dir("pakmor_held_off");
  const fs::path file = dir.path() / "input.dat";
  WriteBytes(file, "old");
  int ready[2], done[2];
  ASSERT_EQ(::pipe(ready), 0);
  ASSERT_EQ(::pipe(done), 0);
  const pid_t holder = ::fork();
  if (holder == 0) {
    ::close(ready[0]);
    ::close(done[1]);  // or the read below would wait on itself
    const params::ChangeLock lock(file.string());
    char c = 'y';
    if (::write(ready[1], &c, 1) != 1) ::_exit(1);
    if (::read(done[0], &c, 1) < 0) ::_exit(1);  // until the test lets go
    ::_exit(0);
  }
  ::close(ready[1]);
  ::close(done[0]);
  char c = 0;
  ASSERT_EQ(::read(ready[0], &c, 1), 1);
  std::string message;
  try {
    const params::ChangeLock second(file.string(), std::chrono::milliseconds(300));
  } catch (const params::Error& e) {
    message = e.what();
  }
  EXPECT_EQ(message, file.string() + " is being changed by another program (its lock " + dir.path().string() +
                         "/.input.dat.lock was held for 0.3 seconds); nothing was written");
  ::close(done[1]);
  EXPECT_EQ(WaitFor(holder), 0);
  // Once let go, the lock is there for the next change.
  EXPECT_NO_THROW(params::ChangeLock(file.string(), std::chrono::milliseconds(300)));
  EXPECT_EQ(ReadBytes(file), "old");
  EXPECT_EQ(Names(dir.path()), std::set<std::string>{"input.dat"});
}

// A save onto a loop of links is refused as reading it is, and nothing is written.
TEST(SharedUse, SaveOntoALoopOfLinksIsRefusedAsShowIs) {
  TempDir dir("pakmor_link_loop");
  WriteBytes(dir.path() / "input.dat", ReadBytes(EXAMPLE_INPUT));
  fs::create_symlink("loop2", dir.path() / "loop1");
  fs::create_symlink("loop1", dir.path() / "loop2");
  const Outcome show = RunProgram({PAKMORCTL, "show", "loop1"}, dir.path().string());
  const Outcome set = RunProgram({PAKMORCTL, "set", "input.dat", "NUMREPS=3", "-o", "loop1"}, dir.path().string());
  EXPECT_EQ(show.status, 1);
  EXPECT_EQ(show.err, "I/O error 40.\n");
  EXPECT_EQ(set.status, 1);
  EXPECT_EQ(set.err, show.err);
  EXPECT_TRUE(fs::is_symlink(dir.path() / "loop1"));
  EXPECT_TRUE(fs::is_symlink(dir.path() / "loop2"));
  EXPECT_EQ(Names(dir.path()), (std::set<std::string>{"input.dat", "loop1", "loop2"}));
}

}  // namespace

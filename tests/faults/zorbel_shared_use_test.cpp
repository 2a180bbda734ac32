// The converter as scripts, containers and shared folders meet it: memory that runs out (its
// message read after unwinding), the two outputs of type 5 replaced together or not at all, a
// stop after the outputs are in place, a file size limit, stops of every kind and the
// leftovers of a killed run, a folder that takes no new file, standard output that cannot be
// written, and the species name file kept out of the system's devices.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "fault_support.h"

namespace {

using namespace fault_support;

const std::string kOld = "old content\n";
const std::string kAbort = "\nAborting Program.";

std::string Tabular(int units, int species) {
  std::string s = "pu";
  for (int k = 1; k <= species; ++k) {
    s += ",s";
    s += std::to_string(k);
  }
  s += "\n";
  for (int u = 1; u <= units; ++u) {
    s += std::to_string(u);
    for (int k = 1; k <= species; ++k) {
      s += ',';
      s += std::to_string((u + k) % 4);
    }
    s += "\n";
  }
  return s;
}

std::string Relational(long records) {
  std::string s = "species,pu,amount\n";
  for (long r = 0; r < records; ++r) {
    s += std::to_string(r % 97 + 1);
    s += ',';
    s += std::to_string((r * 7919) % 20011 + 1);
    s += ",2.5\n";
  }
  return s;
}

bool EndsWith(const std::string& s, const std::string& tail) {
  return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

// The environment that preloads the fault library with these faults on. Under the sanitizer
// the library comes first, before the sanitizer's runtime, so that its calls are the ones used.
std::vector<std::string> WithFaults(std::vector<std::string> faults) {
  faults.push_back(std::string("LD_PRELOAD=") + FAULT_SHIM);
  if (kSanitized) {
    const char* options = std::getenv("ASAN_OPTIONS");
    faults.push_back(std::string("ASAN_OPTIONS=") + (options ? options : "") + ":verify_asan_link_order=0");
  }
  return faults;
}

class SharedUse : public ::testing::Test {
 protected:
  TempDir dir{"zorbel_shared"};
  Spawn Zorbel(const std::vector<std::string>& args) const {
    Spawn s;
    s.argv = {ZORBEL_PROGRAM};
    s.argv.insert(s.argv.end(), args.begin(), args.end());
    s.cwd = dir.path().string();
    return s;
  }
  Outcome Run(const Spawn& s) const {
    Started c = StartProgram(s);
    return FinishProgram(c);
  }
  // Writes a FIFO input's first lines; the run then waits for more with its outputs under way.
  int OpenFeed(const std::string& name) const {
    const int feed = ::open((dir.path() / name).c_str(), O_WRONLY);
    const std::string start = "pu,a,b\n1,2,3\n2,0,4\n";
    if (feed >= 0 && ::write(feed, start.data(), start.size()) != static_cast<ssize_t>(start.size())) return -1;
    return feed;
  }
};

// ---- memory that runs out: the message names the input ------------------------------------

// The address space for the records is refused, so the conversion unwinds to its memory
// message, which must still have the input's name (under the sanitizer: and read no freed
// memory).
TEST_F(SharedUse, MemoryMessageNamesTheInputAfterUnwinding) {
  const std::string input = "an_input_with_a_name_longer_than_any_short_string.csv";
  WriteBytes(dir.path() / input, Relational(100000));
  WriteBytes(dir.path() / "out.csv", kOld);
  Spawn s = Zorbel({"2", input, "out.csv"});
  s.env = WithFaults({"FAULT_MMAP_LIMIT=1048576"});
  Outcome r = Run(s);
  EXPECT_EQ(r.status, 1) << r.err;
  EXPECT_TRUE(EndsWith(r.out, "not enough memory to convert input matrix file " + input + kAbort)) << r.out;
  EXPECT_EQ(r.err, "");
  EXPECT_TRUE(ReadBytes(dir.path() / "out.csv") == kOld);
  EXPECT_EQ(Names(dir.path()), (std::set<std::string>{input, "out.csv"}));
}

// ---- type 5: both outputs or neither -----------------------------------------------------------

struct BothCase {
  const char* name;
  bool oldOutputs;  // out.csv and spname_out.csv stand before the run
  bool bindMount;   // the species name file is a file bind-mounted over it (root); else its rename fails
  friend void PrintTo(const BothCase& c, std::ostream* os) { *os << c.name; }
};

class BothOrNeither : public SharedUse, public ::testing::WithParamInterface<BothCase> {};

TEST_P(BothOrNeither, SpeciesNameFileThatCannotBeReplacedLeavesTheOutputAsWell) {
  const BothCase& c = GetParam();
  WriteBytes(dir.path() / "in.csv", Tabular(50, 3));
  if (c.oldOutputs || c.bindMount) {
    WriteBytes(dir.path() / "out.csv", kOld);
    WriteBytes(dir.path() / "spname_out.csv", kOld);
  }
  Spawn s = Zorbel({"5", "in.csv", "out.csv", "1"});
  const fs::path mounted = dir.path() / "spname_out.csv";
  if (c.bindMount) {
    if (!IsRoot()) GTEST_SKIP() << "a bind mount needs root";
    WriteBytes(dir.path() / "elsewhere.csv", kOld);
    ASSERT_EQ(::mount((dir.path() / "elsewhere.csv").c_str(), mounted.c_str(), nullptr, MS_BIND, nullptr), 0)
        << std::strerror(errno);
  } else {
    s.env = WithFaults({"FAULT_RENAME_ONTO=spname_out.csv"});
  }
  const auto before = Names(dir.path());
  Outcome r = Run(s);
  if (c.bindMount) ::umount2(mounted.c_str(), MNT_DETACH);
  EXPECT_EQ(r.status, 1);
  EXPECT_TRUE(EndsWith(r.out, "cannot write output matrix file spname_out.csv" + kAbort)) << r.out;
  EXPECT_EQ(Names(dir.path()), before);
  if (c.oldOutputs || c.bindMount) {
    EXPECT_TRUE(ReadBytes(dir.path() / "out.csv") == kOld);
    EXPECT_TRUE(ReadBytes(dir.path() / "spname_out.csv") == kOld);
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, BothOrNeither,
                         ::testing::Values(BothCase{"OldOutputsPutBack", true, false},
                                           BothCase{"NewOutputRemoved", false, false},
                                           BothCase{"BindMountedSpeciesNameFile", true, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- a stop once the outputs are in place -----------------------------------------------------

// Standard output is a full pipe, so the run waits in its last write, after the output is in
// place; a SIGTERM then changes nothing: the counts come once the pipe is read, status 0.
TEST_F(SharedUse, StopAfterTheOutputIsInPlaceIsNoFailure) {
  WriteBytes(dir.path() / "in.csv", Tabular(20, 3));
  const Outcome plain = Run(Zorbel({"1", "in.csv", "out.csv"}));
  ASSERT_EQ(plain.status, 0);
  WriteBytes(dir.path() / "out.csv", kOld);
  int pipe[2];
  ASSERT_EQ(::pipe2(pipe, O_CLOEXEC), 0);
  ::fcntl(pipe[1], F_SETFL, O_NONBLOCK);
  std::string filler(4096, 'f');
  std::size_t filled = 0;
  for (ssize_t w; (w = ::write(pipe[1], filler.data(), filler.size())) > 0;) filled += static_cast<std::size_t>(w);
  while (::write(pipe[1], "f", 1) == 1) ++filled;
  ::fcntl(pipe[1], F_SETFL, 0);  // the run's own writes must wait, not fail
  Spawn s = Zorbel({"1", "in.csv", "out.csv"});
  s.stdoutFd = pipe[1];
  Started c = StartProgram(s);
  ::close(pipe[1]);
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (ReadBytes(dir.path() / "out.csv") == kOld && std::chrono::steady_clock::now() < until)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  ::kill(c.pid, SIGTERM);
  std::string got;
  char buf[4096];
  for (ssize_t n; (n = ::read(pipe[0], buf, sizeof buf)) > 0;) got.append(buf, static_cast<std::size_t>(n));
  ::close(pipe[0]);
  Outcome r = FinishProgram(c);
  EXPECT_EQ(r.status, 0);
  ASSERT_GE(got.size(), filled);
  EXPECT_EQ(got.substr(filled), plain.out);
  EXPECT_EQ(Names(dir.path()), (std::set<std::string>{"in.csv", "out.csv"}));
}

// ---- a file size limit -------------------------------------------------------------------------

TEST_F(SharedUse, FileSizeLimitIsAFullDisk) {
  WriteBytes(dir.path() / "tab.csv", Tabular(3000, 20));
  WriteBytes(dir.path() / "rel.csv", Relational(30000));
  WriteBytes(dir.path() / "out.csv", kOld);
  const auto before = Names(dir.path());
  for (const char* type : {"1", "3"}) {
    SCOPED_TRACE(type);
    Spawn s = Zorbel({type, type[0] == '1' ? "tab.csv" : "rel.csv", "out.csv"});
    s.fileSizeKiB = 64;
    Outcome r = Run(s);
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(EndsWith(r.out, "cannot write output matrix file out.csv" + kAbort)) << r.out;
    EXPECT_TRUE(ReadBytes(dir.path() / "out.csv") == kOld);
    EXPECT_EQ(Names(dir.path()), before);
  }
}

// ---- stops of every kind, and what a killed run leaves --------------------------------------------

class Stopped : public SharedUse, public ::testing::WithParamInterface<int> {};

TEST_P(Stopped, LikeSigtermTheOutputStaysAndNoTemporary) {
  ASSERT_EQ(::mkfifo((dir.path() / "in.csv").c_str(), 0600), 0);
  WriteBytes(dir.path() / "out.csv", kOld);
  Started c = StartProgram(Zorbel({"1", "in.csv", "out.csv"}));
  const int feed = OpenFeed("in.csv");
  ASSERT_GE(feed, 0);
  ASSERT_TRUE(WaitForTemporary(dir.path(), "out.csv"));
  ::kill(c.pid, GetParam());
  Outcome r = FinishProgram(c);
  ::close(feed);
  EXPECT_EQ(r.status, -GetParam());
  EXPECT_TRUE(ReadBytes(dir.path() / "out.csv") == kOld);
  EXPECT_EQ(Names(dir.path()), (std::set<std::string>{"in.csv", "out.csv"}));
}

INSTANTIATE_TEST_SUITE_P(Signals, Stopped, ::testing::Values(SIGQUIT, SIGXCPU),
                         [](const auto& info) { return info.param == SIGQUIT ? "Sigquit" : "Sigxcpu"; });

// A later run removes the temporaries that no run holds locked, whatever process id they name,
// and leaves those of running conversions (and other programs' files) alone.
TEST_F(SharedUse, LeftoversOfAKilledRunGoOnlyWhenNoRunHoldsThem) {
  ASSERT_EQ(::mkfifo((dir.path() / "killed.fifo").c_str(), 0600), 0);
  ASSERT_EQ(::mkfifo((dir.path() / "running.fifo").c_str(), 0600), 0);
  WriteBytes(dir.path() / "in.csv", "pu,1\n5,2\n");
  const auto temporaryOf = [](const Started& run) { return ".out.csv.tmp" + std::to_string(run.pid) + "-0"; };
  Started killed = StartProgram(Zorbel({"1", "killed.fifo", "out.csv"}));
  int feed = OpenFeed("killed.fifo");
  ASSERT_GE(feed, 0);
  ASSERT_TRUE(WaitForTemporary(dir.path(), "out.csv"));
  ::kill(killed.pid, SIGKILL);
  EXPECT_EQ(FinishProgram(killed).status, -SIGKILL);
  ::close(feed);
  ASSERT_TRUE(fs::exists(dir.path() / temporaryOf(killed)));
  // Named after this very process, which runs, but held by nobody: a leftover too.
  const std::string unheld = ".out.csv.tmp" + std::to_string(::getpid()) + "-7";
  WriteBytes(dir.path() / unheld, "part");
  // Named after no process, but held: a conversion under way elsewhere (another container).
  const std::string held = ".out.csv.tmp999999999-0";
  WriteBytes(dir.path() / held, "part");
  const int lock = ::open((dir.path() / held).c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_EQ(::flock(lock, LOCK_EX), 0);
  const std::string editors = ".input.dat.tmp1-2-3";  // the editor's own pattern
  WriteBytes(dir.path() / editors, "part");

  Started running = StartProgram(Zorbel({"1", "running.fifo", "out.csv"}));
  feed = OpenFeed("running.fifo");
  ASSERT_GE(feed, 0);
  const std::set<std::string> during = {"killed.fifo", "running.fifo", "in.csv", held, editors, temporaryOf(running)};
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (Names(dir.path()) != during && std::chrono::steady_clock::now() < until)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  EXPECT_EQ(Names(dir.path()), during);
  // A second conversion into the folder meanwhile leaves the running one's temporary.
  Outcome other = Run(Zorbel({"1", "in.csv", "other.csv"}));
  EXPECT_EQ(other.status, 0) << other.out;
  std::set<std::string> after = during;
  after.insert("other.csv");
  EXPECT_EQ(Names(dir.path()), after);
  ::close(feed);
  Outcome r = FinishProgram(running);
  EXPECT_EQ(r.status, 0) << r.out;
  ::close(lock);
  EXPECT_EQ(Names(dir.path()),
            (std::set<std::string>{"killed.fifo", "running.fifo", "in.csv", "out.csv", "other.csv", held, editors}));
  EXPECT_EQ(ReadBytes(dir.path() / "out.csv").rfind("species,pu,amount\n", 0), 0u);
}

// ---- a folder that takes no new file -------------------------------------------------------------

// The output is nobody's own in a folder closed to nobody: the conversion goes to the system's
// temporary folder and is copied over the output at the end, so a stop part way leaves it.
TEST_F(SharedUse, OutputInAClosedFolderIsWrittenAsideThenCopied) {
  if (!IsRoot()) GTEST_SKIP() << "a folder closed to new files but with a writable file in it needs another user";
  const fs::path aside = dir.path() / "tmp";
  fs::create_directories(aside);
  ASSERT_EQ(::chown(aside.c_str(), 65534, 65534), 0);
  WriteBytes(dir.path() / "open.csv", kOld);
  ASSERT_EQ(::chown((dir.path() / "open.csv").c_str(), 65534, 65534), 0);
  ASSERT_EQ(::mkfifo((dir.path() / "in.fifo").c_str(), 0644), 0);
  WriteBytes(dir.path() / "in.csv", "pu,1\n5,2\n");
  const auto run = [&](const char* input) {
    Spawn s = Zorbel({"1", input, "open.csv"});
    s.asNobody = true;
    s.env = {"TMPDIR=" + aside.string()};
    return s;
  };
  Started c = StartProgram(run("in.fifo"));
  const int feed = OpenFeed("in.fifo");
  ASSERT_GE(feed, 0);
  ASSERT_TRUE(WaitForTemporary(aside, "open.csv"));
  ::kill(c.pid, SIGTERM);
  Outcome r = FinishProgram(c);
  ::close(feed);
  EXPECT_EQ(r.status, -SIGTERM);
  EXPECT_EQ(ReadBytes(dir.path() / "open.csv"), kOld);
  EXPECT_TRUE(Names(aside).empty());

  r = Run(run("in.csv"));
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(ReadBytes(dir.path() / "open.csv"), "species,pu,amount\n1,5,2\n");
  EXPECT_TRUE(Names(aside).empty());
  struct stat st;
  ASSERT_EQ(::stat((dir.path() / "open.csv").c_str(), &st), 0);
  EXPECT_EQ(st.st_uid, 65534u);
}

// ---- standard output that cannot be written ---------------------------------------------------------

TEST_F(SharedUse, StandardOutputThatCannotBeWrittenFailsTheRun) {
  WriteBytes(dir.path() / "in.csv", "pu,1\n5,2\n");
  for (const char* where : {"/dev/full", "a pipe without reader"}) {
    SCOPED_TRACE(where);
    fs::remove(dir.path() / "out.csv");
    int fds[2] = {-1, -1};
    if (where[0] == '/') {
      fds[1] = ::open(where, O_WRONLY | O_CLOEXEC);
    } else {
      ASSERT_EQ(::pipe2(fds, O_CLOEXEC), 0);
      ::close(fds[0]);
    }
    ASSERT_GE(fds[1], 0);
    Spawn s = Zorbel({"1", "in.csv", "out.csv"});
    s.stdoutFd = fds[1];
    Outcome r = Run(s);
    ::close(fds[1]);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "cannot write standard output" + kAbort);
    // The conversion itself is done.
    EXPECT_EQ(ReadBytes(dir.path() / "out.csv"), "species,pu,amount\n1,5,2\n");
  }
}

// ---- the species name file and the system's devices --------------------------------------------------

// /dev/zero rather than /dev/null: other programs on the machine may make /dev/spname_null.
TEST_F(SharedUse, SpeciesNameFileIsNeverMadeAmongTheDevices) {
  WriteBytes(dir.path() / "in.csv", "pu,a\n5,2\n");
  struct Case {
    const char* output;
    const char* cwd;  // empty: the test's folder
    bool asNobody;
  };
  const std::string input = (dir.path() / "in.csv").string();
  for (const Case& c : {Case{"/dev/zero", "", false}, Case{"/dev/zero", "", true}, Case{"zero", "/dev", false}}) {
    SCOPED_TRACE(std::string(c.output) + (c.asNobody ? " as nobody" : ""));
    Spawn s = Zorbel({"5", input, c.output, "1"});
    if (c.cwd[0]) s.cwd = c.cwd;
    s.asNobody = c.asNobody;
    Outcome r = Run(s);
    const bool made = fs::exists("/dev/spname_zero");
    if (made) fs::remove("/dev/spname_zero");
    EXPECT_FALSE(made);
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(EndsWith(r.out, std::string("cannot create output matrix file ") +
                                    (c.cwd[0] ? "spname_zero" : "/dev/spname_zero") + kAbort))
        << r.out;
  }
  // A file system mounted there for files of its own is a folder like any other.
  struct stat dev, shm;
  if (::stat("/dev", &dev) != 0 || ::stat("/dev/shm", &shm) != 0 || dev.st_dev == shm.st_dev)
    GTEST_SKIP() << "no /dev/shm of its own";
  const fs::path folder = "/dev/shm/zorbel_shared_" + std::to_string(::getpid());
  fs::create_directories(folder);
  Outcome r = Run(Zorbel({"5", input, (folder / "out.csv").string(), "1"}));
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(Names(folder), (std::set<std::string>{"out.csv", "spname_out.csv"}));
  fs::remove_all(folder);
}

}  // namespace

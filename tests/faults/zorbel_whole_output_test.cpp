// The converter's outputs whole or not at all: a run stopped by a signal, a reader that goes
// away, memory that runs out or too many records leaves every output as it was before the run;
// outputs that are links, protected files or no regular files at all are handled as a user
// expects; and the address space a run needs stays in proportion to its resident memory.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "fault_support.h"

namespace {

using namespace fault_support;

const std::string kOld = "old content\n";
const std::string kAbort = "\nAborting Program.";

std::string Relational(long records) {
  std::string s = "species,pu,amount\n";
  s.reserve(static_cast<std::size_t>(records) * 20);
  for (long r = 0; r < records; ++r) {
    s += std::to_string(r % 997 + 1);
    s += ',';
    s += std::to_string((r * 7919) % 200003 + 1);
    s += r % 3 ? ",2.5\n" : ",7\n";
  }
  return s;
}

std::string Tabular(int units, int species) {
  std::string s = "pu";
  for (int k = 1; k <= species; ++k) s += ",s" + std::to_string(k);
  s += "\n";
  for (int u = 1; u <= units; ++u) {
    s += std::to_string(u);
    for (int k = 1; k <= species; ++k) {
      s += ',';
      if ((u + k) % 3) {
        s += '0';
      } else {
        s += std::to_string(u % 50);
        s += ".25";
      }
    }
    s += "\n";
  }
  return s;
}

bool EndsWith(const std::string& s, const std::string& tail) {
  return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

// A run of the converter started in the background.
struct Child {
  pid_t pid = -1;
  fs::path out, err;
};

// Limits of the run: address space, and the stack each new thread gets (from the stack limit).
struct Limits {
  long addressKiB = 0;
  long stackKiB = 0;
};

// Starts `program args` in `cwd` under `limits`.
Child Start(const std::string& program, const std::vector<std::string>& args, const fs::path& cwd,
            Limits limits = {}) {
  static int n = 0;
  Child c;
  c.out = cwd / (".run" + std::to_string(n++) + ".out");
  c.err = c.out.string() + ".err";
  const std::string out = c.out.string(), err = c.err.string();
  c.pid = ::fork();
  if (c.pid == 0) {
    int o = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    int e = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ::dup2(o, 1);
    ::dup2(e, 2);
    if (::chdir(cwd.c_str()) != 0) ::_exit(126);
    for (auto [resource, kib] : {std::pair{RLIMIT_AS, limits.addressKiB}, std::pair{RLIMIT_STACK, limits.stackKiB}}) {
      if (kib <= 0) continue;
      struct rlimit lim {static_cast<rlim_t>(kib) * 1024, static_cast<rlim_t>(kib) * 1024};
      ::setrlimit(resource, &lim);
    }
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    ::execv(program.c_str(), argv.data());
    ::_exit(127);
  }
  return c;
}

Outcome Finish(Child& c) {
  Outcome r;
  int status = 0;
  struct rusage ru {};
  ::wait4(c.pid, &status, 0, &ru);
  r.peakKiB = ru.ru_maxrss;
  r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
  r.out = ReadBytes(c.out);
  r.err = ReadBytes(c.err);
  fs::remove(c.out);
  fs::remove(c.err);
  return r;
}

class WholeOutput : public ::testing::Test {
 protected:
  TempDir dir{"zorbel_whole"};
  Outcome Run(const std::vector<std::string>& args, Limits limits = {}) {
    Child c = Start(ZORBEL_PROGRAM, args, dir.path(), limits);
    return Finish(c);
  }
  // The folder's names apart from the runs' own capture files.
  std::set<std::string> Left() const {
    std::set<std::string> names;
    for (const auto& n : Names(dir.path()))
      if (n.rfind(".run", 0) != 0) names.insert(n);
    return names;
  }
};

// ---- a signal at a chosen moment ---------------------------------------------------------------

struct SignalCase {
  const char* name;
  std::vector<std::string> args;
  int signal;
  bool fifoInput;  // tabular lines fed by hand; otherwise a large relational file
  friend void PrintTo(const SignalCase& c, std::ostream* os) { *os << c.name; }
};

class Interrupted : public WholeOutput, public ::testing::WithParamInterface<SignalCase> {};

// Once the output is being written, the signal removes it, leaves the old output and ends the
// run by the signal itself.
TEST_P(Interrupted, LeavesTheOldOutputAndEndsByTheSignal) {
  const SignalCase& c = GetParam();
  WriteBytes(dir.path() / "out.csv", kOld);
  int feed = -1;
  if (c.fifoInput) {
    ASSERT_EQ(::mkfifo((dir.path() / "in.csv").c_str(), 0600), 0);
  } else {
    WriteBytes(dir.path() / "in.csv", Relational(kSanitized ? 1500000 : 6000000));
  }
  const auto before = Left();
  Child child = Start(ZORBEL_PROGRAM, c.args, dir.path());
  if (c.fifoInput) {
    feed = ::open((dir.path() / "in.csv").c_str(), O_WRONLY);
    ASSERT_GE(feed, 0);
    const std::string start = "pu,a,b\n1,2,3\n2,0,4\n";
    ASSERT_EQ(::write(feed, start.data(), start.size()), static_cast<ssize_t>(start.size()));
  }
  ASSERT_TRUE(WaitForTemporary(dir.path(), "out.csv"));
  ::kill(child.pid, c.signal);
  if (feed >= 0) ::close(feed);
  Outcome r = Finish(child);
  EXPECT_EQ(r.status, -c.signal) << r.out;
  EXPECT_TRUE(ReadBytes(dir.path() / "out.csv") == kOld);
  EXPECT_EQ(Left(), before);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Interrupted,
    ::testing::Values(SignalCase{"Type1Sigint", {"1", "in.csv", "out.csv"}, SIGINT, true},
                      SignalCase{"Type5Sighup", {"5", "in.csv", "out.csv", "1"}, SIGHUP, true},
                      SignalCase{"Type2Sigterm", {"2", "in.csv", "out.csv"}, SIGTERM, false},
                      SignalCase{"Type3Sigint", {"3", "in.csv", "out.csv"}, SIGINT, false}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- a reader that goes away ----------------------------------------------------------------------

TEST_F(WholeOutput, BrokenPipeIsAWriteError) {
  WriteBytes(dir.path() / "tab.csv", Tabular(4000, 60));
  WriteBytes(dir.path() / "rel.csv", Relational(100000));
  const fs::path fifo = dir.path() / "out.fifo";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  for (const char* type : {"1", "3"}) {
    SCOPED_TRACE(type);
    // Read end open first, so that the converter's open does not wait; a little is read, then
    // the reader leaves while the converter still has much to write.
    int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(reader, 0);
    Child child = Start(ZORBEL_PROGRAM, {type, type[0] == '1' ? "tab.csv" : "rel.csv", "out.fifo"}, dir.path());
    pollfd p{reader, POLLIN, 0};
    ASSERT_EQ(::poll(&p, 1, 20000), 1);
    char some[16];
    ASSERT_GT(::read(reader, some, sizeof some), 0);
    ::close(reader);
    Outcome r = Finish(child);
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(EndsWith(r.out, "cannot write output matrix file out.fifo" + kAbort)) << r.out;
    EXPECT_EQ(r.out.find("conversion finished"), std::string::npos);
  }
}

// ---- memory -----------------------------------------------------------------------------------------

struct MemoryCase {
  const char* name;
  std::vector<std::string> args;
  long addressKiB;
  friend void PrintTo(const MemoryCase& c, std::ostream* os) { *os << c.name; }
};

class OutOfMemory : public WholeOutput, public ::testing::WithParamInterface<MemoryCase> {};

TEST_P(OutOfMemory, IsAMessageAndTheOutputsStay) {
  if (kSanitized) GTEST_SKIP() << "the sanitizer's own reservations exceed any small address-space limit";
  const MemoryCase& c = GetParam();
  // One line of 40 MB: the whole line must be held, whatever the number of threads.
  const std::string line(40 << 20, '5');
  WriteBytes(dir.path() / "in.csv", c.args[0] == "1" || c.args[0] == "5" ? "pu,a\n1," + line + "\n" : "h\n1,2," + line + "\n");
  WriteBytes(dir.path() / "out.csv", kOld);
  WriteBytes(dir.path() / "spname_out.csv", kOld);
  const auto before = Left();
  Outcome r = Run(c.args, {c.addressKiB});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out.rfind("\n        Tarsel matrix converter v1.2 \n", 0), 0u) << r.out;
  EXPECT_TRUE(EndsWith(r.out, "not enough memory to convert input matrix file in.csv" + kAbort)) << r.out;
  EXPECT_EQ(r.err, "");
  EXPECT_TRUE(ReadBytes(dir.path() / "out.csv") == kOld);
  EXPECT_TRUE(ReadBytes(dir.path() / "spname_out.csv") == kOld);
  EXPECT_EQ(Left(), before);
}

INSTANTIATE_TEST_SUITE_P(Cases, OutOfMemory,
                         ::testing::Values(MemoryCase{"Type1", {"1", "in.csv", "out.csv"}, 30000},
                                           MemoryCase{"Type5", {"5", "in.csv", "out.csv", "1"}, 50000},
                                           MemoryCase{"Type2", {"2", "in.csv", "out.csv"}, 30000}),
                         [](const auto& info) { return std::string(info.param.name); });

// Each new thread gets a stack of 400 MiB, so that under 1 GiB of address space only one
// starts: the conversion goes on with fewer threads and gives the same output.
TEST_F(WholeOutput, ThreadsThatCannotStartLeaveTheWorkToFewer) {
  if (kSanitized) GTEST_SKIP() << "the sanitizer reserves terabytes of address space";
  WriteBytes(dir.path() / "tab.csv", Tabular(6000, 300));
  WriteBytes(dir.path() / "rel.csv", Relational(300000));
  for (const char* type : {"1", "2"}) {
    SCOPED_TRACE(type);
    const std::vector<std::string> args = {type, type[0] == '1' ? "tab.csv" : "rel.csv", "out.csv"};
    ASSERT_EQ(Run(args).status, 0);
    const std::string expected = ReadBytes(dir.path() / "out.csv");
    Outcome r = Run(args, {1 << 20, 400 << 10});
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_TRUE(ReadBytes(dir.path() / "out.csv") == expected);
  }
}

// Every type runs under twice its resident peak plus 256 MiB of address space, and gives the
// same output there.
TEST_F(WholeOutput, AddressSpaceInProportionToResidentMemory) {
  if (kSanitized) GTEST_SKIP() << "the sanitizer reserves terabytes of address space";
  WriteBytes(dir.path() / "tab.csv", Tabular(20000, 300));
  WriteBytes(dir.path() / "rel.csv", Relational(3000000));
  for (const char* type : {"1", "2", "3", "4", "5"}) {
    SCOPED_TRACE(type);
    const bool tabular = type[0] == '1' || type[0] == '5';
    const std::vector<std::string> args = {type, tabular ? "tab.csv" : "rel.csv", "out.csv", "7"};
    Outcome free = Run(args);
    ASSERT_EQ(free.status, 0) << free.out;
    const std::string expected = ReadBytes(dir.path() / "out.csv");
    const long limit = 2 * free.peakKiB + 256 * 1024;
    Outcome limited = Run(args, {limit});
    EXPECT_EQ(limited.status, 0) << "peak " << free.peakKiB << " KiB, limit " << limit << " KiB\n" << limited.out;
    EXPECT_TRUE(ReadBytes(dir.path() / "out.csv") == expected);
  }
}

// ---- too many records ---------------------------------------------------------------------------------

// A build that takes at most five records refuses a sixth before sorting.
TEST_F(WholeOutput, TooManyRecordsAreRefused) {
  const std::string five = "h\n1,5,1\n2,4,1\n3,3,1\n4,2,1\n5,1,1\n";
  WriteBytes(dir.path() / "five.csv", five);
  WriteBytes(dir.path() / "six.csv", five + "6,0,1\n");
  for (const char* type : {"2", "3", "4"}) {
    SCOPED_TRACE(type);
    WriteBytes(dir.path() / "out.csv", kOld);
    Child c = Start(ZORBEL_FIVERECORDS, {type, "six.csv", "out.csv"}, dir.path());
    Outcome r = Finish(c);
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(EndsWith(r.out, "too many records in input matrix file six.csv" + kAbort)) << r.out;
    EXPECT_EQ(ReadBytes(dir.path() / "out.csv"), kOld);
    EXPECT_EQ(Left(), (std::set<std::string>{"five.csv", "six.csv", "out.csv"}));
    c = Start(ZORBEL_FIVERECORDS, {type, "five.csv", "out.csv"}, dir.path());
    r = Finish(c);
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_TRUE(EndsWith(r.out, "conversion finished\n5 records processed\n")) << r.out;
  }
}

// ---- kinds of output --------------------------------------------------------------------------------

TEST_F(WholeOutput, ExistingOutputKeepsItsPermissions) {
  WriteBytes(dir.path() / "in.csv", Relational(10));
  WriteBytes(dir.path() / "out.csv", kOld);
  fs::permissions(dir.path() / "out.csv", fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  Outcome r = Run({"2", "in.csv", "out.csv"});
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(fs::status(dir.path() / "out.csv").permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  EXPECT_NE(ReadBytes(dir.path() / "out.csv"), kOld);
}

TEST_F(WholeOutput, OutputOfTheLongestNameAFolderHolds) {
  // The temporary file beside the output must fit the same name limit as the output.
  WriteBytes(dir.path() / "in.csv", "pu,1\n5,2\n");
  const std::string ascii(255, 'o');
  std::string utf8;
  while (utf8.size() + 2 <= 254) utf8 += "\xc3\xa9";  // a cut must not split a character
  for (const std::string& name : {ascii, utf8 + "x"}) {
    Outcome r = Run({"1", "in.csv", name});
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_EQ(ReadBytes(dir.path() / name), "species,pu,amount\n1,5,2\n");
    EXPECT_EQ(Names(dir.path()), (std::set<std::string>{"in.csv", name}));
    fs::remove(dir.path() / name);
  }
}

TEST_F(WholeOutput, SymbolicLinksAreWrittenThroughAndStay) {
  WriteBytes(dir.path() / "in.csv", "pu,1\n5,2\n");
  fs::create_directories(dir.path() / "sub");
  WriteBytes(dir.path() / "sub" / "target.csv", kOld);
  fs::create_symlink("sub/target.csv", dir.path() / "link.csv");
  fs::create_symlink("sub/new.csv", dir.path() / "dangling.csv");
  for (const char* name : {"link.csv", "dangling.csv"}) {
    SCOPED_TRACE(name);
    Outcome r = Run({"1", "in.csv", name});
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_TRUE(fs::is_symlink(dir.path() / name));
    EXPECT_EQ(ReadBytes(dir.path() / name), "species,pu,amount\n1,5,2\n");
  }
  EXPECT_EQ(Names(dir.path() / "sub"), (std::set<std::string>{"new.csv", "target.csv"}));
}

TEST_F(WholeOutput, OutputsThatAreNoRegularFilesAreWrittenDirectly) {
  WriteBytes(dir.path() / "in.csv", "pu,1\n5,2\n");
  Outcome r = Run({"1", "in.csv", "/dev/null"});
  EXPECT_EQ(r.status, 0) << r.out;
  const fs::path fifo = dir.path() / "out.fifo";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  ASSERT_GE(reader, 0);
  Child c = Start(ZORBEL_PROGRAM, {"1", "in.csv", "out.fifo"}, dir.path());
  std::string got;
  for (;;) {
    pollfd p{reader, POLLIN, 0};
    if (::poll(&p, 1, 20000) != 1) break;
    char buf[256];
    ssize_t n = ::read(reader, buf, sizeof buf);
    if (n > 0) got.append(buf, static_cast<std::size_t>(n));
    else if (n == 0 && got.size() >= 24) break;
  }
  ::close(reader);
  r = Finish(c);
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(got, "species,pu,amount\n1,5,2\n");
}

TEST_F(WholeOutput, ProtectedOutputRefusedAndWritableOneInAClosedFolderWrittenInPlace) {
  WriteBytes(dir.path() / "in.csv", "pu,1\n5,2\n");
  WriteBytes(dir.path() / "locked.csv", kOld);
  fs::permissions(dir.path() / "locked.csv", fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  Outcome r = RunProgram({ZORBEL_PROGRAM, "1", "in.csv", "locked.csv"}, dir.path().string(), /*asNobody=*/true);
  EXPECT_EQ(r.status, 1);
  EXPECT_TRUE(EndsWith(r.out, "cannot create output matrix file locked.csv" + kAbort)) << r.out;
  EXPECT_EQ(ReadBytes(dir.path() / "locked.csv"), kOld);
  if (!IsRoot()) GTEST_SKIP() << "a folder closed to new files but with a writable file in it needs another user";
  // The folder is root's and closed to nobody; the file in it is nobody's own.
  WriteBytes(dir.path() / "open.csv", kOld);
  ASSERT_EQ(::chown((dir.path() / "open.csv").c_str(), 65534, 65534), 0);
  r = RunProgram({ZORBEL_PROGRAM, "1", "in.csv", "open.csv"}, dir.path().string(), /*asNobody=*/true);
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(ReadBytes(dir.path() / "open.csv"), "species,pu,amount\n1,5,2\n");
}

// Two runs onto one output: each replaces it whole, so it holds one complete result.
TEST_F(WholeOutput, TwoRunsOntoOneOutputLeaveOneWholeResult) {
  WriteBytes(dir.path() / "a.csv", Relational(400000));
  WriteBytes(dir.path() / "b.csv", "h\n" + Relational(300000));
  Outcome a = Run({"2", "a.csv", "a_alone.csv"});
  Outcome b = Run({"2", "b.csv", "b_alone.csv"});
  ASSERT_EQ(a.status, 0);
  ASSERT_EQ(b.status, 0);
  Child ca = Start(ZORBEL_PROGRAM, {"2", "a.csv", "out.csv"}, dir.path());
  Child cb = Start(ZORBEL_PROGRAM, {"2", "b.csv", "out.csv"}, dir.path());
  EXPECT_EQ(Finish(ca).status, 0);
  EXPECT_EQ(Finish(cb).status, 0);
  const std::string out = ReadBytes(dir.path() / "out.csv");
  EXPECT_TRUE(out == ReadBytes(dir.path() / "a_alone.csv") || out == ReadBytes(dir.path() / "b_alone.csv"));
  EXPECT_EQ(Left(), (std::set<std::string>{"a.csv", "b.csv", "a_alone.csv", "b_alone.csv", "out.csv"}));
}

}  // namespace

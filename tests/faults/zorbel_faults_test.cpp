// The converter when its output cannot be written, when the output is the input under another
// name, and when the input cannot be read: exit status 1 and the message, never a success, and
// an old output left as it was.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fault_support.h"

namespace {

using namespace fault_support;

// A tabular file of `units` planning units and `species` species, every amount positive.
std::string Tabular(int units, int species) {
  // The header is "pu,1,2,..." and the cell for unit u and species k is u + k with ".5" added, so
  // Tabular(3, 2) has the lines "pu,1,2", "1,2.5,3.5", "2,3.5,4.5" and "3,4.5,5.5".
  std::string s = "pu";
  for (int k = 1; k <= species; ++k) s += "," + std::to_string(k);
  s += "\n";
  for (int u = 1; u <= units; ++u) {
    s += std::to_string(u);
    for (int k = 1; k <= species; ++k) {
      s += ',';
      s += std::to_string(u + k);
      s += ".5";
    }
    s += "\n";
  }
  return s;
}

// Species cycle through 0 to 6 while the unit numbers count down to 1, so the records arrive in
// descending unit order: Relational(3) holds "0,3,1.25", "1,2,1.25" and "2,1,1.25" below the
// header.
std::string Relational(int records) {
  std::string s = "species,pu,amount\n";
  for (int r = 0; r < records; ++r) s += std::to_string(r % 7) + "," + std::to_string(records - r) + ",1.25\n";
  return s;
}

// It has no newline at its end. Since the tests match it with EndsWith, the message must be the
// very last thing on standard output.
const std::string kAbort = "\nAborting Program.";

// Each test gets its own scratch folder, which is also the working directory of the run, so plain
// names such as in.csv resolve there. RunProgram opens the program after changing to that folder,
// so ZORBEL_PROGRAM has to be an absolute path.
class ZorbelFault : public ::testing::Test {
 protected:
  TempDir dir{"zorbel_fault"};
  Outcome zorbel(std::vector<std::string> args, bool asNobody = false) {
    args.insert(args.begin(), ZORBEL_PROGRAM);
    return RunProgram(args, dir.path().string(), asNobody);
  }
  static bool EndsWith(const std::string& s, const std::string& tail) {
    // The length test must come first: for a shorter s the subtraction would wrap round and
    // compare would throw.
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
  }
};

struct FullCase {
  const char* name;
  std::vector<std::string> args;  // OUT stands for the output on the full disk
  std::string input;
  // Bytes left free on the 64k disk before the run. With 0 the first block already finds no room;
  // a larger value lets part of the output be written before the failure.
  std::size_t leaveFree;
  std::string failing;            // the file the message names (OUT, or the species name file)
  friend void PrintTo(const FullCase& c, std::ostream* os) { *os << c.name; }
};

class ZorbelFullDisk : public ZorbelFault, public ::testing::WithParamInterface<FullCase> {};

TEST_P(ZorbelFullDisk, ExitsWithTheWriteMessage) {
  const FullCase& c = GetParam();
  std::string out, failing;
  std::optional<SmallDisk> disk;
  // The device case needs no mount and so runs without root. disk stays empty, which also skips
  // the checks on the old output at the end.
  if (c.leaveFree == 0 && c.failing == "/dev/full") {
    out = failing = "/dev/full";
  } else {
    std::string why;
    // disk is local to the test body, so it is unmounted before the fixture's TempDir removes the
    // folder that holds the mount point.
    disk = SmallDisk::Mount(dir.path() / "disk", "64k", why);
    if (!disk) GTEST_SKIP() << "no small disk to fill: " << why;
    // An old output, which a failed run must leave as it was.
    WriteBytes(disk->path() / "out.csv", "old\n");
    // This has to follow the writing of the old output, which would find no room once the filler
    // has taken the space.
    disk->LeaveFree(c.leaveFree);
    out = (disk->path() / "out.csv").string();
    failing = c.failing == "OUT" ? out : (disk->path() / c.failing).string();
  }
  // The input lies outside the small disk, so its size does not use up the space the case leaves
  // free.
  WriteBytes(dir.path() / "in.csv", c.input);
  std::vector<std::string> args = c.args;
  for (auto& a : args)
    if (a == "OUT") a = out;
  Outcome r = zorbel(args);
  EXPECT_EQ(r.status, 1);
  EXPECT_TRUE(EndsWith(r.out, "cannot write output matrix file " + failing + kAbort)) << r.out;
  EXPECT_EQ(r.out.find("conversion finished"), std::string::npos) << r.out;
  EXPECT_EQ(r.err, "");
  if (disk) {
    EXPECT_EQ(ReadBytes(out), "old\n");
    // Names lists hidden files too, so a temporary file left behind by the failed run would show
    // up here.
    EXPECT_EQ(Names(disk->path()), (std::set<std::string>{"filler", "out.csv"}));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ZorbelFullDisk,
    ::testing::Values(
        FullCase{"Type1", {"1", "in.csv", "OUT"}, Tabular(2000, 10), 0, "OUT"},
        FullCase{"Type1PartWritten", {"1", "in.csv", "OUT"}, Tabular(2000, 10), 20000, "OUT"},
        FullCase{"Type2", {"2", "in.csv", "OUT"}, Relational(20000), 0, "OUT"},
        FullCase{"Type3PartWritten", {"3", "in.csv", "OUT"}, Relational(20000), 16384, "OUT"},
        FullCase{"Type4", {"4", "in.csv", "OUT"}, Relational(20000), 0, "OUT"},
        FullCase{"Type5", {"5", "in.csv", "OUT", "1"}, Tabular(2000, 10), 8192, "OUT"},
        // Few data lines and many long names: the output fits, the species name file does not.
        FullCase{"Type5SpeciesNames",
                 {"5", "in.csv", "OUT", "1"},
                 "pu" + [] {
                   // The 3000 names come to 85,890 bytes without their commas, more than the whole
                   // 64k disk holds, while the single data line gives the matrix output almost
                   // nothing to store.
                   std::string h;
                   for (int k = 0; k < 3000; ++k) h += ",species_with_a_long_name_" + std::to_string(k);
                   return h;
                 }() + "\n1,2\n",
                 8192,
                 "spname_out.csv"},
        FullCase{"DeviceFull", {"2", "in.csv", "OUT"}, Relational(3), 0, "/dev/full"}),
    [](const auto& info) { return std::string(info.param.name); });

struct SameCase {
  const char* name;
  std::vector<std::string> args;
  std::string input;     // the file the input argument names
  std::string link;      // made before the run: "sym:NAME" or "hard:NAME" pointing at the input
  // The path is expected as it was given on the command line, not resolved: "sub/../in.csv" stays
  // "sub/../in.csv".
  std::string named;     // the name the message gives
  friend void PrintTo(const SameCase& c, std::ostream* os) { *os << c.name; }
};

class SameFile : public ZorbelFault, public ::testing::WithParamInterface<SameCase> {};

TEST_P(SameFile, RefusedBeforeAnythingIsCreated) {
  const SameCase& c = GetParam();
  // "sub/../in.csv" can be resolved only if sub exists.
  fs::create_directories(dir.path() / "sub");
  const std::string bytes = c.input.rfind("spname", 0) == 0 ? "speciesindex,speciesname\n1,a\n" : Tabular(3, 2);
  WriteBytes(dir.path() / c.input, bytes);
  if (!c.link.empty()) {
    std::string name = c.link.substr(c.link.find(':') + 1);
    // A symbolic link's target is looked up from the link's own folder, so the bare input name is
    // enough. A hard link is made from a path resolved at once against the test's working
    // directory, so it needs the full one.
    if (c.link.rfind("sym:", 0) == 0) fs::create_symlink(c.input, dir.path() / name);
    else fs::create_hard_link(dir.path() / c.input, dir.path() / name);
  }
  // Taken after the link is made, so that the link counts as present before the run and anything
  // the converter adds stands out.
  const auto before = Names(dir.path());
  Outcome r = zorbel(c.args);
  EXPECT_EQ(r.status, 1);
  EXPECT_TRUE(EndsWith(r.out, "input and output matrix files are the same file " + c.named + kAbort)) << r.out;
  EXPECT_EQ(ReadBytes(dir.path() / c.input), bytes);
  EXPECT_EQ(Names(dir.path()), before);
}

// In the last case the output out.csv is a different file from the input. The clash is with the
// species name file that type 5 writes beside it, named by putting "spname_" before the output
// name.
INSTANTIATE_TEST_SUITE_P(
    Cases, SameFile,
    ::testing::Values(SameCase{"DotSlash", {"2", "in.csv", "./in.csv"}, "in.csv", "", "./in.csv"},
                      SameCase{"DotDot", {"1", "in.csv", "sub/../in.csv"}, "in.csv", "", "sub/../in.csv"},
                      SameCase{"DoubleSlash", {"3", ".//in.csv", "in.csv"}, "in.csv", "", "in.csv"},
                      SameCase{"SymbolicLink", {"4", "in.csv", "link.csv"}, "in.csv", "sym:link.csv", "link.csv"},
                      SameCase{"HardLink", {"1", "in.csv", "hard.csv"}, "in.csv", "hard:hard.csv", "hard.csv"},
                      SameCase{"Type5Output", {"5", "in.csv", "./in.csv", "1"}, "in.csv", "", "./in.csv"},
                      SameCase{"Type5SpeciesNameFile",
                               {"5", "spname_out.csv", "out.csv", "1"},
                               "spname_out.csv",
                               "",
                               "spname_out.csv"}),
    [](const auto& info) { return std::string(info.param.name); });

// Root may read a file whatever its mode, so the run gives up root first. When the suite is not
// run by root, asNobody changes nothing and the empty mode already shuts out the owner.
TEST_F(ZorbelFault, UnreadableInputIsNotFoundAndNothingIsCreated) {
  WriteBytes(dir.path() / "in.csv", Tabular(3, 2));
  fs::permissions(dir.path() / "in.csv", fs::perms::none);
  for (const char* type : {"1", "2", "5"}) {
    SCOPED_TRACE(type);
    Outcome r = zorbel({type, "in.csv", "out.csv", "1"}, /*asNobody=*/true);
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(EndsWith(r.out, "input matrix file in.csv not found" + kAbort)) << r.out;
    EXPECT_EQ(Names(dir.path()), std::set<std::string>{"in.csv"});
  }
}

// A folder opens but cannot be read: the read error, whatever the conversion had made by then.
TEST_F(ZorbelFault, FolderAsInputIsAReadError) {
  fs::create_directories(dir.path() / "folder");
  for (const char* type : {"1", "2", "3", "4", "5"}) {
    SCOPED_TRACE(type);
    Outcome r = zorbel({type, "folder", "out.csv", "1"});
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(EndsWith(r.out, "cannot read input matrix file folder" + kAbort)) << r.out;
    EXPECT_EQ(r.out.find("conversion finished"), std::string::npos);
    // What remains is printed for information and not asserted.
    std::string left;
    for (auto& n : Names(dir.path()))
      if (n != "folder") left += " " + n + " (" + std::to_string(fs::file_size(dir.path() / n)) + " bytes)";
    std::printf("type %s on a folder left:%s\n", type, left.empty() ? " nothing" : left.c_str());
    // Clears the leftovers so that the next type starts with the input folder alone. Names returns
    // a copy, so removing files during the loop does not disturb it.
    for (auto& n : Names(dir.path()))
      if (n != "folder") fs::remove(dir.path() / n);
  }
}

}  // namespace

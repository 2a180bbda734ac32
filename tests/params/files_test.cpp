/*
 * Checks the reading and saving of parameter files against real files on disk: error codes and
 * their texts, line splitting, keyword and notes lookup, number and text scanning, and saves that
 * replace a file whole. Tests on the TempDir fixture make their input with Make, run the code and
 * look at the result with Slurp and Entries. SplitLines works out in memory which lines LineReader
 * must give, while Lines and ViewLines read the same bytes through different forms of readLine.
 * LockingChild plays another process in the middle of a save. The umask and the alarm belong to
 * the whole process, so the tests that set them also reset them.
 */
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <cerrno>
#include <fcntl.h>
#include <fstream>
#include <functional>
#include <optional>
#include <gtest/gtest.h>
#include <sstream>
#include <climits>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "params/atomic_file.h"
#include "params/os_env.h"
#include "params/find_var.h"
#include "params/io_error.h"
#include "params/line_reader.h"
#include "params/text_fields.h"
#include "params/traditional_scan.h"
#include "message_of.h"

namespace params {
namespace {

// A private folder per test, removed afterwards.
class TempDir : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the folder's real name over the six X's, so this must be a writable array and
    // not a pointer to a literal.
    char pattern[] = "/tmp/params-test-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    dir_ = pattern;
  }
  // rm can empty a folder only if it may write to it, so a test that takes write permission from a
  // subfolder has to give it back before it ends.
  void TearDown() override {
    ASSERT_EQ(std::system(("rm -rf '" + dir_ + "'").c_str()), 0);
  }
  std::string Path(const std::string& name) const { return dir_ + "/" + name; }
  // Replaces a file that is already there. The unnamed stream closes at the end of its statement,
  // so the bytes are on file before the path is returned; binary mode keeps CR, LF and Ctrl-Z as
  // given.
  std::string Make(const std::string& name, const std::string& bytes) const {
    std::ofstream(Path(name), std::ios::binary) << bytes;
    return Path(name);
  }
  // Gives an empty string both for an empty file and for one that cannot be opened.
  static std::string Slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
  }
  // Hidden names are listed too (ls -A), which is how a leftover temporary file shows up. The
  // order is that of ls and depends on the locale.
  std::vector<std::string> Entries() const {
    std::vector<std::string> names;
    FILE* ls = ::popen(("ls -A '" + dir_ + "'").c_str(), "r");
    // Room for a name of 255 bytes with its line feed, so one fgets takes a whole name; the length
    // less one then drops the line feed.
    char line[512];
    while (std::fgets(line, sizeof line, ls)) names.emplace_back(line, std::strlen(line) - 1);
    ::pclose(ls);
    return names;
  }
  std::string dir_;
};


// Opening errors leave here as exceptions from the LineReader constructor. The line ends are lost,
// so "a\r\nb" and "a\nb" give the same result.
std::vector<std::string> Lines(const std::string& path) {
  LineReader reader(path);
  std::vector<std::string> lines;
  std::string line;
  while (reader.readLine(line)) lines.push_back(line);
  return lines;
}

using Strings = std::vector<std::string>;

// Numbers without a text of their own, such as 32 and 0, fall back to "I/O error" and the number.
TEST(IoErrorMessage, Numbers) {
  const struct {
    int code;
    const char* text;
  } cases[] = {{2, "File not found"},  {3, "Invalid filename"},        {4, "Too many open files"},
               {5, "File access denied"}, {100, "Read beyond end of file"}, {101, "Disk full"},
               {106, "Invalid numeric input"}, {32, "I/O error 32"},    {0, "I/O error 0"}};
  for (const auto& c : cases) {
    EXPECT_EQ(IoErrorMessage(c.code), c.text);
    EXPECT_STREQ(IoError(c.code).what(), c.text);
  }
}

// ENOENT alone is ambiguous, so the path decides: 2 when the folder exists and only the file is
// missing, 3 when the folder itself is missing. A bare name counts as lying in the current folder.
// EBUSY and EIO have no mapping and come back as they are.
TEST(IoErrorCodeFromErrno, MapsTheOperatingSystemErrors) {
  const struct {
    int err;
    std::string path;
    int code;
  } cases[] = {
      {ENOENT, "/tmp/surely-missing-file.dat", 2},
      {ENOENT, "/surely/missing/folder/input.dat", 3},
      {ENOENT, "input-missing.dat", 2},  // the current folder exists
      {EACCES, "x", 5}, {EPERM, "x", 5},   {EISDIR, "x", 5},  {EROFS, "x", 5},
      {EMFILE, "x", 4}, {ENFILE, "x", 4},  {ENOSPC, "x", 101}, {EDQUOT, "x", 101},
      {ENAMETOOLONG, "x", 3}, {ENOTDIR, "x", 3}, {EBUSY, "x", EBUSY}, {EIO, "x", EIO},
  };
  for (const auto& c : cases) EXPECT_EQ(IoErrorCodeFromErrno(c.err, c.path), c.code) << c.err;
  // An unmapped errno keeps its own number in the text, even where the number
  // is one of the codes above (EIO is 5 here).
  for (int err : {EIO, EINTR, ESRCH, EBUSY, ENETDOWN, ENETUNREACH, EISCONN})
    EXPECT_EQ(IoErrorMessageFromErrno(err, "x"), "I/O error " + std::to_string(err)) << err;
  EXPECT_EQ(IoErrorMessageFromErrno(ENOSPC, "x"), "Disk full");
  // The exception's text has to come from the errno and not from its code: IoErrorMessage(5) is
  // "File access denied", while EIO, also 5 on Linux, must read "I/O error 5".
  try {
    ThrowIoError(EIO, "x");
  } catch (const IoError& e) {
    EXPECT_STREQ(e.what(), ("I/O error " + std::to_string(EIO)).c_str());
    EXPECT_EQ(e.code(), EIO);
  }
}

TEST_F(TempDir, LineEnds) {
  // CR LF counts as one end, but LF followed by CR LF as two, so "a\n\r\nb" holds an empty line in
  // the middle. An end at the close of the file opens no further line, and Ctrl-Z hides the rest
  // of the file. Literals are split after \x1a because a following hex digit such as b would be
  // read as part of the escape; the text with a NUL needs its length given, 8 bytes with the line
  // end and 6 without.
  const struct {
    std::string bytes;
    Strings lines;
  } cases[] = {
      {"a\r\nb\r\n", {"a", "b"}},
      {"a\nb\n", {"a", "b"}},
      {"a\rb\r", {"a", "b"}},
      {"a\r\n\r\nb", {"a", "", "b"}},
      {"a\n\r\nb", {"a", "", "b"}},
      {"a\r\rb", {"a", "", "b"}},
      {"a\n\nb", {"a", "", "b"}},
      {"last", {"last"}},
      {"", {}},
      {"\r\n", {""}},
      {"a\x1a" "b\r\n", {"a"}},
      {"\x1a" "a", {}},
      {"a\r\n\x1a\r\nb", {"a"}},
      {std::string("n\0ul\tl\r\n", 8), {std::string("n\0ul\tl", 6)}},
      {"\xC3\xA9t\xC3\xA9\r\n", {"\xC3\xA9t\xC3\xA9"}},
  };
  for (const auto& c : cases) EXPECT_EQ(Lines(Make("f.dat", c.bytes)), c.lines) << c.bytes;
}

TEST_F(TempDir, LongLinesAndBigFilesAreFast) {
  std::string big(10 << 20, 'x');
  // One byte that differs lets the comparison below notice bytes that arrive in the wrong order,
  // which a run of equal ones would hide.
  big[12345] = 'y';
  const std::string longLine = Make("long.dat", "A" + big + "\r\nB\n");
  std::string many;
  for (int i = 0; i < (1 << 20); ++i) many += "NUMITNS 1000000 and some text to fill a line...\r\n";
  // The 1,048,576 lines of 49 bytes make 51,380,224 bytes; 53,477,376 z's fill the file up to 100
  // MiB. They have no line end and so form one huge last line. The test of the size keeps the
  // unsigned subtraction from wrapping.
  many += std::string(100 << 20 > many.size() ? (100 << 20) - many.size() : 0, 'z');
  const std::string bigFile = Make("big.dat", many);
  // The clock starts after both files are made, so only reading is timed.
  const auto start = std::chrono::steady_clock::now();
  const Strings lines = Lines(longLine);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], "A" + big);
  EXPECT_EQ(lines[1], "B");
  std::size_t count = 0, bytes = 0;
  LineReader reader(bigFile);
  std::string line;
  while (reader.readLine(line)) ++count, bytes += line.size();
  // The short lines, and one more for the run of z's.
  EXPECT_EQ(count, (1u << 20) + 1);
  // No line begins like this keyword, so the search has to go through the whole file before it
  // gives up.
  EXPECT_FALSE(FindKeywordValue(bigFile, "VERBOSITY"));
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  // Generous enough for a sanitizer build on a busy machine.
  EXPECT_LT(seconds, 20.0);
  std::printf("10 MB line + 2 x 100 MB scanned in %.2f s\n", seconds);
}

TEST_F(TempDir, OpeningFailuresCarryTheirMessages) {
  ASSERT_EQ(::mkdir(Path("folder").c_str(), 0755), 0);
  // Both ways of opening a file must report alike. A name of 300 bytes is longer than a folder
  // entry may be, and "plain/below.dat" uses a file as a folder; these count as invalid names, not
  // as missing files, and so does the empty path.
  const struct {
    std::string path;
    const char* message;
  } cases[] = {
      {Path("missing.dat"), "File not found"},
      {Path("no-such-folder/input.dat"), "Invalid filename"},
      {Path("folder"), "File access denied"},
      {"", "Invalid filename"},
      {Path(std::string(300, 'n')), "Invalid filename"},
      {Make("plain", "x") + "/below.dat", "Invalid filename"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(MessageOf([&] { LineReader r(c.path); }), c.message) << c.path;
    EXPECT_EQ(MessageOf([&] { FindKeywordValue(c.path, "BLM"); }), c.message) << c.path;
  }
}

TEST_F(TempDir, UnreadableFileIsAccessDenied) {
  const std::string path = Make("secret.dat", "BLM 1\r\n");
  ASSERT_EQ(::chmod(path.c_str(), 0), 0);
  if (::geteuid() == 0) GTEST_SKIP() << "running as root, which may read any file";
  EXPECT_EQ(MessageOf([&] { LineReader r(path); }), "File access denied");
}

// A line matches when it and the keyword agree over the shorter of the two. "NUMREPS10" therefore
// gives "10" without a blank between, and the line "NUM" answers for NUMITNS with an empty value
// although "NUMITNS 5" follows. Blanks around a value are kept.
TEST_F(TempDir, FindKeywordValueTakesTheFirstMatchingLine) {
  const std::string path = Make("input.dat",
                                "Input file for Annealing program.\r\n"
                                "NUMREPS10\r\n"
                                "NUMREPS 20\r\n"
                                "SPECNAME \t two words \r\n"
                                "NUM\n"
                                "NUMITNS 5\n");
  EXPECT_EQ(FindKeywordValue(path, "NUMREPS"), "10");
  EXPECT_EQ(FindKeywordValue(path, "SPECNAME"), " \t two words ");
  EXPECT_EQ(FindKeywordValue(path, "NUMITNS"), "");  // the "NUM" line matches first
  EXPECT_EQ(FindKeywordValue(path, "BLM"), std::nullopt);
  EXPECT_EQ(FindKeywordValue(path, "Input"), " file for Annealing program.");
}

// A line, its end and what follows, as the file holds them: the lines LineReader must give.
struct LineAndEnd {
  std::string text;
  LineEnd end;
  friend bool operator==(const LineAndEnd&, const LineAndEnd&) = default;
};
// A plain model of the reader that has the whole file in memory and so knows no edges. For
// "a\r\nb" it finds the CR at 1, sees the LF at 2, records CrLf and goes on at 3; "b" then ends
// with the file and gets None.
std::vector<LineAndEnd> SplitLines(const std::string& bytes) {
  std::vector<LineAndEnd> lines;
  std::size_t i = 0;
  while (i < bytes.size() && bytes[i] != '\x1a') {
    // The search gives npos when no end is left; min turns that into the file's size, which makes
    // the rest the last line.
    const std::size_t stop = std::min(bytes.find_first_of(std::string("\r\n\x1a", 3), i), bytes.size());
    LineAndEnd line{bytes.substr(i, stop - i), LineEnd::None};
    i = stop + 1;
    if (stop == bytes.size() || bytes[stop] == '\x1a') {
      // Text before a Ctrl-Z is still a line, but nothing after it is. A Ctrl-Z at the start of a
      // line is caught by the loop's condition instead and adds no empty line.
      i = bytes.size();
    } else if (bytes[stop] == '\n') {
      line.end = LineEnd::Lf;
    } else if (i < bytes.size() && bytes[i] == '\n') {
      line.end = LineEnd::CrLf;
      ++i;
    } else {
      line.end = LineEnd::Cr;
    }
    lines.push_back(line);
  }
  return lines;
}

// Each text is copied at once, because a view owns nothing and the next readLine may reuse the
// bytes it points to.
std::vector<LineAndEnd> ViewLines(const std::string& path) {
  LineReader reader(path);
  std::vector<LineAndEnd> lines;
  std::string_view line;
  LineEnd end;
  while (reader.readLine(line, end)) lines.push_back({std::string(line), end});
  return lines;
}

// A large file is read in pieces of 256 KiB; a line or its end can stand across two of them.
TEST_F(TempDir, LinesAcrossTheEdgeOfARead) {
  constexpr std::size_t kPiece = 1 << 18;
  const auto fill = [](std::size_t n) { return std::string(n, 'x'); };
  // With kPiece - 1 letters in front, the CR is byte 262143, the last of the first read, and an LF
  // after it is the first byte of the second. With kPiece - 5 letters and a CR LF, "BLM" closes
  // the first read and its value opens the next.
  const struct {
    const char* name;
    std::string bytes;
  } cases[] = {
      {"CR last of a piece, LF first of the next", fill(kPiece - 1) + "\r\nBLM 1\r\n"},
      {"CR last of a piece, no LF", fill(kPiece - 1) + "\rBLM 2\r\n"},
      {"line across the edge", fill(kPiece - 5) + "\r\nBLM 12345678\r\nVERBOSITY 1\r\nnote\nend\r"},
      {"Ctrl-Z first of a piece", fill(kPiece) + "\x1a" "BLM 4\r\n"},
      {"Ctrl-Z after a CR at the edge", fill(kPiece - 1) + "\r\x1a" "BLM 4\r\n"},
      {"a piece exactly", fill(kPiece - 2) + "\r\n"},
      {"a piece exactly, no line end", fill(kPiece)},
      {"a line of three pieces", "VERBOSITY" + fill(3 * kPiece + 7) + "\r\nBLM 1"},
      {"short lines across many pieces",
       [&] {
         std::string s;
         // Texts of 0 to 699 letters end in CR LF, CR and LF by turns. At i = 1400 an empty text
         // with LF follows a CR, and the two join into a single CrLf; the expected lines are thus
         // worked out from the bytes, not from the parts.
         for (int i = 0; s.size() < 2 * kPiece + 100; ++i) s += fill(i % 700) + (i % 3 == 0 ? "\r\n" : i % 3 == 1 ? "\r" : "\n");
         return s;
       }()},
  };
  for (const auto& c : cases) {
    const std::string path = Make("edge.dat", c.bytes);
    const auto expected = SplitLines(c.bytes);
    EXPECT_EQ(ViewLines(path), expected) << c.name;
    Strings texts;
    for (const auto& l : expected) texts.push_back(l.text);
    EXPECT_EQ(Lines(path), texts) << c.name;
  }
  // The value of a keyword whose line crosses the edge.
  EXPECT_EQ(FindKeywordValue(Make("kw.dat", fill(kPiece - 3) + "\nBLM 12345678\r\n"), "BLM"), " 12345678");
}

// The keyword search passes over lines that cannot match without reading them as lines: it must
// still find the first line that begins like the keyword, wherever the reads cut the file.
TEST_F(TempDir, KeywordSearchAcrossTheEdgeOfARead) {
  constexpr std::size_t kPiece = 1 << 18;
  const auto fill = [](std::size_t n) { return std::string(n, 'x'); };
  const struct {
    std::string bytes;
    // An empty value means that a line matched with nothing after it; nullopt means that no line
    // matched before the end or a Ctrl-Z.
    std::optional<std::string> value;  // of BLM
  } cases[] = {
      {"BLM 9", " 9"},
      {"xBLM 5\r\nB\r\nBLM 1", ""},  // "B" is a leading part of the keyword
      {"xBLM 5\r\nBLM 1", " 1"},
      {"x\rBLM 6", " 6"},
      {"x\nBLM 7", " 7"},
      {"x\x1a" "BLM 1\r\n", std::nullopt},
      {"x\x1a\r\nBLM 1\r\n", std::nullopt},
      {"xBLM\r\x1a" "BLM 1\r\n", std::nullopt},
      {fill(kPiece - 1) + "\r\nBLM 1\r\n", " 1"},
      {fill(kPiece - 1) + "\rBLM 8", " 8"},
      {fill(kPiece - 2) + "xxBLM 2\r\nBLM 3", " 3"},  // the first BLM stands inside a line
      {fill(kPiece - 3) + "\r\nBLM 4", " 4"},          // the line goes on in the next read
      {fill(kPiece) + "\x1a" "BLM 4\r\n", std::nullopt},
      {fill(2 * kPiece + 5) + "\nBx\nBLM 10", " 10"},
  };
  for (const auto& c : cases) EXPECT_EQ(FindKeywordValue(Make("k.dat", c.bytes), "BLM"), c.value) << c.bytes.substr(0, 20);
}

// Readers reuse their buffers: one that ends hands its buffer on, two at once have their own.
TEST_F(TempDir, ReadersDoNotShareWhatTheyRead) {
  // The first line is longer than one read of 262,144 bytes, so the reader has to carry it over
  // into a second.
  const std::string big = Make("big.dat", std::string(300000, 'y') + "\r\nBLM 9\r\n");
  const std::string small = Make("small.dat", "BLM 1\r\nnotes");
  EXPECT_EQ(FindKeywordValue(big, "BLM"), " 9");
  EXPECT_EQ(Lines(small), (Strings{"BLM 1", "notes"}));
  // The outer reader stays open, with a view into its buffer, while Lines runs a second reader
  // over the big file. Were the buffer shared, `first` would change and "notes" would be lost.
  LineReader outer(small);
  std::string_view first;
  ASSERT_TRUE(outer.readLine(first));
  EXPECT_EQ(Lines(big).back(), "BLM 9");
  EXPECT_EQ(first, "BLM 1");
  std::string rest;
  ASSERT_TRUE(outer.readLine(rest));
  EXPECT_EQ(rest, "notes");
}

// Notes are the lines after the keyword's line, with their own ends between them but without the
// end of the last: "a\r\n\r\n" is "a" and an empty line, and gives "a\r\n". One parameter line
// after the keyword means there are no notes at all.
TEST_F(TempDir, NotesKeepTheirLineEnds) {
  const auto isKeyword = [](std::string_view line) { return compstr(line, "BLM"); };
  const struct {
    std::string bytes;
    std::string notes;
  } cases[] = {
      {"VERBOSITY 1\r\na\r\nb\rc\nd\r\n", "a\r\nb\rc\nd"},
      {"VERBOSITY 1\r\na\r\n\r\n", "a\r\n"},
      {"VERBOSITY 1\r\nlast", "last"},
      {"VERBOSITY 1\r\na\r\nBLM 1\r\n", ""},  // a parameter line among the notes
      {"no keyword\r\na\r\n", ""},
      {"VERBOSITY 1\r\na\x1a" "b\r\n", "a"},
  };
  for (const auto& c : cases) EXPECT_EQ(FindNotes(Make("n.dat", c.bytes), "VERBOSITY", isKeyword), c.notes) << c.bytes;
}

TEST_F(TempDir, TraditionalScanning) {
  const std::string path = Make("trad.dat",
                                "3.1\r\n"
                                "\r\n  0.5   a comment\r\n"  // blank line and text after a number
                                "$1F\n"                       // LF alone ends a line
                                "my scenario name that is far too long\r\n"
                                "\r\n"                        // an empty text
                                "-1.5e+2\r"
                                "1.5\r\n"
                                "0.5;\r\n"
                                "12\x1a" "99\r\n");
  // Reading a value leaves the rest of its line unread, so each read is followed by SkipLine, also
  // after a failure. Numbers pass over blank lines and leading blanks, whereas a text stops at the
  // line end, so a blank line is an empty text.
  CharReader in(path);
  EXPECT_EQ(ReadTraditionalReal(in), 3.1L);
  SkipLine(in);
  EXPECT_EQ(ReadTraditionalReal(in), 0.5L);
  SkipLine(in);
  // A leading $ marks a hexadecimal number: $1F is 31.
  EXPECT_EQ(ReadTraditionalInt(in), 31);
  SkipLine(in);
  EXPECT_EQ(ReadTraditionalText(in, 30), "my scenario name that is far t");
  SkipLine(in);
  EXPECT_EQ(ReadTraditionalText(in, 200), "");
  SkipLine(in);
  EXPECT_EQ(ReadTraditionalReal(in), -150.0L);
  SkipLine(in);
  EXPECT_EQ(MessageOf([&] { ReadTraditionalInt(in); }), "Invalid numeric input");
  SkipLine(in);
  // The token runs on to the next blank or line end, so the semicolon belongs to it and spoils the
  // number.
  EXPECT_EQ(MessageOf([&] { ReadTraditionalReal(in); }), "Invalid numeric input");
  SkipLine(in);
  EXPECT_EQ(ReadTraditionalInt(in), 12);  // Ctrl-Z ends the file
  SkipLine(in);
  EXPECT_EQ(ReadTraditionalInt(in), 0);  // the end reads as 0 and empty texts
  EXPECT_EQ(ReadTraditionalReal(in), 0.0L);
  EXPECT_EQ(ReadTraditionalText(in, 30), "");
  SkipLine(in);
}

TEST_F(TempDir, TraditionalTokensAreCutAtTheirLimit) {
  CharReader in(Make("t.dat", std::string(40, '1') + "\r\n" + std::string(70, '2') + "\r\n" +
                                  std::string(28, 'a') + "\xC3\xA9" "b\r\n"));
  EXPECT_EQ(ReadNumberToken(in, kIntTokenMax), std::string(32, '1'));
  SkipLine(in);
  EXPECT_EQ(ReadNumberToken(in, kRealTokenMax), std::string(64, '2'));
  SkipLine(in);
  // The two bytes of the accented letter would be bytes 29 and 30. A limit of 29 would cut it in
  // half, so the whole letter is left out and 28 bytes remain.
  EXPECT_EQ(ReadTraditionalText(in, 29), std::string(28, 'a'));
}

TEST_F(TempDir, AtomicWriteReplacesTheFileWholeAndKeepsItsMode) {
  const std::string path = Make("input.dat", "old");
  ASSERT_EQ(::chmod(path.c_str(), 0640), 0);
  WriteWholeFile(path, "new\r\ncontent\r\n");
  EXPECT_EQ(Slurp(path), "new\r\ncontent\r\n");
  struct stat st;
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  // The new content arrives in another file that takes the target's place, so the mode has to be
  // carried over to it. The mask drops the file type bits from st_mode.
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  EXPECT_EQ(Entries(), Strings{"input.dat"});
}

TEST_F(TempDir, AtomicWriteTakesTheLongestNameAFolderHolds) {
  // With a target name of full length, the temporary's name cannot be that name with something
  // added, as the system would refuse it.
  const std::string name(NAME_MAX, 'n');
  Make(name, "old");
  WriteWholeFile(Path(name), "new");
  EXPECT_EQ(Slurp(Path(name)), "new");
  EXPECT_EQ(Entries(), Strings{name});
}

TEST_F(TempDir, AtomicWriteOfANewFileUsesTheUmask) {
  // A new file's 0666 less the umask 027 leaves 0640.
  const mode_t old = ::umask(027);
  WriteWholeFile(Path("fresh.dat"), std::string(3 << 20, 'q'));  // several flushes
  ::umask(old);
  struct stat st;
  ASSERT_EQ(::stat(Path("fresh.dat").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  EXPECT_EQ(st.st_size, 3 << 20);
}

TEST_F(TempDir, AtomicWriteGoesThroughSymbolicLinks) {
  ASSERT_EQ(::mkdir(Path("real").c_str(), 0755), 0);
  Make("real/target.dat", "old");
  // A relative link is resolved from the folder that holds it, so link1 leads to real/target.dat
  // inside the test's folder.
  ASSERT_EQ(::symlink("real/target.dat", Path("link1").c_str()), 0);
  ASSERT_EQ(::symlink(Path("link1").c_str(), Path("link2").c_str()), 0);
  ASSERT_EQ(::symlink("real/new.dat", Path("dangling").c_str()), 0);
  WriteWholeFile(Path("link2"), "through two links");
  WriteWholeFile(Path("dangling"), "made at the target");
  struct stat st;
  // lstat looks at the link itself, where stat would follow it; a save that replaced the link by a
  // file would show here.
  ASSERT_EQ(::lstat(Path("link2").c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
  ASSERT_EQ(::lstat(Path("link1").c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
  EXPECT_EQ(Slurp(Path("real/target.dat")), "through two links");
  EXPECT_EQ(Slurp(Path("real/new.dat")), "made at the target");
}

TEST_F(TempDir, AtomicWriteFailuresLeaveTheOldFileAndNoTemporary) {
  ASSERT_EQ(::mkdir(Path("folder").c_str(), 0755), 0);
  const std::string protectedFile = Make("protected.dat", "keep me");
  // Replacing a file by renaming asks for write permission on its folder only, which is given
  // here. The refusal thus depends on the target's own mode being looked at.
  ASSERT_EQ(::chmod(protectedFile.c_str(), 0444), 0);
  const struct {
    std::string path;
    const char* message;
  } cases[] = {
      {protectedFile, "File access denied"},
      {Path("folder"), "File access denied"},
      {Path("no-such-folder/input.dat"), "Invalid filename"},
      {Path(std::string(300, 'n')), "Invalid filename"},
      {"", "Invalid filename"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(MessageOf([&] { WriteWholeFile(c.path, "new"); }), c.message) << c.path;
  EXPECT_EQ(Slurp(protectedFile), "keep me");
  EXPECT_EQ(Entries(), (Strings{"folder", "protected.dat"}));
}

// An Env that hands a save on to where the real file lives, as the page's does, sees the whole
// new content before the target changes; its failure keeps the old target and leaves no
// temporary file.
TEST_F(TempDir, HandingOnSeesTheWholeFileFirstAndItsFailureKeepsTheOld) {
  struct HandingOn : OsEnv {
    std::function<void(const std::string&, const std::string&)> handOn;
    void replace(const std::string& from, const std::string& to) override {
      // Runs before the real replacement, so an exception from handOn means that the target is
      // never touched.
      handOn(from, to);
      OsEnv::replace(from, to);
    }
  } env;
  UsingEnv using_(env);
  const std::string path = Make("input.dat", "old");
  std::string seen, target;
  env.handOn = [&](const std::string& written, const std::string& to) {
    seen = Slurp(written);
    target = to;
    EXPECT_EQ(Slurp(path), "old");
  };
  WriteWholeFile(path, "new\r\n");
  EXPECT_EQ(seen, "new\r\n");
  EXPECT_EQ(target, path);
  EXPECT_EQ(Slurp(path), "new\r\n");
  env.handOn = [](const std::string&, const std::string&) { throw IoError(101); };
  EXPECT_EQ(MessageOf([&] { WriteWholeFile(path, "newer"); }), "Disk full");
  EXPECT_EQ(Slurp(path), "new\r\n");
  EXPECT_EQ(Entries(), Strings{"input.dat"});
}

TEST_F(TempDir, AtomicWriteIntoAnUnwritableFolder) {
  ASSERT_EQ(::mkdir(Path("ro").c_str(), 0755), 0);
  const std::string path = Make("ro/input.dat", "old");
  ASSERT_EQ(::chmod(Path("ro").c_str(), 0555), 0);
  // GTEST_SKIP returns at once, so the folder's mode is put back first on this path as well.
  if (::geteuid() == 0) {
    ::chmod(Path("ro").c_str(), 0755);
    GTEST_SKIP() << "running as root, which may create files in any folder";
  }
  EXPECT_EQ(MessageOf([&] { WriteWholeFile(path, "new"); }), "File access denied");
  EXPECT_EQ(Slurp(path), "old");
  ::chmod(Path("ro").c_str(), 0755);
}

TEST_F(TempDir, AbandonedWriterLeavesNothingBehind) {
  const std::string path = Make("input.dat", "old");
  {
    // The writer goes out of scope without being told to finish, and its destructor must then
    // remove the temporary file.
    AtomicFileWriter writer(path);
    writer.write("half a fil");
    EXPECT_EQ(Entries().size(), 2u);  // the temporary file beside the target
  }
  EXPECT_EQ(Slurp(path), "old");
  EXPECT_EQ(Entries(), Strings{"input.dat"});
}

TEST_F(TempDir, OnlyRegularFilesAreReadOrWritten) {
  const std::string fifo = Path("fifo");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
  ASSERT_EQ(::symlink("/dev/zero", Path("zero").c_str()), 0);
  ::alarm(20);  // a reader or writer that waits on the FIFO ends the test instead of hanging it
  // Opening a FIFO can wait for the other side, and /dev/zero never ends, so these must be refused
  // by their kind. The link shows that the kind is that of the target, not of the link.
  for (const std::string& path : {fifo, Path("zero"), std::string("/dev/null"), std::string("/dev/full")}) {
    EXPECT_EQ(MessageOf([&] { LineReader r(path); }), "File access denied") << path;
    EXPECT_EQ(MessageOf([&] { WriteWholeFile(path, "BLM 1\r\n"); }), "File access denied") << path;
  }
  ::alarm(0);
  struct stat st;
  ASSERT_EQ(::lstat(fifo.c_str(), &st), 0);
  EXPECT_TRUE(S_ISFIFO(st.st_mode));
  ASSERT_EQ(::stat("/dev/null", &st), 0);
  EXPECT_TRUE(S_ISCHR(st.st_mode));  // never replaced
  EXPECT_EQ(Entries(), (Strings{"fifo", "zero"}));
}

// A child process that makes a temporary file as a save does, held locked until the test
// ends: the save of another process, container or host that is still writing.
class LockingChild {
 public:
  // When the constructor returns, the child has either made the file or reported that it could
  // not. Each side closes the pipe ends it does not use: a child that kept done[1] would never see
  // the end of that pipe, and a parent that kept ready[1] would wait forever for a child that died
  // early.
  explicit LockingChild(const std::string& path) {
    int ready[2], done[2];
    if (::pipe(ready) != 0 || ::pipe(done) != 0) std::abort();
    pid_ = ::fork();
    if (pid_ == 0) {
      ::close(ready[0]);
      ::close(done[1]);
      // The handle stays in scope until _exit, and the lock with it. _exit also keeps the child
      // from running the exit handlers and flushing the output buffers copied from the test
      // process.
      auto file = SystemEnv().createNewFile(path, true);
      char c = file ? 'y' : 'n';
      if (::write(ready[1], &c, 1) != 1) ::_exit(1);
      ::read(done[0], &c, 1);  // until the parent closes its end
      ::_exit(0);
    }
    ::close(ready[1]);
    ::close(done[0]);
    done_ = done[1];
    char c = 'n';
    held_ = ::read(ready[0], &c, 1) == 1 && c == 'y';
    ::close(ready[0]);
  }
  // Closing the pipe comes first, since it ends the child's read and lets it exit; waiting before
  // that would hang.
  ~LockingChild() {
    ::close(done_);
    int status = 0;
    ::waitpid(pid_, &status, 0);
  }
  bool held() const { return held_; }

 private:
  pid_t pid_ = -1;
  int done_ = -1;
  bool held_ = false;
};

// Whether a temporary is stale is told by its lock, never by the process id in its name: ids
// repeat across containers and hosts. A locked one stays even when its id names no process
// here; an unlocked one goes even when its id is of a process that runs.
TEST_F(TempDir, WriterRemovesTheUnlockedTemporaryFilesOfEarlierWritersAndNothingElse) {
  // The parent process is certainly running, while the other number is above the largest process
  // id Linux gives out.
  const std::string running = std::to_string(::getppid());
  const std::string gone = "999999999";
  Make("input.dat", "old");
  // The pattern is a dot, a target name, ".tmp" and three numbers joined by dashes. Files of other
  // targets in the folder go too, and a target name may itself contain ".tmp", as in ".a.tmp.b".
  const Strings removed = {".input.dat.tmp" + running + "-0-123456", ".other.dat.tmp" + gone + "-17-5",
                           ".a.tmp.b.tmp" + gone + "-1-2"};
  const Strings kept = {
      ".input.dat.tmp" + gone + "-0",  // not the whole pattern
      ".input.dat.tmp" + gone + "-0-1x",
      ".input.dat.tmp-" + gone + "-0-1",
      "input.dat.tmp" + gone + "-0-1",  // not hidden
      ".tmp" + gone + "-0-1",           // no target name
      ".input.dat.tmp" + gone + "-0-1.bak",
      ".notes.txt",
  };
  for (const std::string& name : removed) Make(name, "left by a killed save");
  for (const std::string& name : kept) Make(name, "not ours");
  // Of our pattern, but a folder and a link: only regular files are ever removed.
  ASSERT_EQ(::mkdir(Path(".dir.dat.tmp" + gone + "-0-1").c_str(), 0755), 0);
  ASSERT_EQ(::symlink("input.dat", Path(".link.dat.tmp" + gone + "-0-1").c_str()), 0);
  const std::string writing = ".input.dat.tmp" + gone + "-3-4";
  // Lives to the end of the test, so the file is still locked during the save and when the folder
  // is listed.
  LockingChild other(Path(writing));
  ASSERT_TRUE(other.held());

  WriteWholeFile(Path("input.dat"), "new");

  Strings expected = kept;
  expected.push_back("input.dat");
  expected.push_back(".dir.dat.tmp" + gone + "-0-1");
  expected.push_back(".link.dat.tmp" + gone + "-0-1");
  expected.push_back(writing);
  Strings now = Entries();
  // Both lists are sorted bytewise, as ls may order names with dots differently.
  std::sort(now.begin(), now.end());
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(now, expected);
  EXPECT_EQ(Slurp(Path("input.dat")), "new");
}

}  // namespace
}  // namespace params

// Large inputs for both programs, each run as a child so that its time and peak memory are its
// own: every run finishes, with the documented result, in memory bounded by the line or table it
// must hold rather than by the file.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "fault_support.h"
#include "zorbel_model.hpp"

namespace {

using namespace fault_support;

constexpr std::size_t kMB = 1000 * 1000;

// Writes a file in large pieces: `piece` is called until it returns false, appending to a buffer.
void Generate(const fs::path& path, const std::function<bool(std::string&)>& piece) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  ASSERT_NE(f, nullptr);
  std::string buf;
  bool more = true;
  while (more) {
    buf.clear();
    more = piece(buf);
    ASSERT_EQ(std::fwrite(buf.data(), 1, buf.size(), f), buf.size());
  }
  ASSERT_EQ(std::fclose(f), 0);
}

// `text` repeated to `bytes` in all.
void Repeat(std::string& buf, const std::string& text, std::size_t count) {
  buf.reserve(buf.size() + text.size() * count);
  for (std::size_t i = 0; i < count; ++i) buf += text;
}

class Load : public ::testing::Test {
 protected:
  TempDir dir{"load"};
  Outcome run(const std::vector<std::string>& argv) {
    Outcome r = RunProgram(argv, dir.path().string());
    std::printf("%s: %.2f s, peak %ld MiB\n", ::testing::UnitTest::GetInstance()->current_test_info()->name(),
                r.seconds, r.peakKiB / 1024);
    ::testing::Test::RecordProperty("seconds", std::to_string(r.seconds));
    ::testing::Test::RecordProperty("peak_KiB", std::to_string(r.peakKiB));
    return r;
  }
  Outcome zorbel(const std::vector<std::string>& args) {
    std::vector<std::string> argv{ZORBEL_PROGRAM};
    argv.insert(argv.end(), args.begin(), args.end());
    return run(argv);
  }
  std::string out(const std::string& name) { return ReadBytes(dir.path() / name); }
  static bool Has(const std::string& s, const std::string& part) { return s.find(part) != std::string::npos; }
};

// One data line of 100 MB under a header of one species: the line is read whole, its first
// amount is the one record, and every cell past the species column is counted as ignored.
TEST_F(Load, ZorbelTabularLineOf100MB) {
  const std::size_t cells = 25 * kMB;  // ",1.5" each
  Generate(dir.path() / "in.csv", [&](std::string& b) {
    b = "pu,4\n7,5";
    Repeat(b, ",1.5", cells);
    b += "\n";
    return false;
  });
  Outcome r = zorbel({"1", "in.csv", "out.csv"});
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(out("out.csv"), "species,pu,amount\n4,7,5\n");
  EXPECT_TRUE(Has(r.out, "1 records processed\n1 planning units\n1 species\n" + std::to_string(cells) +
                             " cells beyond the last species column were ignored\n"))
      << r.out;
  // The line itself, held whole, and a little more.
  EXPECT_LT(r.peakKiB, 3 * 100 * 1024 + 64 * 1024);
}

// A relational record line of 100 MB: one record of its first three cells, not a stream of
// records cut from the line.
TEST_F(Load, ZorbelRecordLineOf100MB) {
  Generate(dir.path() / "in.csv", [&](std::string& b) {
    b = "species,pu,amount\n3,9,2.5";
    Repeat(b, ",8", 50 * kMB);
    b += "\n1,4,1\n";
    return false;
  });
  Outcome r = zorbel({"2", "in.csv", "out.csv"});
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(out("out.csv"), "species,pu,amount\n1,4,1\n3,9,2.500000\n");
  EXPECT_TRUE(Has(r.out, "conversion finished\n2 records processed\n")) << r.out;
  EXPECT_LT(r.peakKiB, 3 * 100 * 1024 + 64 * 1024);
}

struct BlankCase {
  const char* name;
  std::string type, header, blank, counts;
  friend void PrintTo(const BlankCase& c, std::ostream* os) { *os << c.name; }
};

class BlankLines : public Load, public ::testing::WithParamInterface<BlankCase> {};

// Ten million lines without a cell are no planning units and no records, and cost no memory.
TEST_P(BlankLines, TenMillionAreSkipped) {
  const BlankCase& c = GetParam();
  Generate(dir.path() / "in.csv", [&](std::string& b) {
    b = c.header;
    Repeat(b, c.blank, 10 * kMB);
    b += "12,3,4\n";
    return false;
  });
  Outcome r = zorbel({c.type, "in.csv", "out.csv", "1"});
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_TRUE(Has(r.out, "conversion finished\n" + c.counts)) << r.out;
  EXPECT_LT(r.peakKiB, 64 * 1024);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BlankLines,
    ::testing::Values(BlankCase{"TabularLF", "1", "pu,1,2\n", "\n", "2 records processed\n1 planning units\n2 species\n"},
                      BlankCase{"TabularCRLFAndDelimiters", "5", "pu,a,b\r\n", ",;\r\n",
                                "2 records processed\n1 planning units\n2 species\n"},
                      BlankCase{"RelationalLF", "2", "species,pu,amount\n", "\n", "1 records processed\n"},
                      BlankCase{"RelationalCRLF", "3", "species,pu,amount\r\n", "\r\n", "1 records processed\n"}),
    [](const auto& info) { return std::string(info.param.name); });

// 100 000 species columns and 300 planning units with a few amounts each: the output is exactly
// the positive amounts under their species, and memory is that of the species table.
TEST_F(Load, ZorbelTabularWith100000Species) {
  const int kSpecies = 100000, kUnits = 300;
  std::string expected = "species,pu,amount\n";
  std::size_t records = 0;
  Generate(dir.path() / "in.csv", [&](std::string& b) {
    b = "planning_unit";
    for (int s = 0; s < kSpecies; ++s) b += "," + std::to_string(1000000 + s);
    b += "\n";
    for (int u = 1; u <= kUnits; ++u) {
      b += std::to_string(u);
      for (int s = 0; s < kSpecies; ++s) {
        if ((s * 7 + u * 13) % 997 == 0) {
          const std::string amount = std::to_string(u) + (s % 2 ? ".5" : "");
          b += "," + amount;
          expected += std::to_string(1000000 + s) + "," + std::to_string(u) + "," +
                      (s % 2 ? std::to_string(u) + ".500000" : amount) + "\n";
          ++records;
        } else {
          b += ",0";
        }
      }
      b += "\n";
    }
    return false;
  });
  Outcome r = zorbel({"1", "in.csv", "out.csv"});
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_TRUE(out("out.csv") == expected) << "the output differs from the positive amounts";
  EXPECT_TRUE(Has(r.out, std::to_string(records) + " records processed\n300 planning units\n100000 species\n"))
      << r.out;
  EXPECT_LT(r.peakKiB, 96 * 1024);
}

class PakmorLoad : public Load {
 protected:
  Outcome load(const std::string& file) { return run({PAKMOR_DRIVER, "load", file}); }
  // The lines of the warning window's list, as the driver printed it.
  static std::vector<std::string> Missing(const std::string& out) {
    std::string list = out.substr(out.find("missing: ") + 9);
    list = list.substr(0, list.find("\nNUMREPS box"));
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < list.size()) {
      std::size_t end = list.find_first_of("\r\n", start);
      if (end == std::string::npos) end = list.size();
      if (end > start) lines.push_back(list.substr(start, end - start));
      start = end + 1;
    }
    return lines;
  }
};

// 100 MB of free text without a keyword: 37 scans of the whole file, the 29 required keywords
// listed, the values kept; one line in memory at a time.
TEST_F(PakmorLoad, FreeformFileOf100MBWithEveryKeywordMissing) {
  Generate(dir.path() / "input.dat", [&](std::string& b) {
    Repeat(b, "lorem ipsum dolor sit amet, nothing here is a keyword of the file\r\n", 100 * kMB / 67);
    return false;
  });
  Outcome r = load("input.dat");
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_TRUE(Has(r.out, "warning active: 1\n")) << r.out;
  EXPECT_TRUE(Has(r.out, "shown: frmWarning\n")) << r.out;
  const std::vector<std::string> missing = Missing(r.out);
  EXPECT_EQ(missing.size(), 29u) << r.out;
  EXPECT_EQ(missing.front(), "BLM");
  EXPECT_EQ(missing.back(), "VERBOSITY");
  EXPECT_LT(r.peakKiB, 64 * 1024);
}

// Lines of 10 MB: a text value cut to its field's width, a line that holds no keyword, and the
// keywords after them still found.
TEST_F(PakmorLoad, FreeformLinesOf10MB) {
  const std::string example = ReadBytes(EXAMPLE_INPUT);
  Generate(dir.path() / "input.dat", [&](std::string& b) {
    b = "SPECNAME ";
    Repeat(b, "s", 10 * kMB);
    b += "\r\nINPUTDIR ";
    Repeat(b, "d", 10 * kMB);
    b += "\r\n";
    Repeat(b, "x", 10 * kMB);
    b += "\r\n" + example;
    return false;
  });
  Outcome r = load("input.dat");
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_TRUE(Has(r.out, "warning active: 0\n")) << r.out;
  EXPECT_TRUE(Has(r.out, "SPECNAME box: " + std::string(30, 's') + "\n")) << r.out.substr(0, 300);
  EXPECT_TRUE(Has(r.out, "INPUTDIR box: " + std::string(200, 'd') + "\n")) << r.out.substr(0, 300);
  EXPECT_TRUE(Has(r.out, "NUMREPS box: 10\n")) << r.out.substr(0, 300);
  EXPECT_LT(r.peakKiB, 96 * 1024);
}

}  // namespace

namespace {

using namespace fault_support;

// The converter cuts inputs of more than a few MiB into pieces for its processors. Each seed of
// the converter's fuzz corpus, its lines after the first repeated past 9 MiB, puts the cuts at
// every kind of place in a line; the output must still be the plain model's, byte for byte.
TEST(ZorbelPieces, LargeInputsConvertLikeThePlainModel) {
  TempDir dir("pieces");
  int checked = 0;
  for (int type = 1; type <= 5; ++type) {
    for (const auto& seed : fs::directory_iterator(fs::path(FUZZ_CORPUS) / ("zorbel_type" + std::to_string(type)))) {
      std::string bytes = ReadBytes(seed.path());
      if (type == 5) bytes.erase(0, 5);  // the fuzz target's option bytes
      const std::size_t lf = bytes.find('\n');
      if (lf == std::string::npos || lf + 1 == bytes.size()) continue;
      SCOPED_TRACE(seed.path().filename().string());
      std::string big = bytes.substr(0, lf + 1);
      const std::string body = bytes.substr(lf + 1);
      while (big.size() < (std::size_t{9} << 20)) big += body;
      WriteBytes(dir.path() / "in.csv", big);
      Outcome r = RunProgram({ZORBEL_PROGRAM, std::to_string(type), "in.csv", "out.csv", "1"}, dir.path().string());
      ASSERT_EQ(r.status, 0) << r.out;
      if (type == 1 || type == 5) {
        auto [out, names] = zorbel_model::tabular(big, type == 5, 1, false, false);
        EXPECT_TRUE(ReadBytes(dir.path() / "out.csv") == out) << "type " << type << ": output differs";
        if (type == 5) {
          EXPECT_TRUE(ReadBytes(dir.path() / "spname_out.csv") == names) << "species names differ";
        }
      } else {
        EXPECT_TRUE(ReadBytes(dir.path() / "out.csv") == zorbel_model::order(big, type))
            << "type " << type << ": output differs";
      }
      ++checked;
    }
  }
  EXPECT_GE(checked, 15);
}

}  // namespace

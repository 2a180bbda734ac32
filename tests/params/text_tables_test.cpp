/*
 * Checks the text helpers and code tables of params against literal expected results. The
 * table-driven tests walk an array of small cases through one or two expectations, so a new case
 * is a new row. The tests share no state and can run in any order. String literals with escapes
 * stand for exact bytes, because the limits and trims under test work on bytes, not on characters.
 */
#include <gtest/gtest.h>

#include "params/codes.h"
#include "params/text_fields.h"

namespace params {
namespace {

TEST(CutText, KeepsTheFirstBytesWithoutSplittingACharacter) {
  const struct {
    std::string text;
    std::size_t limit;
    std::string cut;
  } cases[] = {
      {"output", 30, "output"},
      {std::string(40, 'a'), 30, std::string(30, 'a')},
      {std::string(250, 'd'), 200, std::string(200, 'd')},
      {"", 30, ""},
      {std::string(29, 'a') + "\xC3\xA9", 30, std::string(29, 'a')},         // é across the cut
      {std::string(28, 'a') + "\xC3\xA9" "b", 30, std::string(28, 'a') + "\xC3\xA9"},
      {std::string(28, 'a') + "\xE2\x82\xAC", 30, std::string(28, 'a')},      // € across
      {std::string(27, 'a') + "\xF0\x9F\x8C\x8D", 30, std::string(27, 'a')},  // 4 bytes
      {std::string(26, 'a') + "\xF0\x9F\x8C\x8D", 30, std::string(26, 'a') + "\xF0\x9F\x8C\x8D"},
      // Bytes that are not UTF-8 are cut where they stand.
      {std::string(30, '\x80') + "\x80", 30, std::string(30, '\x80')},
      {std::string(29, 'a') + "\xE9" "b", 30, std::string(29, 'a') + "\xE9"},
  };
  // The limit counts bytes. With 29 letters and a two-byte é the text is 31 bytes long, and a cut
  // at 30 would leave half of the é, so 29 bytes remain. With 28 letters the é ends exactly at
  // byte 30 and stays.
  for (const auto& c : cases) EXPECT_EQ(CutText(c.text, c.limit), c.cut) << c.text;
}

TEST(TrimControl, RemovesCodesUpToBlankAtBothEnds) {
  EXPECT_EQ(TrimControl("  two words \t"), "two words");
  EXPECT_EQ(TrimControl(std::string("\x01\x1f spec.dat\r\n", 13)), "spec.dat");
  // The length is passed because the text holds zero bytes; built from the bare literal, the
  // string would end at the first one and be empty.
  EXPECT_EQ(TrimControl(std::string("\0a\0", 3)), "a");
  EXPECT_EQ(TrimControl(" \t "), "");
  EXPECT_EQ(TrimControl("\xC3\xA9t\xC3\xA9"), "\xC3\xA9t\xC3\xA9");
}

TEST(Compstr, ComparesTheShorterLength) {
  const struct {
    const char* line;
    const char* keyword;
    bool match;
  } cases[] = {
      {"NUMREPS 10", "NUMREPS", true},  {"NUMREPS10", "NUMREPS", true},
      {"NUM", "NUMITNS", true},         {"NUM", "NUMTEMP", true},
      {"NUM", "NUMREPS", true},         {"SAVERUNX 1", "SAVERUN", true},
      {"numreps 10", "NUMREPS", false}, {" NUMREPS 10", "NUMREPS", false},
      {"", "NUMREPS", false},           {"NUMREPS", "", false},
      {"Cost Threshold", "COSTTHRESH", false}, {"NUMX", "NUMITNS", false},
  };
  // "NUM" matches several keywords because three characters are compared. An empty side matches
  // nothing, although its common length of zero has no difference.
  for (const auto& c : cases) EXPECT_EQ(compstr(c.line, c.keyword), c.match) << c.line;
}

TEST(RunMode, TableBothWays) {
  const struct {
    int code;
    bool anneal, heuristic, itimp;
  } table[] = {{0, true, true, false},  {1, true, false, true},  {2, true, true, true},
               {3, false, true, false}, {4, false, false, true}, {5, false, true, true},
               {6, true, false, false}, {-1, false, false, false}};
  for (const auto& row : table) {
    // The rows cover the eight combinations of three boxes, with -1 for none ticked, so the
    // mapping can be checked in both directions.
    EXPECT_EQ(RunModeFromBoxes(row.anneal, row.heuristic, row.itimp), row.code);
    EXPECT_EQ(BoxesFromRunMode(row.code), (RunModeBoxes{row.anneal, row.heuristic, row.itimp}));
  }
  // Codes outside the table give the same empty boxes as -1. The last one is the smallest int,
  // written as a subtraction because 2147483648 does not fit an int.
  for (int code : {7, -2, 100, -2147483647 - 1}) EXPECT_EQ(BoxesFromRunMode(code), RunModeBoxes{});
}

TEST(Codes, ItemsSaveCodesAndDefaults) {
  EXPECT_EQ(kHeuristicItems.size(), 8u);
  EXPECT_EQ(kHeuristicItems[1], "Greedy ");
  EXPECT_EQ(kHeuristicItems[6], "Product Irreplaceability");
  EXPECT_EQ(kIterativeImprovementItems[2], "'Swap' Iterative Improvement");
  EXPECT_EQ(kClumpingRuleItems[2], "Graduated penalty");
  EXPECT_EQ(kVerbosityItems[3], "Detailed Progress");
  EXPECT_EQ(SaveCode(false, true), 0);
  EXPECT_EQ(SaveCode(true, false), 1);
  EXPECT_EQ(SaveCode(true, true), 2);
  EXPECT_FALSE(SaveBoxChecked(0));
  EXPECT_TRUE(SaveBoxChecked(7));
  EXPECT_EQ(OrDefault("", kDefaultSpecName), "spec.dat");
  EXPECT_EQ(OrDefault("x.dat", kDefaultSpecName), "x.dat");
  EXPECT_EQ(kDefaultPuName, "PU.dat");
  EXPECT_EQ(kDefaultPuvsprName, "puvspr2.dat");
  EXPECT_EQ(kDefaultBoundaryName, "boundary.dat");
  EXPECT_EQ(kDefaultBlockDefName, "gspec.dat");
  EXPECT_EQ(OrDefault("", kEmptyDirectory), "0");
}

}  // namespace
}  // namespace params

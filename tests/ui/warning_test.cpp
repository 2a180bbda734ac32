// The missing-variable warning window: which keywords it lists after a freeform read, and when
// it shows.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ui_fixture.h"

namespace ui_test {
namespace {

class Warning : public Program {
 protected:
  void SetUp() override { startWith(Crlf(WorkedLines())); }
  // Loads a file of these lines through the Load button.
  void load(const std::vector<std::string>& lines) {
    WriteBytes(dir.file("next.dat"), Crlf(lines));
    LoadGoingOn(platform, m, dir.file("next.dat"));
  }
  int warningShows() const {
    int n = 0;
    for (auto& w : platform.nonModalShown) n += w == "frmWarning";
    return n;
  }
  std::vector<std::string> listed() const { return warning.Memo1->lines(); }
};

TEST_F(Warning, ListsTheMissingRequiredKeywordsInTableOrder) {
  EXPECT_FALSE(warning.shown());
  EXPECT_TRUE(listed().empty());  // the start-up read reset "Memo1"
  load(Without(Without(Without(WorkedLines(), "VERBOSITY"), "NUMITNS"), "PUNAME"));
  EXPECT_TRUE(warning.shown());
  EXPECT_TRUE(warning.WarningActive);
  EXPECT_EQ(listed(), (std::vector<std::string>{"NUMITNS", "PUNAME", "VERBOSITY"}));
  EXPECT_EQ(warning.Memo1->text(), "NUMITNS\r\nPUNAME\r\nVERBOSITY\r\n");
}

TEST_F(Warning, KeywordsThatAreNotRequiredAreNotListed) {
  std::vector<std::string> lines = WorkedLines();
  for (const char* k : {"VERSION", "RANDSEED", "BESTSCORE", "THRESHPEN1", "THRESHPEN2", "BOUNDNAME", "ITIMPTYPE"})
    lines = Without(lines, k);
  load(lines);
  EXPECT_FALSE(warning.shown());
  EXPECT_FALSE(warning.WarningActive);
  EXPECT_TRUE(platform.boxes.empty());
}

TEST_F(Warning, AnEmptyFileListsAllRequiredKeywords) {
  load({});
  EXPECT_EQ(listed().size(), 29u);
  EXPECT_EQ(listed().front(), "BLM");
  EXPECT_EQ(listed().back(), "VERBOSITY");
  EXPECT_EQ(m.Edit11->text(), "10");  // the old values stay
}

TEST_F(Warning, AnOpenWindowFollowsEachRead) {
  load(Without(WorkedLines(), "BLM"));
  ASSERT_EQ(warningShows(), 1);
  load(WorkedLines());  // misses nothing: emptied, left open, not shown again
  EXPECT_TRUE(warning.shown());
  EXPECT_TRUE(listed().empty());
  EXPECT_EQ(warningShows(), 1);
  load(Without(WorkedLines(), "PROP"));
  EXPECT_EQ(listed(), std::vector<std::string>{"PROP"});
  EXPECT_EQ(warningShows(), 2);  // brought to the front
  warning.BtnClose->userClick();
  EXPECT_FALSE(warning.shown());
}

TEST_F(Warning, AReadThatFailsDoesNotShowTheWindow) {
  load(WorkedWith("NUMREPS", "NUMREPS x"));  // BLM is there; nothing listed before the error
  std::vector<std::string> lines = Without(WorkedWith("NUMREPS", "NUMREPS x"), "PROP");
  load(lines);
  EXPECT_FALSE(warning.shown());
  EXPECT_EQ(listed(), std::vector<std::string>{"PROP"});  // the lines added stay
  EXPECT_EQ(takeBoxes().size(), 2u);
}

TEST_F(Warning, ATraditionalReadLeavesTheWindowAlone) {
  load(Without(WorkedLines(), "BLM"));
  m.RadioGroup1->userSelect(0);
  std::vector<std::string> traditional{"3.1",  "1",      "0.5", "1000", "1000",   "0.99", "100", "-1", "-1",
                                       "10",   "0",      "0",   "0",    "0",      "1",    "1",   "1",  "1",
                                       "1",    "output", "in",  "out",  "1",      "1",    "1",   "2"};
  load(traditional);
  EXPECT_EQ(m.Edit17->text(), "in");
  EXPECT_TRUE(warning.shown());
  EXPECT_EQ(listed(), std::vector<std::string>{"BLM"});
}

}  // namespace
}  // namespace ui_test

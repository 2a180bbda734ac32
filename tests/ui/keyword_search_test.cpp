// The main window's freeform line test and keyword search as the window offers them: compstr is
// one of the window's methods, and FindVar takes any field as its destination, a text field too.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ui_fixture.h"

namespace ui_test {
namespace {

class KeywordSearch : public Program {};

TEST_F(KeywordSearch, CompstrComparesTheShorterLengthCaseSensitively) {
  struct Case {
    std::string line, keyword;
    bool match;
  };
  const Case cases[] = {
      {"NUMITNS 1000", "NUMITNS", true},
      {"NUMREPS10", "NUMREPS", true},
      {"NUM", "NUMITNS", true},  // a line that is a leading part of the keyword
      {"SAVERUNX 1", "SAVERUN", true},
      {"numitns 1000", "NUMITNS", false},
      {" NUMITNS 1000", "NUMITNS", false},
      {"Cost Threshold", "COSTTHRESH", false},
      {"", "NUMITNS", false},
      {"NUMITNS", "", false},
      {"", "", false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(m.compstr(c.line, c.keyword), c.match) << "'" << c.line << "' '" << c.keyword << "'";
}

TEST_F(KeywordSearch, FindVarOfATextFillsTempstrAndLeavesItsDestination) {
  WriteBytes(inputPath(), Crlf({"SCENNAME  run one ", "NUMREPS 4"}));
  warning.ResetWarning();
  m.savename = "kept";
  m.tempstr = "old";
  EXPECT_TRUE(m.FindVar(&m.savename, inputPath(), "SCENNAME", 4, true));
  EXPECT_EQ(m.tempstr, "run one");
  EXPECT_EQ(m.savename, "kept");

  // A text field given with a number's type code receives nothing either.
  EXPECT_TRUE(m.FindVar(&m.savename, inputPath(), "NUMREPS", 1, true));
  EXPECT_EQ(m.savename, "kept");
  EXPECT_EQ(m.tempstr, "run one");

  EXPECT_FALSE(m.FindVar(&m.specname, inputPath(), "SPECNAME", 4, true));
  EXPECT_EQ(m.tempstr, "run one");
  EXPECT_EQ(warning.Memo1->lines(), std::vector<std::string>{"SPECNAME"});
}

}  // namespace
}  // namespace ui_test

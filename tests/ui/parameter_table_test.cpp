// The parameter table and the orders beside it: what the readers and writers rely on.
#include <gtest/gtest.h>

#include <set>
#include <string_view>

#include "params/text_fields.h"
#include "ui/parameter_table.h"

namespace {

using parameters::kFreeformLayout;
using parameters::kParameters;
using parameters::kTraditionalOrder;
using parameters::Parameter;

TEST(ParameterTable, KeywordsCannotBeMistakenForEachOther) {
  EXPECT_EQ(kParameters.front().keyword, "VERSION");
  EXPECT_EQ(kParameters[23].keyword, "SCENNAME");
  EXPECT_EQ(kParameters[31].keyword, "RUNMODE");
  EXPECT_EQ(kParameters.back().keyword, "VERBOSITY");
  int required = 0;
  for (const Parameter& p : kParameters) {
    required += p.required;
    // The reader takes the first line compstr matches: no keyword may match another.
    for (const Parameter& other : kParameters)
      if (&other != &p) {
        EXPECT_FALSE(params::compstr(p.keyword, other.keyword)) << p.keyword;
      }
  }
  EXPECT_EQ(required, 29);
  for (std::string_view name :
       {"VERSION", "RANDSEED", "BESTSCORE", "THRESHPEN1", "THRESHPEN2", "BOUNDNAME", "BLOCKDEFNAME", "ITIMPTYPE"})
    EXPECT_FALSE(parameters::ParameterOf(name)->required) << name;
  EXPECT_EQ(parameters::ParameterOf("INPUTDIR")->width, params::kLongText);
  EXPECT_EQ(parameters::ParameterOf("OUTPUTDIR")->width, params::kLongText);
  EXPECT_EQ(parameters::ParameterOf("SPECNAME")->width, params::kShortText);
  EXPECT_EQ(parameters::TypeCodeOf(parameters::ParameterOf("BLM")->field), 3);
  EXPECT_EQ(parameters::TypeCodeOf(parameters::ParameterOf("NUMREPS")->field), 1);
  EXPECT_EQ(parameters::TypeCodeOf(parameters::ParameterOf("SPECNAME")->field), 4);
}

TEST(ParameterTable, EachOrderMeetsAParameterAtMostOnce) {
  std::set<const Parameter*> traditional;
  for (const auto& line : kTraditionalOrder) EXPECT_TRUE(traditional.insert(line.parameter).second);
  EXPECT_EQ(traditional.size(), 26u);

  // The freeform writer writes every parameter once, the version as a fixed line.
  std::set<const Parameter*> written;
  for (const auto& line : kFreeformLayout)
    if (line.parameter) {
      EXPECT_TRUE(written.insert(line.parameter).second) << line.parameter->keyword;
    }
  EXPECT_EQ(written.size(), kParameters.size() - 1);
  EXPECT_EQ(written.count(parameters::ParameterOf("VERSION")), 0u);
}

// A keyword at the start of a header line would be read as a parameter.
TEST(ParameterTable, NoFixedLineBeginsLikeAKeyword) {
  for (const auto& line : kFreeformLayout) {
    if (line.parameter || line.text.empty() || line.text == "VERSION 0.1") continue;
    for (const Parameter& p : kParameters) EXPECT_FALSE(params::compstr(line.text, p.keyword)) << line.text;
  }
}

}  // namespace

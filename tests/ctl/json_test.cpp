// The JSON of show --json and of the page: texts are bytes, and only valid UTF-8 passes as it is.
#include <gtest/gtest.h>

#include "params/json_string.h"

namespace {

TEST(JsonString, EscapesWhatJsonForbidsAndEveryByteThatIsNoValidUtf8) {
  const struct {
    std::string bytes, json;
  } cases[] = {
      {"plain text", "\"plain text\""},
      {"a \"quote\" and a \\", "\"a \\\"quote\\\" and a \\\\\""},
      {std::string("tab\tnul\0del\x7F", 12), "\"tab\\u0009nul\\u0000del\\u007f\""},
      {"\xC3\xA9\xE2\x90\x80\xF0\x9F\x90\xA8", "\"\xC3\xA9\xE2\x90\x80\xF0\x9F\x90\xA8\""},  // 2, 3 and 4 bytes
      {"\xE9t\xE9", "\"\\u00e9t\\u00e9\""},                                                // Latin-1 bytes
      {"\xC0\xAF", "\"\\u00c0\\u00af\""},                                                  // overlong
      {"\xED\xA0\x80", "\"\\u00ed\\u00a0\\u0080\""},                                       // a surrogate
      {"\xF4\x90\x80\x80", "\"\\u00f4\\u0090\\u0080\\u0080\""},                            // past U+10FFFF
      {"\xE2\x90", "\"\\u00e2\\u0090\""},                                                  // cut short
  };
  for (const auto& c : cases) EXPECT_EQ(params::JsonString(c.bytes), c.json) << c.json;
}

TEST(JsonNumber, WrittenFormsLoseOnlyTheirLeadingBlank) {
  EXPECT_EQ(params::JsonNumber(" 1.00000000000000E+0003"), "1.00000000000000E+0003");
  EXPECT_EQ(params::JsonNumber("-1.00000000000000E+0000"), "-1.00000000000000E+0000");
  EXPECT_EQ(params::JsonNumber("-12"), "-12");
}

}  // namespace

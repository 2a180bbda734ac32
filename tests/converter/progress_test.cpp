// The progress line's text: sizes, percentage, rate and the sort's time.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "progress.hpp"

namespace {

TEST(ProgressLine, Text) {
    struct Case {
        zorbel::progress::Snapshot now;
        std::string text;
    };
    const std::vector<Case> cases = {
        {{123456789, 224000000, 1234567, 0.5, -1}, "read 123.5 MB of 224.0 MB (55%), 1234567 records, 246.9 MB/s"},
        // Size unknown (a pipe): no total, no percentage.
        {{2500000, -1, 0, 2, -1}, "read 2.5 MB, 0 records, 1.2 MB/s"},
        // Read whole, the sort under way; the rate is the reading's.
        {{362400000, 362400000, 20000000, 1.2, 2.25}, "read 362.4 MB of 362.4 MB (100%), 20000000 records, 302.0 MB/s; sorting, 2.2 s"},
        // A file that grew while it was read, and an empty one, stay at 100 %.
        {{3000000, 2000000, 10, 1, -1}, "read 3.0 MB of 2.0 MB (100%), 10 records, 3.0 MB/s"},
        {{0, 0, 0, 1, -1}, "read 0.0 MB of 0.0 MB (100%), 0 records, 0.0 MB/s"},
        // No time gone yet: no rate to divide by.
        {{1000, 2000, 1, 0, -1}, "read 0.0 MB of 0.0 MB (50%), 1 records, 0.0 MB/s"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(zorbel::progress::line_text(c.now), c.text);
}

}  // namespace

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cells.hpp"

namespace {

TEST(DelimiterSets, EveryCharacter) {
    const std::string field = " ,;:^*\"/|\t'\\\n";
    for (int c = 0; c < 256; ++c) {
        char ch = static_cast<char>(c);
        bool in_field = c != 0 && field.find(ch) != std::string::npos;
        EXPECT_EQ(zorbel::is_field_delimiter(ch), in_field) << c;
        EXPECT_EQ(zorbel::is_first_cell_delimiter(ch), in_field || ch == '.') << c;
    }
    EXPECT_EQ(zorbel::kFieldDelimiters.size(), 13u);
    EXPECT_EQ(zorbel::kFirstCellDelimiters, std::string_view(" ,.;:^*\"/|\t'\\\n", 14));
}

TEST(InsertZeroes, Table) {
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {
        {"1,,,2", "1,0,0,2"},
        {"5,,,7", "5,0,0,7"},
        {"5, ,7", "5, ,7"},
        {"5,\t,7", "5,\t,7"},
        {",5", ",5"},
        {",,5", ",0,5"},
        {"5,", "5,"},
        {"12,20000,,\n", "12,20000,0,\n"},
        {"11,,1,0", "11,0,1,0"},
        {"", ""},
        {",,,,", ",0,0,0,"},
        {"a;;b", "a;;b"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(InsertZeroesIntoString(std::string_view(c.in)), c.out) << c.in;
        char dst[64];
        InsertZeroesIntoString(c.in, dst);
        EXPECT_STREQ(dst, c.out) << c.in;
    }
}

std::vector<std::string> cells(const std::string& line, bool zero_fill, bool header) {
    zorbel::CellScanner scan(line.data(), line.data() + line.size(),
                            zero_fill ? zorbel::ZeroFill::on : zorbel::ZeroFill::off);
    std::vector<std::string> out;
    std::string_view cell;
    if (header) {
        if (!scan.next_first_header_cell(cell)) return out;
        out.emplace_back(std::string("#") + std::string(cell));
    }
    while (scan.next(cell)) out.emplace_back(cell);
    return out;
}

using Cells = std::vector<std::string>;

TEST(CellScanner, SplitsLikeRepeatedTokenizing) {
    EXPECT_EQ(cells("10,0,3.5,12", false, false), (Cells{"10", "0", "3.5", "12"}));
    EXPECT_EQ(cells(",,11,,1,0,", false, false), (Cells{"11", "1", "0"}));
    EXPECT_EQ(cells("a;b c\td|e/f:g^h*i\"j'k\\l", false, false),
              (Cells{"a", "b", "c", "d", "e", "f", "g", "h", "i", "j", "k", "l"}));
    EXPECT_EQ(cells("a\rb,c\r", false, false), (Cells{"a\rb", "c\r"}));
    EXPECT_EQ(cells(std::string("1,2\0,3", 6), false, false), (Cells{"1", "2"}));
    EXPECT_EQ(cells("", false, false), Cells{});
    // Header lines: the first cell ends at a full stop too, and that one delimiter is used up.
    EXPECT_EQ(cells("pu.id,a,b", false, true), (Cells{"#pu", "id", "a", "b"}));
    EXPECT_EQ(cells("..pu..x,sp.1", false, true), (Cells{"#pu", ".x", "sp.1"}));
    EXPECT_EQ(cells("PUID,koala,glider,owl", false, true), (Cells{"#PUID", "koala", "glider", "owl"}));
    EXPECT_EQ(cells(".,.", false, true), Cells{});
    EXPECT_EQ(cells("pu", false, true), (Cells{"#pu"}));
}

TEST(CellScanner, ZeroFillingMatchesTheCopy) {
    const char* lines[] = {"5,,,7", "5, ,7", ",,5", "12,20000,,", "1,,2,,,,3", ",,", ", ,,", "a,;,b", ",,,x,,"};
    for (const char* line : lines) {
        std::string filled = InsertZeroesIntoString(std::string_view(line));
        EXPECT_EQ(cells(line, true, false), cells(filled, false, false)) << line;
    }
}

TEST(LineHasCell, OnlyDelimitersIsEmpty) {
    auto has = [](const std::string& s) { return zorbel::line_has_cell(s.data(), s.data() + s.size()); };
    EXPECT_FALSE(has(""));
    EXPECT_FALSE(has(",,"));
    EXPECT_FALSE(has(" \t;"));
    EXPECT_FALSE(has(std::string("\0x", 2)));
    EXPECT_TRUE(has("."));
    EXPECT_TRUE(has(",\r,"));
    EXPECT_TRUE(has("0"));
}

}  // namespace

/*
 * Checks how the converter cuts text into cells: which characters delimit, where empty cells
 * become zeros, and which lines hold a cell at all. Where the same answer can be had in two ways,
 * the two are compared: block classifiers with their portable forms, zero filling inside the
 * scanner with scanning a filled copy, and the record line count with a walk over the lines.
 * Tables fix the edge cases, and random input covers mixtures of bytes; the generators have
 * constant seeds, so a failing round repeats on the next run.
 */
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "byte_classes.hpp"
#include "cells.hpp"
#include "pipeline.hpp"
#include "record_lines.hpp"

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

TEST(ByteClasses, VectorFormMatchesThePlainOne) {
    // Every byte value at every position, and the bit counts used with the masks.
    std::mt19937 rng(3);
    char block[64];
    // An ASSERT in here leaves only the lambda, so the test must ask HasFatalFailure after each
    // call in order to stop.
    const auto expect_same = [](const zorbel::ByteClasses& got, const zorbel::ByteClasses& want, int round) {
        ASSERT_EQ(got.comma, want.comma) << round;
        ASSERT_EQ(got.dot, want.dot) << round;
        ASSERT_EQ(got.digit, want.digit) << round;
        ASSERT_EQ(got.zero, want.zero) << round;
        ASSERT_EQ(got.other, want.other) << round;
    };
    // In the first 256 rounds position i holds round + 7 * i modulo 256, so each position meets
    // every byte value once; byte 44 stands at position 1 in round 37. Later rounds draw from
    // number characters alone.
    for (int round = 0; round < 2000; ++round) {
        for (int i = 0; i < 64; ++i)
            block[i] = static_cast<char>(round < 256 ? (round + i * 7) & 0xFF : "0123456789.,-e"[rng() % 14]);
        const zorbel::ByteClasses a = zorbel::classify_64_bytes(block);
        const zorbel::ByteClasses b = zorbel::classify_64_bytes_portable(block);
        expect_same(a, b, round);
        if (::testing::Test::HasFatalFailure()) return;
        const zorbel::LineBytes la = zorbel::line_bytes_64(block), lb = zorbel::line_bytes_64_portable(block);
        ASSERT_EQ(la.newline, lb.newline) << round;
        ASSERT_EQ(la.digit, lb.digit) << round;
        ASSERT_EQ(lb.digit, b.digit) << round;
        if (::testing::Test::HasFatalFailure()) return;
        // Each byte must belong to one of these four classes, so their masks together fill all 64
        // bits.
        ASSERT_EQ(b.comma | b.dot | b.digit | b.other, ~std::uint64_t{0}) << round;
        const std::uint64_t x = (std::uint64_t{rng()} << 32) | rng();
        unsigned bits = 0;
        for (int i = 0; i < 64; ++i) bits += (x >> i) & 1;
        ASSERT_EQ(zorbel::count_bits(x), bits);
#if defined(ZORBEL_X86_64_V3)
        // The build may contain the v3 forms while the processor lacks their instructions, hence
        // the check at run time.
        if (zorbel::have_x86_64_v3()) {
            const zorbel::ByteClasses c = zorbel::classify_64_bytes_v3(block);
            expect_same(c, b, round);
            if (::testing::Test::HasFatalFailure()) return;
            ASSERT_EQ(zorbel::count_bits_v3(x), bits);
        }
#endif
    }
    EXPECT_EQ(zorbel::count_bits(~std::uint64_t{0}), 64u);
    EXPECT_EQ(zorbel::count_bits(0), 0u);
}

// A zero goes only between two commas that touch. A leading or trailing comma gets none, nor does
// a gap holding a blank or a tab, and other delimiters such as semicolons are left alone. Four
// commas have three gaps, so they become ,0,0,0, in the result.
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
        // This overload writes a NUL-terminated result into the caller's buffer, so a new row must
        // still fit 64 bytes once filled.
        char dst[64];
        InsertZeroesIntoString(c.in, dst);
        EXPECT_STREQ(dst, c.out) << c.in;
    }
}

// The # marks the cell that came from next_first_header_cell, so an expected list also shows which
// call produced it.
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
    // The explicit length keeps the NUL inside the string; scanning ends there and the 3 is never
    // seen.
    EXPECT_EQ(cells(std::string("1,2\0,3", 6), false, false), (Cells{"1", "2"}));
    EXPECT_EQ(cells("", false, false), Cells{});
    // Header lines: the first cell ends at a full stop too, and that one delimiter is used up.
    EXPECT_EQ(cells("pu.id,a,b", false, true), (Cells{"#pu", "id", "a", "b"}));
    // The leading stops are skipped and pu ends at the next one, which is used up. The stop after
    // that belongs to .x, because later cells split at field delimiters only.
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

// The count the readers of relational files size their work by: the lines with a cell, as
// the line-by-line walk sees them, whatever the bytes and wherever a 64-byte block ends.
TEST(RecordLines, CountAsTheLineByLineWalk) {
    const auto walk = [](const std::string& text) {
        std::size_t n = 0;
        zorbel::for_each_line(text.data(), text.data() + text.size(), [&](const char* ls, const char* le) {
            if (zorbel::line_has_cell(ls, le)) ++n;
        });
        return n;
    };
    const auto count = [](const std::string& text) {
        return zorbel::count_record_lines(text.data(), text.data() + text.size());
    };
    struct Case {
        std::string text;
        // One CR directly before the LF belongs to the line end: \r\n holds no cell, but \r\r\n
        // keeps a CR that counts as one. The rows with 63 commas, or a 5 and 62 commas, put the LF
        // at the last byte of the first 64-byte block.
        std::size_t lines;
    } cases[] = {
        {"", 0},
        {"1,2,3", 1},
        {"1,2,3\n", 1},
        {"\n\n1\n", 1},
        {"\r\n", 0},
        {"\r\r\n", 1},
        {",\r,\n", 1},
        {" ,;\n\t\n", 0},
        {std::string("\0" "1\n", 3), 0},
        {"a\nb\r\n", 2},
        {std::string(63, ',') + "\n1", 1},
        {std::string(63, ',') + "\n\n", 0},
        {"5" + std::string(62, ',') + "\n7" + std::string(70, 'x'), 2},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(count(c.text), c.lines) << c.text;
        EXPECT_EQ(walk(c.text), c.lines) << c.text;
    }
    std::mt19937 rng(11);
    const char alphabet[] = "0123456789,,,\n\n\n\r ;.a";
    for (int round = 0; round < 3000; ++round) {
        std::string text(rng() % 300, ' ');
        // Only the first 2 to 21 characters of the alphabet are used in a round. Small values give
        // digits alone, line ends come in from 14 on, and the alphabet's closing NUL is never
        // drawn.
        const unsigned kinds = 2 + rng() % (sizeof alphabet - 2);
        for (char& ch : text) ch = alphabet[rng() % kinds];
        if (round % 7 == 0 && !text.empty()) text[rng() % text.size()] = '\0';
        ASSERT_EQ(count(text), walk(text)) << round;
    }
}

}  // namespace

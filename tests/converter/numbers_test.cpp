/*
 * Checks the number readers and writers of numbers.hpp against tables of exact results and against
 * the C library's strtod and printf. Small helpers turn strings into the begin and end pointers
 * the readers take, and the writers' buffers back into strings. Random inputs come from engines
 * with fixed seeds. The length functions and the quick reader are compared with the full writers
 * and the full reader instead of with expected values.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "numbers.hpp"

namespace {

double amount(const std::string& s) { return zorbel::read_amount(s.data(), s.data() + s.size()); }
std::int32_t id(const std::string& s) { return zorbel::read_id(s.data(), s.data() + s.size()); }

std::string written(double v) {
    // The writer returns the position after its last character, so the string is built from two
    // pointers and no terminating zero is needed.
    char buf[zorbel::kMaxNumberChars + 8];
    return std::string(buf, zorbel::write_amount(buf, v));
}

std::string fixed6(double v) {
    char buf[zorbel::kMaxNumberChars + 8];
    return std::string(buf, zorbel::write_fixed6(buf, v));
}

TEST(ReadAmount, Grammar) {
    const double inf = std::numeric_limits<double>::infinity();
    // The longest valid prefix counts and the rest is ignored: "1e+" reads as 1 because an
    // exponent without digits is dropped, and "0x10" stops at the x and gives 0. Text with no
    // leading number gives 0, "inf" and "nan" included, while a number too large for a double
    // becomes infinity.
    struct Case {
        const char* text;
        double value;
    } cases[] = {
        {"0", 0},           {"12", 12},          {"3.5", 3.5},         {"0.00035", 0.00035},  {"+2.5", 2.5},
        {"-2.5", -2.5},     {".5", 0.5},         {"5.", 5},            {"1e3", 1000},         {"1E-2", 0.01},
        {"2.5e+2", 250},    {"1e", 1},           {"1e+", 1},           {"1e-x", 1},           {"3.5abc", 3.5},
        {"1.2.3", 1.2},     {"0x10", 0},         {"inf", 0},           {"nan", 0},            {"-inf", 0},
        {".", 0},           {"-", 0},            {"+.e5", 0},          {"", 0},               {"abc", 0},
        {"1e400", inf},     {"-1e400", -inf},    {"0.5e309", inf},     {"1e-400", 0},         {"\r\v\f7", 7},
        {"123456789012345678901234567890", 1.2345678901234568e29},
        {"0.1000000000000000055511151231257827", 0.1},
        {"000000000000000000000000000042.5", 42.5},
        {"1e0000000000000000000000000005", 1e5},
        {"4.9406564584124654e-324", 4.9406564584124654e-324},
        {"1.7976931348623157e308", 1.7976931348623157e308},
        {"1.8e308", inf},
    };
    for (const Case& c : cases) EXPECT_EQ(amount(c.text), c.value) << '"' << c.text << '"';
    // Negative zero compares equal to 0, so its sign needs a check of its own.
    EXPECT_TRUE(std::signbit(amount("-0")));
    // The reader never looks past the end it is given.
    std::string s = "12345";
    EXPECT_EQ(zorbel::read_amount(s.data(), s.data() + 2), 12);
}

TEST(ReadAmount, MatchesStrtodOnValidNumbers) {
    std::mt19937_64 rng(7);
    for (int i = 0; i < 20000; ++i) {
        char buf[64];
        // Shifting by 11 leaves 53 bits, which a double holds exactly. The exponent runs from -100
        // to 19, so values stay below 2^72 and "%.6f" needs at most 29 of the 64 characters.
        double v = std::ldexp(static_cast<double>(rng() >> 11), static_cast<int>(rng() % 120) - 100);
        std::snprintf(buf, sizeof buf, (i % 3 == 0) ? "%.17g" : (i % 3 == 1) ? "%.6f" : "%.3e", v);
        EXPECT_EQ(amount(buf), std::strtod(buf, nullptr)) << buf;
    }
}

TEST(ReadId, LikeAtoiSaturating) {
    struct Case {
        const char* text;
        std::int32_t value;
    } cases[] = {
        {"10", 10},
        {"10.7", 10},
        {"+7", 7},
        {"-7", -7},
        {"2x", 2},
        {"0x2", 0},
        {"abc", 0},
        {"", 0},
        {" \t\n\v\f\r42", 42},
        {"2147483647", 2147483647},
        {"2147483648", 2147483647},
        {"99999999999999999999999", 2147483647},
        {"-2147483648", -2147483648},
        {"-2147483649", -2147483648},
        {"-99999999999999999999999", -2147483648},
    };
    for (const Case& c : cases) EXPECT_EQ(id(c.text), c.value) << '"' << c.text << '"';
    // The literal is in two pieces because "\03" would be read as one octal escape. The length 4
    // keeps the embedded zero and the 3 in the string, and reading must stop at the zero.
    EXPECT_EQ(zorbel::read_int_argument(std::string("12\0" "3", 4)), 12);
}

TEST(WriteAmount, WholeAndFixedForms) {
    const double inf = std::numeric_limits<double>::infinity();
    // 0.0078125 and 0.0234375 are exact in binary and lie halfway between two six-decimal results,
    // so they show ties going to the even digit: down to 0.007812, up to 0.023438. Negative zero
    // loses its sign here, but a small negative value that rounds to zero keeps it.
    struct Case {
        double value;
        const char* text;
    } cases[] = {
        {12, "12"},
        {3.5, "3.500000"},
        {0.00035, "0.000350"},
        {0, "0"},
        {-0.0, "0"},
        {-2.5, "-2.500000"},
        {-7, "-7"},
        {0.0000004, "0.000000"},
        {-0.0000004, "-0.000000"},
        {0.0078125, "0.007812"},
        {0.0234375, "0.023438"},
        {3000000000.0, "3000000000"},
        {-3000000000.0, "-3000000000"},
        {1e20, "100000000000000000000"},
        {inf, "inf"},
        {-inf, "-inf"},
        {123456789.25, "123456789.250000"},
        {5e9 + 0.5, "5000000000.500000"},
    };
    for (const Case& c : cases) EXPECT_EQ(written(c.value), c.text) << c.value;
    EXPECT_EQ(written(1e300).size(), 301u);
}

TEST(WriteFixed6, MatchesPrintf) {
    std::mt19937_64 rng(11);
    std::vector<double> values = {0.5e-6, 1.5e-6, 2.5e-6, 0.0000025, 1e15 + 0.3, 4e9 - 0.0000005, 1e300, -1e-300};
    for (int i = 0; i < 100000; ++i) {
        double mant = static_cast<double>(rng() >> 11) / 9007199254740992.0;
        int e = static_cast<int>(rng() % 70) - 30;
        double v = std::ldexp(mant, e);
        if (i & 1) v = -v;
        if (i % 5 == 0) v = std::round(v * 1e7) / 1e7;  // near the rounding ties
        values.push_back(v);
    }
    for (double v : values) {
        // The longest text is that of 1e300: 301 digits, the point and six decimals, 308
        // characters.
        char ref[400];
        std::snprintf(ref, sizeof ref, "%lf", v);
        ASSERT_EQ(fixed6(v), ref) << v;
    }
    EXPECT_EQ(fixed6(-0.0), "-0.000000");
    EXPECT_EQ(fixed6(std::numeric_limits<double>::infinity()), "inf");
}

TEST(WriteInt, Limits) {
    char buf[32];
    auto text = [&](std::int64_t v) { return std::string(buf, zorbel::write_int(buf, v)); };
    EXPECT_EQ(text(0), "0");
    EXPECT_EQ(text(-2147483648LL), "-2147483648");
    EXPECT_EQ(text(2147483648LL), "2147483648");
    EXPECT_EQ(text(std::numeric_limits<std::int64_t>::min()), "-9223372036854775808");
    EXPECT_EQ(text(std::numeric_limits<std::int64_t>::max()), "9223372036854775807");
}

}  // namespace

namespace {

TEST(Lengths, MatchWhatIsWritten) {
    std::mt19937_64 rng(5);
    // 9.9999999 is written as 10.000000, so a length taken from the digits before rounding would
    // be one short.
    std::vector<double> values = {0, -0.0, 1, -1, 0.5, 9.9999999, 999999.9999995, 3999999999.9999996, 4e9, 9.2e18,
                                  1e19, 1e300, -1e300, 1e-300, std::numeric_limits<double>::infinity()};
    for (int i = 0; i < 50000; ++i) {
        double v = std::ldexp(static_cast<double>(rng() >> 11), static_cast<int>(rng() % 140) - 90);
        if (i % 3 == 0) v = std::round(v);
        if (i & 1) v = -v;
        values.push_back(v);
    }
    char buf[zorbel::kMaxNumberChars + 8];
    for (double v : values) {
        ASSERT_EQ(zorbel::amount_length(v), static_cast<std::size_t>(zorbel::write_amount(buf, v) - buf)) << v;
    }
    // The smallest 64-bit value is spelled as a subtraction because 9223372036854775808 does not
    // fit a signed literal.
    for (std::int64_t v : {0LL, 9LL, 10LL, -10LL, 2147483648LL, -9223372036854775807LL - 1})
        EXPECT_EQ(zorbel::int_length(v), static_cast<std::size_t>(zorbel::write_int(buf, v) - buf)) << v;
}

TEST(ReadAmountQuick, SameAsTheFullReader) {
    const char* cells[] = {"0", "12", "3.5", "80.99", "5.", ".5", "1e3", "-2", "+2", "123456789012345", "1234567890123456",
                           "0.000000000000001", "1.2.3", "x", "", "00012.50"};
    for (const char* c : cells) {
        std::string s(c);
        EXPECT_EQ(zorbel::read_amount_quick(s.data(), s.data() + s.size()), amount(s)) << c;
    }
}

}  // namespace

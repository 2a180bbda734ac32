// zorbel as a black box, on the corners a hand-written converter gets wrong: argument and
// number reading at their limits, the delimiter rules of the header's first cell, zero
// filling, exact rounding of amounts, the sort's order of equal keys at every small size,
// the trace, and the checks made before any file is created.
#include <gtest/gtest.h>

#include "cli_harness.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace {

using namespace zorbel_cli;

// The common runs: type 1 or 2..4 on in.csv to out.csv, type 5 with a base index.
std::string ok1(long rec, long pus, long sp) { return head1("in.csv", "out.csv") + counts(rec, pus, sp); }
// Expected standard output of an order conversion that succeeds: the heading lines for the type,
// then the record count. The order types report no planning unit or species totals, so ok1 takes
// three counts and this takes one.
std::string ok_order(int type, long rec) { return head_order(type, "in.csv", "out.csv") + counts_order(rec); }

// One run and everything it must produce. The cases fill it by position, so the field order
// matters: debug_build and err come last with defaults, and a case that expects error text must
// also give debug_build before it.
struct Case {
    const char* name;
    std::vector<std::string> args;
    // The last character of a key can give the entry a special kind: "hard.csv=" is a hard link to
    // the input named by its value, "sub/" is a folder, and "out.csv@" stands for the device its
    // value names. Any other key is a plain file with the value as content.
    Files inputs;
    std::string out;
    int status;
    Files written;  // files the run leaves beside the inputs, which must stay as they were
    bool debug_build = false;
    std::string err = "";
};

// Runs one case and compares output, error text, exit status and the whole set of files left
// behind. The checks are EXPECTs, so one run reports all its differences and the later cases still
// run.
void check(const Case& c) {
    SCOPED_TRACE(c.name);
    const Result r = run_zorbel(zorbel_binary(c.debug_build), c.args, c.inputs);
    EXPECT_EQ(r.out, c.out);
    EXPECT_EQ(r.err, c.err);
    EXPECT_EQ(r.status, c.status);
    // The expected files start as the inputs and are then overlaid with what the run writes. Since
    // whole maps are compared, a stray log, a leftover temporary file or a damaged input fails the
    // case just as a wrong output does.
    Files expected;
    for (const auto& [k, v] : c.inputs) {
        // A link is expected back as an ordinary file with its target's content: "hard.csv=" with
        // value "in.csv" becomes "hard.csv" holding the text of in.csv. The target must itself be
        // a key of the inputs, or at() throws. Folder and device entries are expected back
        // unchanged.
        if (k.back() == '=') expected[k.substr(0, k.size() - 1)] = c.inputs.at(v);
        else expected[k] = v;
    }
    // Assignment, not insertion, so an input that the run replaces, such as an old out.csv, takes
    // its new content here.
    for (const auto& [k, v] : c.written) expected[k] = v;
    EXPECT_EQ(r.files, expected);
}

const std::string kRelIn = "species,pu,amount\n1,30,5\n2,10,0.5\n3,20,0\n";
// kRelIn sorted by pu: 30,10,20 becomes 10,20,30. The fraction 0.5 gains six decimals while whole
// amounts keep none.
const std::string kRelByPu = "species,pu,amount\n2,10,0.500000\n3,20,0\n1,30,5\n";

// ---- arguments -----------------------------------------------------------------------

TEST(ArgumentReading, TypesAndIndexesAtTheirLimits) {
    const Files rel = {{"in.csv", kRelIn}};
    const Files tab = {{"in.csv", "pu,a,b\n1,2,3\n"}};
    // The argument must be read as type 2, so each spelling has to give the same sorted file and
    // the same heading as a plain 2.
    auto type2 = [&](const char* name, const std::string& type) {
        return Case{name, {type, "in.csv", "out.csv"}, rel, ok_order(2, 3), 0, {{"out.csv", kRelByPu}}};
    };
    // The argument must not be taken for a valid type: banner on standard output, usage on
    // standard error, status 1 and no file. The large values are picked to land on 2 if cut down:
    // 4294967298 is 2^32 + 2, and 18446744073709551618 is 2^64 + 2.
    auto usage = [&](const char* name, const std::string& type) {
        return Case{name, {type, "in.csv", "out.csv"}, rel, kBanner, 1, {}, false, kUsage};
    };
    // Type 5 with base b: species a is b, species b is b + 1.
    auto base = [&](const char* name, const std::string& arg, const std::string& shown, const std::string& a,
                    const std::string& b) {
        // The heading shows the parsed number, not the argument's text, so "2x" appears as 2. The
        // single row 1,2,3 is pu 1 with amounts 2 and 3, hence two records, one pu and two
        // species.
        return Case{name, {"5", "in.csv", "out.csv", arg}, tab,
                    head5("in.csv", "out.csv", shown, false, false) + counts(2, 1, 2), 0,
                    {{"out.csv", kRel + a + ",1,2\n" + b + ",1,3\n"}, {"spname_out.csv", kNames + a + ",a\n" + b + ",b\n"}}};
    };
    // The last two cases turn on options by their mere presence. A fifth argument, even an empty
    // one, drops the heading line from both outputs. A sixth divides the amounts by 10000, so 2 is
    // written as 0.000200, and the texts "0" and "false" switch these on just the same.
    const Case cases[] = {
        type2("leading zeros past 20 digits", "000000000000000000000000002"),
        type2("every isspace character before the digits", "\v\f\n\r 2"),
        usage("type past 32 bits saturates, not wraps to 2", "4294967298"),
        usage("negative type past 32 bits saturates", "-4294967294"),
        usage("type far past 64 bits", "18446744073709551618"),
        usage("blank after the sign", "+ 2"),
        usage("two signs", "++2"),
        usage("type 2147483647", "2147483647"),
        base("base index after blanks", " 3", "3", "3", "4"),
        base("base index with +", "+7", "7", "7", "8"),
        base("base index 2x reads 2", "2x", "2", "2", "3"),
        base("base index 0x10 reads 0", "0x10", "0", "0", "1"),
        base("base index 1e3 reads 1", "1e3", "1", "1", "2"),
        base("base index with leading zeros", "000000000000000000000007", "7", "7", "8"),
        base("base index saturates low", "-99999999999", "-2147483648", "-2147483648", "-2147483647"),
        base("empty base index reads 0", "", "0", "0", "1"),
        {"empty fifth argument still suppresses", {"5", "in.csv", "out.csv", "1", ""}, tab,
         head5("in.csv", "out.csv", "1", true, false) + counts(2, 1, 2), 0,
         {{"out.csv", "1,1,2\n2,1,3\n"}, {"spname_out.csv", "1,a\n2,b\n"}}},
        {"flags by presence, extra arguments ignored", {"5", "in.csv", "out.csv", "1", "0", "false", "more"}, tab,
         head5("in.csv", "out.csv", "1", true, true) + counts(2, 1, 2), 0,
         {{"out.csv", "1,1,0.000200\n2,1,0.000300\n"}, {"spname_out.csv", "1,a\n2,b\n"}}},
    };
    for (const Case& c : cases) check(c);
}

// ---- cells: delimiters, zero filling, ids --------------------------------------------

TEST(CellSplitting, HeaderDelimitersZeroFillAndIds) {
    // Base index 0 makes the species id equal to the name's position, so the ids in both outputs
    // show directly how the header and rows were split.
    auto t5 = [](const char* name, const std::string& in, long rec, long pus, long sp, const std::string& out,
                 const std::string& names) {
        return Case{name, {"5", "in.csv", "out.csv", "0"}, {{"in.csv", in}},
                    head5("in.csv", "out.csv", "0", false, false) + counts(rec, pus, sp), 0,
                    {{"out.csv", kRel + out}, {"spname_out.csv", kNames + names}}};
    };
    // The printed text is passed in whole because a run can add a line about ignored cells after
    // its counts.
    auto t1 = [](const char* name, const std::string& in, const std::string& printed, const std::string& out) {
        return Case{name, {"1", "in.csv", "out.csv"}, {{"in.csv", in}}, printed, 0, {{"out.csv", kRel + out}}};
    };
    // In the zero filling case only two commas side by side make a zero cell. "8,,,,9" holds three
    // zeros, so 9 falls in column 3, past the three names. "9,\t,7" has no such pair and 7 is
    // column 0, while "10, ,,7" has one and 7 is column 1. Delimiters at the start of a line are
    // skipped, so ",5,7" is pu 5. Zero amounts give no record, yet "11,," still counts as a pu.
    // The literals split after \x01 keep the following C from being read as another hex digit.
    const Case cases[] = {
        // The full stop ends only the first cell; the next one starts right after it.
        t5("second full stop starts the next name", "pu..x,a\n1,2,3\n", 2, 1, 2, "0,1,2\n1,1,3\n", "0,.x\n1,a\n"),
        t5("delimiters before the first cell skipped", ".,a,b\n", 0, 0, 1, "", "0,b\n"),
        t5("header not zero-filled", ",,a,,b\n", 0, 0, 1, "", "0,b\n"),
        t5("every field delimiter, other characters kept",
           "p'u\\a\"b'c/d|e\tf^g*h:i;j k.l,m-n_o#p!q@r=s(t)u[v]w{x}y~z`<>?&%$+\vA\fB\x01" "C\x7f\x80\xff\n", 0, 0, 13, "",
           "0,u\n1,a\n2,b\n3,c\n4,d\n5,e\n6,f\n7,g\n8,h\n9,i\n10,j\n11,k.l\n"
           "12,m-n_o#p!q@r=s(t)u[v]w{x}y~z`<>?&%$+\vA\fB\x01" "C\x7f\x80\xff\n"),
        t5("zero filling at the ends and in runs",
           "pu,a,b,c\n,5,7\n6,7,,\n8,,,,9\n9,\t,7\n10, ,,7\n11,,\n", 5, 6, 3,
           "0,5,7\n0,6,7\n3,8,9\n0,9,7\n1,10,7\n", "0,a\n1,b\n2,c\n"),
        t5("lines of delimiters skipped before zero filling", "pu,a\n ,,\n;;,,\n,,,\n", 0, 0, 1, "", "0,a\n"),
        t5("cells past the names get base plus k, no extra line", "pu,a\n1,2,3\n", 2, 1, 1, "0,1,2\n1,1,3\n", "0,a\n"),
        t5("a data line of one full stop counts", "pu,a\n.\n.,4\n", 1, 2, 1, "0,0,4\n", "0,a\n"),
        t1("empty header: every cell beyond",
           "\n5,1\n6,2,3\n", ok1(0, 2, 0) + "3 cells beyond the last species column were ignored\n", ""),
        t1("species ids read like atoi", "pu,3.7,+4,-4,abc,\v9\n1,1,2,3,4,5\n", ok1(5, 1, 5),
           "3,1,1\n4,1,2\n-4,1,3\n0,1,4\n9,1,5\n"),
        t1("a lone CR and a vertical tab are cells", "pu,1\n\r\r\n\v\n", ok1(0, 2, 1), ""),
        {"ids at their limits", {"2", "in.csv", "out.csv"},
         {{"in.csv", "h\n000000000000000000000000005,-0000000000000000000000007,1\n+5,\v6,2\n"
                     "99999999999999999999999999,-99999999999999999999,3\n5abc,-,4\n-+5,+-6,5\n"
                     "2147483648,-2147483649,6\n"}},
         ok_order(2, 6), 0,
         {{"out.csv", kRel + "2147483647,-2147483648,6\n2147483647,-2147483648,3\n5,-7,1\n5,0,4\n0,0,5\n5,6,2\n"}}},
        {"type 4 with missing cells", {"4", "in.csv", "out.csv"}, {{"in.csv", "h\n5\n7,6\n3,2,1,9\n"}},
         ok_order(4, 3), 0, {{"out.csv", kRel + "2,3,1\n0,5,0\n6,7,0\n"}}},
        {"first line is the header whatever it holds", {"2", "in.csv", "out.csv"}, {{"in.csv", "1,2,3\n4,5,6\n"}},
         ok_order(2, 1), 0, {{"out.csv", kRel + "4,5,6\n"}}},
        {"a lone CR at the end is a record", {"2", "in.csv", "out.csv"}, {{"in.csv", "h\n1,2,3\n\r"}},
         ok_order(2, 2), 0, {{"out.csv", kRel + "0,0,0\n1,2,3\n"}}},
    };
    for (const Case& c : cases) check(c);
}

// ---- amounts: reading and writing ------------------------------------------------------

TEST(AmountText, ReadAndWrittenExactly) {
    // Amount text -> written form, through type 2 (every record written, pu keeps file order).
    const std::pair<std::string, std::string> forms[] = {
        {"-0.0", "0"},
        {"-1e-400", "0"},  // underflows to -0
        {"-1e-300", "-0.000000"},
        {"-1e400", "-inf"},
        {"5.", "5"},
        {"+.5e1", "5"},
        {"-.5", "-0.500000"},
        {".", "0"},
        {"e5", "0"},
        {"1e+", "1"},
        {"1.5e", "1.500000"},
        {"1e5.5", "100000"},
        {"1..5", "1"},
        {"1.5.5", "1.500000"},
        {"--1", "0"},
        {"+-1", "0"},
        {"-inf", "0"},
        {"NaN", "0"},
        {"Infinity", "0"},
        {"0x1p3", "0"},
        {"\v7", "7"},
        {"1E5", "100000"},
        {"1e0000000000000000000000000003", "1000"},
        {"1e-99999999999999999999", "0"},
        {"1e99999999999999999999", "inf"},
        {"1e20", "100000000000000000000"},
        {"-3000000000", "-3000000000"},
        {"123456789012345678901234567890", "123456789012345677877719597056"},
        {"9007199254740993", "9007199254740992"},  // halfway, to even
        {"1.00000000000000011102230246251565404236316680908203125", "1"},  // halfway, to even
        {"1.00000000000000011102230246251565404236316680908203126", "1.000000"},
        {"2.4703282292062327e-324", "0"},         // just below half the least subnormal
        {"2.4703282292062328e-324", "0.000000"},  // just above: the least subnormal
        {"0." + std::string(400, '0') + "1", "0"},
        {"1" + std::string(400, '0') + "e-400", "1"},
        {std::string(500, '0') + "3.25", "3.250000"},
        {"2.9999999999999996", "3.000000"},
        {"1000000000000000.5", "1000000000000000.500000"},
        {"4503599627370497.5", "4503599627370498"},
        {"0.0000005", "0.000000"},
        {"0.0000015", "0.000002"},
        {"0.0000025", "0.000003"},
        {"0.1234565", "0.123456"},
        {"1e-7", "0.000000"},
    };
    // Each form becomes one record with its own pu. Distinct keys are needed because the sort does
    // not keep the order of equal ones, and the expected lines could then not be built in step
    // with the input.
    std::string in = "h\n", out = kRel;
    int pu = 0;
    for (const auto& [text, written] : forms) {
        in += "1," + std::to_string(pu) + "," + text + "\n";
        // A whole value is written without decimals and any other finite one with six, so the text
        // reveals which double was read. The halfway form near 1 rounds to exactly 1 and gives
        // "1"; one unit more in its last place gives the next double, written "1.000000".
        out += "1," + std::to_string(pu) + "," + written + "\n";
        ++pu;
    }
    const int n = static_cast<int>(std::size(forms));
    // In the second case 5000 is whole, but divided by 10000 it is 0.5 and needs decimals, while
    // 30000000000000 becomes 3000000000 and stays whole, even past 32 bits. 0.001 becomes 1e-7: it
    // prints as 0.000000 yet is not zero, so its record is still written.
    const Case cases[] = {
        {"forms in the order types", {"2", "in.csv", "out.csv"}, {{"in.csv", in}}, ok_order(2, n), 0, {{"out.csv", out}}},
        {"hectares chosen on the divided value", {"5", "in.csv", "out.csv", "0", "s", "h"},
         {{"in.csv", "pu,a,b,c,d,e,f\n1,5000,1,0.001,1e400,30000000000000,15000\n"}},
         head5("in.csv", "out.csv", "0", true, true) + counts(6, 1, 6), 0,
         {{"out.csv", "0,1,0.500000\n1,1,0.000100\n2,1,0.000000\n3,1,inf\n4,1,3000000000\n5,1,1.500000\n"},
          {"spname_out.csv", "0,a\n1,b\n2,c\n3,d\n4,e\n5,f\n"}}},
    };
    for (const Case& c : cases) check(c);
}

// ---- the sort's order of equal keys ----------------------------------------------------

TEST(EqualKeyOrder, WorkedByHand) {
    // These orders are fixed by hand and so do not depend on plain_heap_sort below. A stable sort
    // would leave the type 3 records as 2,4,6 and 1,3,5 and fail. In type 4 the first input cell
    // is the pu, so "20,1,1" is written as "1,20,1".
    const Case cases[] = {
        // Species keys 2,1,2,1,2,1: the heap leaves the 1s as records 2,6,4 and the 2s as 5,3,1.
        {"type 3", {"3", "in.csv", "out.csv"}, {{"in.csv", "h\n2,1,0\n1,2,0\n2,3,0\n1,4,0\n2,5,0\n1,6,0\n"}},
         ok_order(3, 6), 0, {{"out.csv", kRel + "1,2,0\n1,6,0\n1,4,0\n2,5,0\n2,3,0\n2,1,0\n"}}},
        {"type 4", {"4", "in.csv", "out.csv"},
         {{"in.csv", "h\n20,1,1\n10,2,2\n20,3,3\n10,4,4\n30,5,5\n20,6,6\n10,7,7\n30,8,8\n"}}, ok_order(4, 8), 0,
         {{"out.csv", kRel + "2,10,2\n7,10,7\n4,10,4\n1,20,1\n6,20,6\n3,20,3\n8,30,8\n5,30,5\n"}}},
    };
    for (const Case& c : cases) check(c);
}

// The sort as its steps read, to compare against at every small size and at the sizes where
// a heap's levels fill up.
template <class Key>
void plain_heap_sort(std::vector<std::vector<long>>& a, Key key) {
    // Signed on purpose: for 0 or 1 records count / 2 - 1 is -1 and neither loop runs, where an
    // unsigned count would wrap round.
    const long count = static_cast<long>(a.size());
    // Sinks the record at root until no child has a larger key. Both subtrees below root must
    // already be heaps, and bottom is the last index still in the heap, inclusive.
    auto sift = [&](long root, long bottom) {
        while (2 * root + 1 <= bottom) {
            long c = 2 * root + 1;
            // On a tie the right child is taken. With > in place of >= the output would still be
            // sorted, but equal keys would come out in another order. The test c < bottom keeps
            // a[c + 1] inside the heap.
            if (c < bottom && key(a[c + 1]) >= key(a[c])) ++c;
            // A parent equal to its larger child stays put, which is the other half of the tie
            // rule.
            if (!(key(a[root]) < key(a[c]))) break;
            std::swap(a[root], a[c]);
            root = c;
        }
    };
    // Starts at the last record that has a child and works back to the root, so the subtrees are
    // heaps by the time sift needs them. Five records give p = 1, then 0.
    for (long p = count / 2 - 1; p >= 0; --p) sift(p, count - 1);
    // Each pass moves the largest remaining key to the end and repairs the heap in front of it.
    // The records from i onward are final, which is why sift stops at i - 1.
    for (long i = count - 1; i >= 1; --i) {
        std::swap(a[0], a[i]);
        sift(0, i - 1);
    }
}

// The relational text of records (species, pu, amount as a whole number) after a header.
std::string relational_text(const std::vector<std::vector<long>>& recs, const std::string& header) {
    std::string t = header;
    for (const auto& r : recs)
        t += std::to_string(r[0]) + "," + std::to_string(r[1]) + "," + std::to_string(r[2]) + "\n";
    return t;
}

// Sorts the same random records with the program and with plain_heap_sort and compares the full
// text, for types 2, 3 and 4. With few distinct keys nearly every comparison meets ties, so a
// wrong tie rule shows up.
TEST(EqualKeyOrder, EverySmallSize) {
    std::vector<long> sizes;
    for (long n = 0; n <= 40; ++n) sizes.push_back(n);
    // A heap of 255, 511 or 1023 records has its last level exactly full; one record more starts a
    // new level with a lone left child.
    for (long n : {255, 256, 511, 512, 513, 1023, 1024, 1025, 4097}) sizes.push_back(n);
    const long keys[] = {INT32_MIN, -1, 0, INT32_MAX};
    std::uint32_t seed = 7;
    // The comma makes the lambda step the seed and then return bits 16 to 30. The low bits of such
    // a generator repeat quickly, and the remainders by 2 taken below would show it. The fixed
    // seed makes every run use the same data.
    auto next = [&] { return seed = seed * 1103515245u + 12345u, (seed >> 16) & 0x7fff; };
    for (long n : sizes) {
        for (int distinct = 1; distinct <= 3; ++distinct) {
            std::vector<std::vector<long>> recs;  // first cell, second cell, record number
            std::string in = "h\n";
            for (long i = 0; i < n; ++i) {
                // A braced list is evaluated left to right, so the two draws always fall to the
                // same cells. With distinct equal to 1 all keys are the same. The record number is
                // written as the amount and tells equal records apart in the output.
                recs.push_back({keys[next() % distinct], keys[next() % distinct], i});
                in += std::to_string(recs.back()[0]) + "," + std::to_string(recs.back()[1]) + "," +
                      std::to_string(i) + "\n";
            }
            for (int type : {2, 3, 4}) {
                // Fields as the type reads them: species, pu.
                std::vector<std::vector<long>> a;
                // Type 4 reads the pu first, so the first two cells trade places and one input
                // text serves all three types.
                for (const auto& r : recs) a.push_back(type == 4 ? std::vector<long>{r[1], r[0], r[2]} : r);
                // Type 3 sorts by species; types 2 and 4 sort by pu.
                plain_heap_sort(a, [&](const std::vector<long>& r) { return type == 3 ? r[0] : r[1]; });
                std::string expected = kRel;
                for (const auto& r : a)
                    expected += std::to_string(r[0]) + "," + std::to_string(r[1]) + "," + std::to_string(r[2]) + "\n";
                const Result r = run_zorbel(zorbel_binary(), {std::to_string(type), "in.csv", "out.csv"}, {{"in.csv", in}});
                // There are 50 sizes with 9 runs each, and ASSERT ends the test at the first wrong
                // one, naming the type and the number of records.
                ASSERT_EQ(r.status, 0) << "type " << type << ", " << n << " records\n" << r.out << r.err;
                ASSERT_EQ(r.files.at("out.csv"), expected) << "type " << type << ", " << n << " records, "
                                                           << distinct << " distinct keys";
            }
        }
    }
}

// A large input of the order conversions is read twice (its keys, then its records). Whenever
// the file changes during the run, the output must still be the sort of one whole version of
// it, never records of one version in the order of the other. One key is changed by a single
// byte, so every reading sees one version or the other, at moments spread over the run.
TEST(ReadTwice, FileChangedDuringTheRunGivesTheSortOfOneVersion) {
    std::vector<std::vector<long>> old_recs;  // species, pu, record number
    std::string in = "h\n";
    std::uint32_t seed = 11;
    auto next = [&] { return seed = seed * 1103515245u + 12345u, (seed >> 8) & 0xffffff; };
    const long n = 400000;  // about 6 MB, past the size read twice
    std::size_t changed_at = 0;
    for (long i = 0; i < n; ++i) {
        // The pu lies between 1000 and 8999, so it always has four digits and never starts with 9.
        // The one-byte change below relies on both.
        old_recs.push_back({static_cast<long>(next() % 1000), static_cast<long>(1000 + next() % 8000), i});
        // Taken before the record's line is appended, so in.size() is where that line starts.
        // Adding the digits of the species and the comma gives the offset of the pu's first digit:
        // for "57,4321,..." it is the start plus 3.
        if (i == n / 2) changed_at = in.size() + std::to_string(old_recs.back()[0]).size() + 1;
        in += std::to_string(old_recs[i][0]) + "," + std::to_string(old_recs[i][1]) + "," + std::to_string(i) + "\n";
    }
    // The first digit of the middle record's pu, 1 to 8, becomes 9: the key moves to the end.
    std::vector<std::vector<long>> new_recs = old_recs;
    const std::string old_pu = std::to_string(old_recs[n / 2][1]);
    // For example 4321 becomes 9321. The length stays the same, so no other byte of the file
    // moves, and the new key is above every other pu.
    new_recs[n / 2][1] = std::stol("9" + old_pu.substr(1));
    // Takes the records by value, so sorting leaves old_recs and new_recs in file order.
    auto sorted = [](std::vector<std::vector<long>> a) {
        plain_heap_sort(a, [](const std::vector<long>& r) { return r[1]; });
        std::string out = kRel;
        for (const auto& r : a) out += std::to_string(r[0]) + "," + std::to_string(r[1]) + "," + std::to_string(r[2]) + "\n";
        return out;
    };
    const std::string before = sorted(old_recs), after = sorted(new_recs);
    // If both versions sorted to the same text, the comparison in the loop could not tell them
    // apart.
    ASSERT_NE(before, after);

    // An undisturbed run gives the time scale for the delays and confirms the expected output of
    // the old version.
    const auto start = std::chrono::steady_clock::now();
    const Result plain = run_zorbel(zorbel_binary(), {"2", "in.csv", "out.csv"}, {{"in.csv", in}});
    const auto run_time = std::chrono::steady_clock::now() - start;
    ASSERT_EQ(plain.status, 0) << plain.out << plain.err;
    // Compared inside ASSERT_TRUE so that a failure does not print two texts of several megabytes.
    ASSERT_TRUE(plain.files.at("out.csv") == before);

    int saw_after = 0;
    for (int step = 0; step <= 24; ++step) {
        // The delays go from zero to 1.2 times the measured run, so the last changes can fall
        // after the program has finished. Each step passes the unchanged text again and therefore
        // starts from the old version.
        const auto delay = run_time * step / 20;
        const Result r = run_zorbel(zorbel_binary(), {"2", "in.csv", "out.csv"}, {{"in.csv", in}}, false,
                                    [&](const fs::path& work) {
                                        std::this_thread::sleep_for(delay);
                                        // Opened without O_TRUNC or O_CREAT, so the existing file
                                        // is edited in place at its full length. The ASSERTs here
                                        // leave only the lambda, not the test.
                                        const int fd = ::open((work / "in.csv").c_str(), O_WRONLY);
                                        ASSERT_GE(fd, 0);
                                        ASSERT_EQ(::pwrite(fd, "9", 1, static_cast<off_t>(changed_at)), 1);
                                        ::close(fd);
                                    });
        ASSERT_EQ(r.status, 0) << "change after " << step << "/20 of a run\n" << r.out << r.err;
        // Both versions hold n records, so the printed text is the same whichever one was read.
        EXPECT_EQ(r.out, head_order(2, "in.csv", "out.csv") + counts_order(n));
        const std::string& got = r.files.at("out.csv");
        EXPECT_TRUE(got == before || got == after) << "change after " << step << "/20 of a run: a mixed output";
        // Either version is accepted at any moment, so without this count the test could pass even
        // if no change ever reached the program.
        saw_after += got == after;
    }
    // The first change comes before the program has read anything.
    EXPECT_GT(saw_after, 0);
}

// A change that keeps what a weaker check compares, the record count and a sum of key x
// (2i + 1) over the records: the planning units of the last two records move by +(2n - 1) and
// -(2n - 3), in one write, at moments spread over the run. The output must still be the sort
// of one version, never the records of the new one in the order of the old.
TEST(ReadTwice, AnEditThatKeepsAWeightedSumOfTheKeysIsSeen) {
    const long n = 400000;                    // about 6 MB, past the size read twice
    std::vector<std::vector<long>> old_recs;  // species, pu, record number
    for (long i = 0; i < n; ++i) old_recs.push_back({i % 1000, i < n - 2 ? 1000000 + i * 7919 % 8000000 : 5000000, i});
    std::vector<std::vector<long>> new_recs = old_recs;
    new_recs[n - 2][1] += 2 * n - 1;
    new_recs[n - 1][1] -= 2 * n - 3;
    auto sorted = [&](std::vector<std::vector<long>> a) {
        plain_heap_sort(a, [](const std::vector<long>& r) { return r[1]; });
        return relational_text(a, kRel);
    };
    const std::string in = relational_text(old_recs, "h\n"), edited = relational_text(new_recs, "h\n");
    ASSERT_EQ(in.size(), edited.size());
    const std::size_t from = std::mismatch(in.begin(), in.end(), edited.begin()).first - in.begin();
    const std::size_t to = in.size() - (std::mismatch(in.rbegin(), in.rend(), edited.rbegin()).first - in.rbegin());
    const std::string before = sorted(old_recs), after = sorted(new_recs);

    const auto start = std::chrono::steady_clock::now();
    const Result plain = run_zorbel(zorbel_binary(), {"2", "in.csv", "out.csv"}, {{"in.csv", in}});
    const auto run_time = std::chrono::steady_clock::now() - start;
    ASSERT_EQ(plain.status, 0) << plain.out << plain.err;
    ASSERT_TRUE(plain.files.at("out.csv") == before);
    for (int step = 1; step <= 24; ++step) {
        const Result r =
            run_zorbel(zorbel_binary(), {"2", "in.csv", "out.csv"}, {{"in.csv", in}}, false, [&](const fs::path& work) {
                std::this_thread::sleep_for(run_time * step / 24);
                const int fd = ::open((work / "in.csv").c_str(), O_WRONLY);
                ASSERT_GE(fd, 0);
                const ssize_t written = ::pwrite(fd, edited.data() + from, to - from, static_cast<off_t>(from));
                ASSERT_EQ(written, static_cast<ssize_t>(to - from));
                ::close(fd);
            });
        ASSERT_EQ(r.status, 0) << "change after " << step << "/24 of a run\n" << r.out << r.err;
        const std::string& got = r.files.at("out.csv");
        EXPECT_TRUE(got == before || got == after) << "change after " << step << "/24 of a run: a mixed output";
    }
}

// The two ways that only files of a certain shape take, each against the plain sort: a file a
// little under the size whose keys are read first, with records enough for the writer beside
// the sort; and a file past it whose first block, of long lines, foretells far fewer records
// than follow, so that the reading of its keys gives way to one reading of the whole records.
TEST(SortPaths, ReadOnceWithTheTailWriterAndKeysFirstGivingWay) {
    struct Shape {
        const char* name;
        long long_lines;  // first, each with a 4th cell of 64 KB, more than the largest first block
        long short_lines;
    };
    const Shape shapes[] = {{"200 000 records in under 4 MB", 0, 200000},
                            {"68 MB of long lines, then short ones", 1040, 100000}};
    const std::string filler(std::size_t{1} << 16, 'x');
    for (const Shape& shape : shapes) {
        SCOPED_TRACE(shape.name);
        std::vector<std::vector<long>> recs;  // species, pu, record number
        std::string in = "h\n";
        for (long i = 0; i < shape.long_lines + shape.short_lines; ++i) {
            recs.push_back({i % 997, i * 7919 % 100003, i});
            in += std::to_string(recs[i][0]) + "," + std::to_string(recs[i][1]) + "," + std::to_string(i);
            in += i < shape.long_lines ? "," + filler + "\n" : "\n";
        }
        if (shape.long_lines == 0) {
            ASSERT_LT(in.size(), std::size_t{4} << 20);
        }
        const Result r = run_zorbel(zorbel_binary(), {"2", "in.csv", "out.csv"}, {{"in.csv", in}});
        plain_heap_sort(recs, [](const std::vector<long>& rec) { return rec[1]; });
        ASSERT_EQ(r.status, 0) << r.out << r.err;
        EXPECT_EQ(r.out, ok_order(2, static_cast<long>(recs.size())));
        EXPECT_TRUE(r.files.at("out.csv") == relational_text(recs, kRel)) << "output differs";
    }
}

// ---- the trace ---------------------------------------------------------------------------

TEST(SortTrace, SwapsInBothPhases) {
    // Follows the same steps as plain_heap_sort, with indexes counted from 0 and records shown as
    // amount, pu, species after the swap. The sift over 0 to 3 meets pu 20 at both children and
    // takes the right one, index 2. The sift over 0 to 1 has pu 10 twice and swaps nothing.
    // Amounts here have six decimals even when whole, so 7 reads 7.000000, unlike in the output
    // file.
    const std::string five =
        "main start\n\n"
        "heapSort_PUorder start, array size is 5\n"
        "siftDown_PUorder start 1 4\n"
        "siftDown_PUorder swap 1 : 7.000000,30,4  3 : -inf,10,2\n"
        "siftDown_PUorder end\n"
        "siftDown_PUorder start 0 4\n"
        "siftDown_PUorder swap 0 : 7.000000,30,4  1 : 2.500000,20,1\n"
        "siftDown_PUorder end\n"
        "heapSort_PUorder swap 0 : 0.125000,10,5  4 : 7.000000,30,4\n"
        "siftDown_PUorder start 0 3\n"
        "siftDown_PUorder swap 0 : -0.000000,20,3  2 : 0.125000,10,5\n"
        "siftDown_PUorder end\n"
        "heapSort_PUorder swap 0 : -inf,10,2  3 : -0.000000,20,3\n"
        "siftDown_PUorder start 0 2\n"
        "siftDown_PUorder swap 0 : 2.500000,20,1  1 : -inf,10,2\n"
        "siftDown_PUorder end\n"
        "heapSort_PUorder swap 0 : 0.125000,10,5  2 : 2.500000,20,1\n"
        "siftDown_PUorder start 0 1\n"
        "siftDown_PUorder end\n"
        "heapSort_PUorder swap 0 : -inf,10,2  1 : 0.125000,10,5\n"
        "siftDown_PUorder start 0 0\n"
        "siftDown_PUorder end\n"
        "heapSort_PUorder end\n"
        "\nmain end\n";
    // The final true picks the debug build, which leaves debug_log.txt as one more file to
    // compare. A single record gives only the start and end lines, since neither loop of the sort
    // is entered. In the usage error case no written file is listed, so a log left behind would
    // fail it.
    const Case cases[] = {
        {"both phases swap, equal keys, -inf and a tiny negative", {"2", "in.csv", "out.csv"},
         {{"in.csv", "h\n1,20,2.5\n2,10,-1e400\n3,20,-1e-300\n4,30,7\n5,10,0.125\n"}}, ok_order(2, 5), 0,
         {{"out.csv", kRel + "2,10,-inf\n5,10,0.125000\n1,20,2.500000\n3,20,-0.000000\n4,30,7\n"},
          {"debug_log.txt", five}}, true},
        {"one record: no sift at all", {"2", "in.csv", "out.csv"}, {{"in.csv", "h\n1,30,5\n"}}, ok_order(2, 1), 0,
         {{"out.csv", kRel + "1,30,5\n"},
          {"debug_log.txt", "main start\n\nheapSort_PUorder start, array size is 1\nheapSort_PUorder end\n\nmain end\n"}},
         true},
        {"type 5 without its value after the log: the log removed", {"5", "in.csv", "out.csv"},
         {{"in.csv", "pu,a\n1,2\n"}}, kBanner, 1, {}, true, kUsage},
    };
    for (const Case& c : cases) check(c);
}

// ---- files: same file, folders, replacing, write errors ---------------------------------

TEST(SameFileAndFolders, CheckedBeforeAnythingIsCreated) {
    const std::string tab = "pu,a\n1,2\n";
    // Every refused run lists no written files, so old outputs must survive and no half of a type
    // 5 pair may appear. A missing input is reported before the same-file check. The name file
    // goes in the output's own folder, so the folder data/spname_out.csv/ blocks it and
    // data/out.csv must not be left either. The old contents of 70000 bytes are longer than the
    // new ones, so an overwrite without truncation would leave a visible tail.
    const Case cases[] = {
        {"output a hard link to the input", {"1", "in.csv", "hard.csv"}, {{"in.csv", tab}, {"hard.csv=", "in.csv"}},
         head1("in.csv", "hard.csv") + aborting("input and output matrix files are the same file hard.csv"), 1, {}},
        {"output spelled through another folder", {"3", "in.csv", "sub/../in.csv"}, {{"in.csv", kRelIn}, {"sub/", ""}},
         head_order(3, "in.csv", "sub/../in.csv") +
             aborting("input and output matrix files are the same file sub/../in.csv"), 1, {}},
        {"missing input named as output too", {"3", "no.csv", "no.csv"}, {},
         head_order(3, "no.csv", "no.csv") + aborting("input matrix file no.csv not found"), 1, {}},
        {"type 5: an existing output kept when the name file is the input", {"5", "in.csv", "out.csv", "1"},
         {{"in.csv", tab}, {"out.csv", "keep"}, {"spname_out.csv=", "in.csv"}},
         head5("in.csv", "out.csv", "1", false, false) +
             aborting("input and output matrix files are the same file spname_out.csv"), 1, {}},
        {"type 5: name file cannot be made in the output's folder, the output not made",
         {"5", "in.csv", "data/out.csv", "1", "s"}, {{"in.csv", tab}, {"data/", ""}, {"data/spname_out.csv/", ""}},
         head5("in.csv", "data/out.csv", "1", true, false) +
             aborting("cannot create output matrix file data/spname_out.csv"), 1, {}},
        {"type 5: output is a folder name", {"5", "in.csv", "d/", "1"}, {{"in.csv", tab}, {"d/", ""}},
         head5("in.csv", "d/", "1", false, false) + aborting("cannot create output matrix file d/"), 1, {}},
        {"outputs replaced whole", {"5", "in.csv", "out.csv", "1"},
         {{"in.csv", tab}, {"out.csv", std::string(70000, 'x')}, {"spname_out.csv", std::string(70000, 'y')}},
         head5("in.csv", "out.csv", "1", false, false) + counts(1, 1, 1), 0,
         {{"out.csv", kRel + "1,1,2\n"}, {"spname_out.csv", kNames + "1,a\n"}}},
        {"a missing input leaves an old output alone", {"1", "no.csv", "out.csv"}, {{"out.csv", "old"}},
         head1("no.csv", "out.csv") + aborting("input matrix file no.csv not found"), 1, {}},
    };
    for (const Case& c : cases) check(c);
}

TEST(WriteErrors, OrderOutputsAndTheNameFile) {
    // On /dev/full opening succeeds and writing fails as on a full disk. This reaches the "cannot
    // write" message rather than "cannot create", and systems without the device skip the test.
    if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
    // The device entry is expected back as it was given, so a run that replaced out.csv with a
    // regular file would fail.
    auto with = [](const std::string& in) { return Files{{"in.csv", in}, {"out.csv@", "/dev/full"}}; };
    // In the type 5 case spname_out.csv is not among the expected files: a failed output must not
    // leave its name file behind.
    const Case cases[] = {
        {"type 5 output, the name file not put in place", {"5", "in.csv", "out.csv", "1"}, with("pu,a\n1,2\n"),
         head5("in.csv", "out.csv", "1", false, false) + aborting("cannot write output matrix file out.csv"), 1, {}},
        {"type 2 output", {"2", "in.csv", "out.csv"}, with(kRelIn),
         head_order(2, "in.csv", "out.csv") + aborting("cannot write output matrix file out.csv"), 1, {}},
        {"type 4 output", {"4", "in.csv", "out.csv"}, with(kRelIn),
         head_order(4, "in.csv", "out.csv") + aborting("cannot write output matrix file out.csv"), 1, {}},
    };
    for (const Case& c : cases) check(c);
}

}  // namespace

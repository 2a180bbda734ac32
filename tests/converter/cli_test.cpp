// zorbel through its command line: arguments and input files in, then standard output,
// standard error, exit status and every file left in the working folder, byte for byte.
#include <gtest/gtest.h>

#include "cli_harness.h"

#include <fcntl.h>
#include <sched.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

using namespace zorbel_cli;



// Row 11 starts with an empty cell and row 12 ends in them. Type 5 reads ",," as ",0,", so the 1
// in row 11 belongs to glider, and with base 1 it is written as species 2. The amount 20000
// becomes exactly 2 in the hectares case, which shows a whole result written without decimals.
const std::string kTab5 = "PUID,koala,glider,owl\n10,0,3.5,12\n11,,1,0\n12,20000,,\n";
// The species run 1, 2, 3 while the planning units run 30, 10, 20, so sorting by either key gives
// a different file and a mix-up of the two columns shows.
const std::string kRelIn = "species,pu,amount\n1,30,5\n2,10,0.5\n3,20,0\n";
// Amounts here are in output form: 0.5 has become 0.500000, while whole amounts keep no decimals.
// The type 3 cases take this text as their input and must get the species order back.
const std::string kRelByPu = "species,pu,amount\n2,10,0.500000\n3,20,0\n1,30,5\n";

// A header of n species ids 1..n and one data line with amount i+1 for species i: a line
// far longer than any fixed line buffer.
std::string wide_tabular(int n) {
    // For n = 3 this gives "pu,1,2,3" over "7,1,2,3", so the planning unit is 7 and each amount
    // equals its species id.
    std::string h = "pu", d = "7";
    for (int i = 1; i <= n; ++i) {
        h.append(",").append(std::to_string(i));
        d.append(",").append(std::to_string(i));
    }
    return h + "\n" + d + "\n";
}

// The type 1 output expected for wide_tabular(n). Amounts start at 1, so no cell is dropped as
// zero and there are exactly n records: for n = 2, "1,7,1" and "2,7,2" under the header.
std::string wide_relational(int n) {
    std::string r = kRel;
    for (int i = 1; i <= n; ++i) r.append(std::to_string(i)).append(",7,").append(std::to_string(i)).append("\n");
    return r;
}

// The cases are filled in by position, so a new field in the middle would shift the values of each
// table below. debug_build stands last with a default so that only the cases for the debug build
// have to give it.
struct Case {
    const char* name;
    std::vector<std::string> args;
    Files inputs;
    std::string out;
    std::string err;
    int status;
    Files written;  // files the run leaves beside the inputs (which must stay unchanged)
    bool debug_build = false;
};

// Runs one case in a fresh folder and compares everything it left. The checks are EXPECT rather
// than ASSERT, so a wrong exit status still lets the text and file differences be reported in the
// same run.
void check(const Case& c) {
    SCOPED_TRACE(c.name);
    Result r = run_zorbel(zorbel_binary(c.debug_build), c.args, c.inputs);
    EXPECT_EQ(r.out, c.out);
    EXPECT_EQ(r.err, c.err);
    EXPECT_EQ(r.status, c.status);
    // The listing must equal this map entry for entry, so a changed input or a leftover temporary
    // file fails the case. Folders are listed too: a case that writes to data/out.csv has to name
    // "data/" among its inputs. Symbolic links come back under their "@" name with the target as
    // content, but a hard link given as "name=" comes back as a plain file and would not match its
    // own entry.
    Files expected = c.inputs;
    // Assignment by key lets a written file replace an input entry of the same name instead of
    // clashing with it.
    for (const auto& [k, v] : c.written) expected[k] = v;
    EXPECT_EQ(r.files, expected);
}

// ---- command line --------------------------------------------------------------------

TEST(Cli, CommandLine) {
    // Most refusals are given a readable input file, so the usage text they expect can only come
    // from the arguments and not from a missing file.
    const Files rel = {{"a.csv", kRelIn}};
    // Numbers in arguments are read as a prefix: "0x2" stops at the x and gives 0, "2x" gives 2,
    // and leading white space and a plus sign are passed over. A refused command line puts the
    // banner on standard output, the usage on standard error and exits with 1. The base 3000000000
    // is held at 2147483647, yet the second species must then be 2147483648, so the sum of base
    // and column has to be formed in more than 32 bits.
    const Case cases[] = {
        {"no arguments", {}, {}, kBanner, kUsage, 1, {}},
        {"two arguments", {"1", "in.csv"}, {}, kBanner, kUsage, 1, {}},
        {"type 0", {"0", "a.csv", "b.csv"}, rel, kBanner, kUsage, 1, {}},
        {"type 6", {"6", "a.csv", "b.csv"}, rel, kBanner, kUsage, 1, {}},
        {"type -1", {"-1", "a.csv", "b.csv"}, rel, kBanner, kUsage, 1, {}},
        {"type 0x2 reads 0", {"0x2", "a.csv", "b.csv"}, rel, kBanner, kUsage, 1, {}},
        {"type without digits", {"two", "a.csv", "b.csv"}, rel, kBanner, kUsage, 1, {}},
        {"type 2x reads 2", {"2x", "a.csv", "b.csv"}, rel, head_order(2, "a.csv", "b.csv") + counts_order(3), "", 0,
         {{"b.csv", kRelByPu}}},
        {"type +2 with white space", {" \t+2", "a.csv", "b.csv"}, rel,
         head_order(2, "a.csv", "b.csv") + counts_order(3), "", 0, {{"b.csv", kRelByPu}}},
        {"type past 32 bits saturates", {"99999999999", "a.csv", "b.csv"}, rel, kBanner, kUsage, 1, {}},
        {"extra arguments ignored", {"2", "a.csv", "b.csv", "extra", "more"}, rel,
         head_order(2, "a.csv", "b.csv") + counts_order(3), "", 0, {{"b.csv", kRelByPu}}},
        {"type 5 without its value", {"5", "in.csv", "out.csv"}, {{"in.csv", kTab5}}, kBanner, kUsage, 1, {}},
        {"type 5 value abc reads 0", {"5", "in.csv", "out.csv", "abc"}, {{"in.csv", "pu,a\n1,2\n"}},
         head5("in.csv", "out.csv", "0", false, false) + counts(1, 1, 1), "", 0,
         {{"out.csv", kRel + "0,1,2\n"}, {"spname_out.csv", kNames + "0,a\n"}}},
        {"type 5 value saturates", {"5", "in.csv", "out.csv", "3000000000"}, {{"in.csv", "pu,a,b\n1,2,3\n"}},
         head5("in.csv", "out.csv", "2147483647", false, false) + counts(2, 1, 2), "", 0,
         {{"out.csv", kRel + "2147483647,1,2\n2147483648,1,3\n"},
          {"spname_out.csv", kNames + "2147483647,a\n2147483648,b\n"}}},
        {"argument of any length", {"2", "a.csv", std::string(200, 'o') + ".csv"}, rel,
         head_order(2, "a.csv", std::string(200, 'o') + ".csv") + counts_order(3), "", 0,
         {{std::string(200, 'o') + ".csv", kRelByPu}}},
    };
    for (const Case& c : cases) check(c);
}

// ---- tabular to relational, type 1 ---------------------------------------------------

TEST(TabularCli, Type1) {
    // The ids 1, 2, 5 have a gap, so writing a column's position in place of its id would show.
    // Type 1 does not fill empty cells: in "11,,1,0" the 1 is the first cell after the planning
    // unit and goes to species 1.
    const std::string h = "puid,1,2,5\n";
    // A header such as "pu.id,4,6" is cut at the full stop, and "id" becomes a species cell that
    // reads as id 0, which makes three species. In the number forms, 0.0000001 is above 0 and so
    // keeps its record although it prints as 0.000000; the words inf and nan give no record, while
    // 1e400 overflows to inf and gives one. Cells past the last species are counted whatever they
    // hold: 12 in the first line of zeros and 23 in the second make the 35 reported.
    const Case cases[] = {
        {"amounts above 0 written",
         {"1", "in.csv", "out.csv"},
         {{"in.csv", h + "10,0,3.5,12\n11,,1,0\n"}},
         head1("in.csv", "out.csv") + counts(3, 2, 3),
         "",
         0,
         {{"out.csv", kRel + "2,10,3.500000\n5,10,12\n1,11,1\n"}}},
        {"header only", {"1", "in.csv", "out.csv"}, {{"in.csv", h}}, head1("in.csv", "out.csv") + counts(0, 0, 3), "",
         0, {{"out.csv", kRel}}},
        {"empty file has no species", {"1", "in.csv", "out.csv"}, {{"in.csv", ""}},
         head1("in.csv", "out.csv") + counts(0, 0, 0), "", 0, {{"out.csv", kRel}}},
        {"header cut at the full stop",
         {"1", "in.csv", "out.csv"},
         {{"in.csv", "pu.id,4,6\n1,1,2,3\n"}},
         head1("in.csv", "out.csv") + counts(3, 1, 3),
         "",
         0,
         {{"out.csv", kRel + "0,1,1\n4,1,2\n6,1,3\n"}}},
        {"number forms",
         {"1", "in.csv", "out.csv"},
         {{"in.csv", "pu,1,2,3,4,5,6,7,8,9,10,11,12\n"
                     "10.7,0.0000001,-4,1e,0x10,inf,nan,+2.5,1e400,.5,3000000000,abc,-0\n"}},
         head1("in.csv", "out.csv") + counts(6, 1, 12),
         "",
         0,
         {{"out.csv", kRel + "1,10,0.000000\n3,10,1\n7,10,2.500000\n8,10,inf\n9,10,0.500000\n10,10,3000000000\n"}}},
        {"ids saturate",
         {"1", "in.csv", "out.csv"},
         {{"in.csv", "pu,99999999999,-99999999999\n88888888888,1,2\n"}},
         head1("in.csv", "out.csv") + counts(2, 1, 2),
         "",
         0,
         {{"out.csv", kRel + "2147483647,2147483647,1\n-2147483648,2147483647,2\n"}}},
        {"other delimiters",
         {"1", "in.csv", "out.csv"},
         {{"in.csv", "pu;1 2\t3|4\n9;1:2^3*4\n"}},
         head1("in.csv", "out.csv") + counts(4, 1, 4),
         "",
         0,
         {{"out.csv", kRel + "1,9,1\n2,9,2\n3,9,3\n4,9,4\n"}}},
        {"CR LF lines",
         {"1", "in.csv", "out.csv"},
         {{"in.csv", "pu,1,2\r\n5,1.5,2\r\n6,0,3\r\n"}},
         head1("in.csv", "out.csv") + counts(3, 2, 2),
         "",
         0,
         {{"out.csv", kRel + "1,5,1.500000\n2,5,2\n2,6,3\n"}}},
        {"a lone CR stays in the cell",
         {"1", "in.csv", "out.csv"},
         {{"in.csv", "pu,1,2\n5,\r4,2\r\r\n"}},
         head1("in.csv", "out.csv") + counts(2, 1, 2),
         "",
         0,
         {{"out.csv", kRel + "1,5,4\n2,5,2\n"}}},
        {"lines without cells skipped",
         {"1", "in.csv", "out.csv"},
         {{"in.csv", "pu,1\n\n5,2\n,,\n \t\n\r\n.,3\n"}},
         head1("in.csv", "out.csv") + counts(2, 2, 1),
         "",
         0,
         {{"out.csv", kRel + "1,5,2\n1,0,3\n"}}},
        {"last line without line end",
         {"1", "in.csv", "out.csv"},
         {{"in.csv", "pu,1\n5,2"}},
         head1("in.csv", "out.csv") + counts(1, 1, 1),
         "",
         0,
         {{"out.csv", kRel + "1,5,2\n"}}},
        {"cells beyond the species ignored",
         {"1", "in.csv", "out.csv"},
         {{"in.csv", "pu,1,2\n5,1,2,3,0\n6,1\n7,0,0,x\n"}},
         head1("in.csv", "out.csv") + counts(3, 3, 2) + "3 cells beyond the last species column were ignored\n",
         "",
         0,
         {{"out.csv", kRel + "1,5,1\n2,5,2\n1,6,1\n"}}},
        {"short amounts written as the six-decimal form of their value",
         {"1", "in.csv", "out.csv"},
         {{"in.csv", "pu,1,2,3,4,5,6,7,8,9,10,11\n"
                     "1,0.50,12.,12.000,007,123456789.123456,1234567890,0.0000001,0.000001,5.0001,0.0,99.990\n"}},
         head1("in.csv", "out.csv") + counts(10, 1, 11),
         "",
         0,
         {{"out.csv", kRel + "1,1,0.500000\n2,1,12\n3,1,12\n4,1,7\n5,1,123456789.123456\n6,1,1234567890\n"
                             "7,1,0.000000\n8,1,0.000001\n9,1,5.000100\n11,1,99.990000\n"}}},
        {"runs of zeros counted cell by cell past the last species",
         {"1", "in.csv", "out.csv"},
         {{"in.csv", "pu,1,2,3\n5,0,0,4,0,0,0,0,0,0,0,0,0,0,0,0\n"
                     "6,0,0,0,0,0,0,0,0,0,0,7,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0\n"}},
         head1("in.csv", "out.csv") + counts(1, 2, 3) + "35 cells beyond the last species column were ignored\n",
         "",
         0,
         {{"out.csv", kRel + "3,5,4\n"}}},
        {"planning units counted per line, not per id",
         {"1", "in.csv", "out.csv"},
         {{"in.csv", "pu,1\n5,1\n5,2\n"}},
         head1("in.csv", "out.csv") + counts(2, 2, 1),
         "",
         0,
         {{"out.csv", kRel + "1,5,1\n1,5,2\n"}}},
        {"long lines read whole",
         {"1", "in.csv", "out.csv"},
         {{"in.csv", wide_tabular(3000)}},
         head1("in.csv", "out.csv") + counts(3000, 1, 3000),
         "",
         0,
         {{"out.csv", wide_relational(3000)}}},
    };
    for (const Case& c : cases) check(c);
}

// ---- tabular to relational, type 5 ---------------------------------------------------

TEST(TabularCli, Type5) {
    // In "5,,,7" the filled zeros put 7 at index 2, so base 100 gives 102. In "6, ,7" the commas
    // are not adjacent, the space is only a delimiter, and 7 lands on index 0. The line ",," is
    // skipped and not counted, although filling it would produce a cell. The header is not filled:
    // 25000 commas before x still make x species 0, while the same commas in the data line push 9
    // to index 24999, and that record is written although the header has one species.
    const Case cases[] = {
        {"worked example",
         {"5", "in.csv", "out.csv", "1"},
         {{"in.csv", kTab5}},
         head5("in.csv", "out.csv", "1", false, false) + counts(4, 3, 3),
         "",
         0,
         {{"out.csv", kRel + "2,10,3.500000\n3,10,12\n2,11,1\n1,12,20000\n"},
          {"spname_out.csv", kNames + "1,koala\n2,glider\n3,owl\n"}}},
        {"worked example, headers suppressed, hectares",
         {"5", "in.csv", "out.csv", "1", "x", "x"},
         {{"in.csv", kTab5}},
         head5("in.csv", "out.csv", "1", true, true) + counts(4, 3, 3),
         "",
         0,
         {{"out.csv", "2,10,0.000350\n3,10,0.001200\n2,11,0.000100\n1,12,2\n"},
          {"spname_out.csv", "1,koala\n2,glider\n3,owl\n"}}},
        {"any fifth argument suppresses",
         {"5", "in.csv", "out.csv", "10", "no"},
         {{"in.csv", "pu,a\n1,2\n"}},
         head5("in.csv", "out.csv", "10", true, false) + counts(1, 1, 1),
         "",
         0,
         {{"out.csv", "10,1,2\n"}, {"spname_out.csv", "10,a\n"}}},
        {"a run of zeros, then adjacent commas",
         {"5", "in.csv", "out.csv", "1"},
         {{"in.csv", "pu,a,b,c,d,e,f,g,h,i,j,k\n1,0,0,0,0,0,0,0,0,,5,0\n2,0,0,0,0,0,0,0,0,0,0,6,\n"}},
         head5("in.csv", "out.csv", "1", false, false) + counts(2, 2, 11),
         "",
         0,
         {{"out.csv", kRel + "10,1,5\n11,2,6\n"},
          {"spname_out.csv", kNames + "1,a\n2,b\n3,c\n4,d\n5,e\n6,f\n7,g\n8,h\n9,i\n10,j\n11,k\n"}}},
        {"adjacent commas filled, spaced ones not",
         {"5", "in.csv", "out.csv", "100"},
         {{"in.csv", "pu,a,b,c\n5,,,7\n6, ,7\n,,8\n,,\n"}},
         head5("in.csv", "out.csv", "100", false, false) + counts(3, 3, 3),
         "",
         0,
         {{"out.csv", kRel + "102,5,7\n100,6,7\n100,0,8\n"}, {"spname_out.csv", kNames + "100,a\n101,b\n102,c\n"}}},
        {"names split at delimiters, full stop kept",
         {"5", "in.csv", "out.csv", "0"},
         {{"in.csv", "pu.id,Koala habitat,sp.1\r\n1,1,2,3,4\r\n"}},
         head5("in.csv", "out.csv", "0", false, false) + counts(4, 1, 4),
         "",
         0,
         {{"out.csv", kRel + "0,1,1\n1,1,2\n2,1,3\n3,1,4\n"},
          {"spname_out.csv", kNames + "0,id\n1,Koala\n2,habitat\n3,sp.1\n"}}},
        {"header only",
         {"5", "in.csv", "out.csv", "1"},
         {{"in.csv", "PUID,koala,glider\n"}},
         head5("in.csv", "out.csv", "1", false, false) + counts(0, 0, 2),
         "",
         0,
         {{"out.csv", kRel}, {"spname_out.csv", kNames + "1,koala\n2,glider\n"}}},
        {"empty file",
         {"5", "in.csv", "out.csv", "1"},
         {{"in.csv", ""}},
         head5("in.csv", "out.csv", "1", false, false) + counts(0, 0, 0),
         "",
         0,
         {{"out.csv", kRel}, {"spname_out.csv", kNames}}},
        {"a CR without LF at the end stays",
         {"5", "in.csv", "out.csv", "1"},
         {{"in.csv", "pu,a,b\r"}},
         head5("in.csv", "out.csv", "1", false, false) + counts(0, 0, 2),
         "",
         0,
         {{"out.csv", kRel}, {"spname_out.csv", kNames + "1,a\n2,b\r\n"}}},
        {"species name file in the output's folder",
         {"5", "in.csv", "data/out.csv", "1"},
         {{"in.csv", "pu,a\n1,2\n"}, {"data/", ""}},
         head5("in.csv", "data/out.csv", "1", false, false) + counts(1, 1, 1),
         "",
         0,
         {{"data/out.csv", kRel + "1,1,2\n"}, {"data/spname_out.csv", kNames + "1,a\n"}}},
        {"species name file beside ./out.csv",
         {"5", "in.csv", "./out.csv", "1"},
         {{"in.csv", "pu,a\n1,2\n"}},
         head5("in.csv", "./out.csv", "1", false, false) + counts(1, 1, 1),
         "",
         0,
         {{"out.csv", kRel + "1,1,2\n"}, {"spname_out.csv", kNames + "1,a\n"}}},
        {"names in UTF-8, beyond any one code page",
         {"5", "données/α中.csv", "ü/β.csv", "1"},
         {{"données/", ""}, {"données/α中.csv", "pu,a\n1,2\n"}, {"ü/", ""}},
         head5("données/α中.csv", "ü/β.csv", "1", false, false) + counts(1, 1, 1),
         "",
         0,
         {{"ü/β.csv", kRel + "1,1,2\n"}, {"ü/spname_β.csv", kNames + "1,a\n"}}},
        {"long header and line",
         {"5", "in.csv", "out.csv", "0", "s"},
         {{"in.csv", "pu" + std::string(25000, ',') + "x\n3" + std::string(25000, ',') + "9\n"}},
         head5("in.csv", "out.csv", "0", true, false) + counts(1, 1, 1),
         "",
         0,
         {{"out.csv", "24999,3,9\n"}, {"spname_out.csv", "0,x\n"}}},
    };
    for (const Case& c : cases) check(c);
}

// ---- order conversions ---------------------------------------------------------------

TEST(Cli, OrderConversions) {
    // Order conversions keep records with zero, negative and infinite amounts, unlike types 1 and
    // 5. Missing cells read as 0, so the line "6" becomes 6,0,0, and cells after the third are
    // ignored. Equal keys must come out as the heap sort leaves them: species 1, 2, 3 with
    // planning unit 5 are written as 1, 3, 2, so a stable sort would fail here.
    const Case cases[] = {
        {"type 2 worked example", {"2", "in.csv", "out.csv"}, {{"in.csv", kRelIn}},
         head_order(2, "in.csv", "out.csv") + counts_order(3), "", 0, {{"out.csv", kRelByPu}}},
        {"type 4 reads pu first", {"4", "in.csv", "out.csv"}, {{"in.csv", "pu,species,amount\n30,1,5\n10,2,0.5\n20,3,0\n"}},
         head_order(4, "in.csv", "out.csv") + counts_order(3), "", 0, {{"out.csv", kRelByPu}}},
        {"type 3 by species", {"3", "in.csv", "out.csv"}, {{"in.csv", kRelByPu}},
         head_order(3, "in.csv", "out.csv") + counts_order(3), "", 0,
         {{"out.csv", "species,pu,amount\n1,30,5\n2,10,0.500000\n3,20,0\n"}}},
        {"header only", {"2", "in.csv", "out.csv"}, {{"in.csv", "species,pu,amount\n"}},
         head_order(2, "in.csv", "out.csv") + counts_order(0), "", 0, {{"out.csv", kRel}}},
        {"empty file", {"3", "in.csv", "out.csv"}, {{"in.csv", ""}},
         head_order(3, "in.csv", "out.csv") + counts_order(0), "", 0, {{"out.csv", kRel}}},
        {"already in order", {"2", "in.csv", "out.csv"}, {{"in.csv", "h\n1,10,1\n1,20,2\n1,30,3\n"}},
         head_order(2, "in.csv", "out.csv") + counts_order(3), "", 0, {{"out.csv", kRel + "1,10,1\n1,20,2\n1,30,3\n"}}},
        {"equal keys in the sort's own order", {"2", "in.csv", "out.csv"},
         {{"in.csv", "h\n1,5,0\n2,5,0\n3,5,0\n4,30,1\n5,10,1\n6,30,1\n7,10,1\n"}},
         head_order(2, "in.csv", "out.csv") + counts_order(7), "", 0,
         {{"out.csv", kRel + "1,5,0\n3,5,0\n2,5,0\n5,10,1\n7,10,1\n4,30,1\n6,30,1\n"}}},
        {"every amount written", {"2", "in.csv", "out.csv"}, {{"in.csv", "h\n1,2,0\n1,1,-2.5\n1,3,-0\n1,4,3000000000\n1,5,1e400\n"}},
         head_order(2, "in.csv", "out.csv") + counts_order(5), "", 0,
         {{"out.csv", kRel + "1,1,-2.500000\n1,2,0\n1,3,0\n1,4,3000000000\n1,5,inf\n"}}},
        {"other delimiters, extra cells, missing cells", {"2", "in.csv", "out.csv"},
         {{"in.csv", "h\n1;30;5\n2\t20\t4\n3 10 3 99 98\n4,5\n6\nx,y,z\n"}},
         head_order(2, "in.csv", "out.csv") + counts_order(6), "", 0,
         {{"out.csv", kRel + "0,0,0\n6,0,0\n4,5,0\n3,10,3\n2,20,4\n1,30,5\n"}}},
        {"lines without cells skipped, CR LF", {"2", "in.csv", "out.csv"},
         {{"in.csv", "h\r\n1,30,5\r\n\r\n,,\r\n2,10,0.5\r\n\n"}},
         head_order(2, "in.csv", "out.csv") + counts_order(2), "", 0,
         {{"out.csv", kRel + "2,10,0.500000\n1,30,5\n"}}},
        {"output to a device", {"2", "in.csv", "/dev/null"}, {{"in.csv", kRelIn}},
         head_order(2, "in.csv", "/dev/null") + counts_order(3), "", 0, {}},
        {"long line is one record", {"2", "in.csv", "out.csv"},
         {{"in.csv", "h\n1,2," + std::string(300, '1') + "\n" + "1,1,1" + std::string(600, ' ') + "7\n"}},
         head_order(2, "in.csv", "out.csv") + counts_order(2), "", 0,
         {{"out.csv", kRel + "1,1,1\n1,2," + std::string("111111111111111116944973361689380027633829842345351017212872679501311384220989799531819041675605318227078271536987097575215835915040047841738310242754078553649820800102952867081981137088309787784374328137218977771675679893218626764452739193642238054953250976535561871426457296608021820762828822282240") + "\n"}}},
    };
    for (const Case& c : cases) check(c);
}

// /dev/stdout leads to whatever standard output is, here a regular file: the output is
// written into it directly (never put in its place as a new file), from its start, and what
// the program prints goes there too, over the output's first bytes.
TEST(Cli, OutputToStandardOutputThatIsAFile) {
    if (std::getenv("ZORBEL_CLI_RUNNER")) GTEST_SKIP() << "a POSIX name";
    // The first species is 0 in each line, so the type 1 run writes one record per planning unit,
    // all for species 2. For type 2 the planning units run down from 40 to 1; they are all
    // different, so the expected order is simply ascending.
    std::string tab = "pu,1,2\n", rel = "h\n", by_pu = kRel, rel_out = kRel;
    for (int i = 1; i <= 40; ++i) {
        tab += std::to_string(i) + ",0,2.5\n";
        rel_out += "2," + std::to_string(i) + ",2.500000\n";
        rel += "1," + std::to_string(41 - i) + ",7.25\n";
        by_pu += "1," + std::to_string(i) + ",7.250000\n";
    }
    const struct {
        std::vector<std::string> args;
        std::string input, printed, output;
    } cases[] = {
        {{"1", "in.csv", "/dev/stdout"}, tab, head1("in.csv", "/dev/stdout") + counts(40, 40, 2), rel_out},
        {{"2", "in.csv", "/dev/stdout"}, rel, head_order(2, "in.csv", "/dev/stdout") + counts_order(40), by_pu},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args[0]);
        // The output has to be longer than the printed text: otherwise the prints would cover all
        // of it and nothing of the output would be left to compare. A shorter output would also
        // make the substr below throw.
        ASSERT_GT(c.output.size(), c.printed.size());
        Result r = run_zorbel(zorbel_binary(), c.args, {{"in.csv", c.input}});
        // The harness opens standard output without O_APPEND, so the program's own prints start at
        // offset 0 of the file that already holds the output. If they take p bytes, the file must
        // read as those p bytes followed by the output from byte p on.
        EXPECT_EQ(r.out, c.printed + c.output.substr(c.printed.size()));
        EXPECT_EQ(r.status, 0);
        // The output went to the redirected file outside the working folder, so the input must be
        // the one entry left in it.
        EXPECT_EQ(r.files, (Files{{"in.csv", c.input}}));
    }
}

// A name longer than a folder takes (255 bytes here) cannot be created: refused before the
// conversion, as a plain create would be, with nothing left behind.
TEST(Cli, OutputNameLongerThanAFolderTakes) {
    // With a limit of 255 bytes, 250 leaves room for the output itself but not for "spname_" in
    // front of it, which makes 257. That is how the type 5 case fails on the species name file
    // alone.
    const std::string longest(255, 'x'), too_long(256, 'x'), room_for_output(250, 'x');
    const Files tab = {{"in.csv", "pu,1\n5,2\n"}};
    // The refused cases expect the conversion's heading and then the abort text, with no counts.
    // Their list of written files is empty, so a temporary file left in the folder would fail them
    // too.
    const Case cases[] = {
        {"type 1", {"1", "in.csv", too_long}, tab,
         head1("in.csv", too_long) + aborting("cannot create output matrix file " + too_long), "", 1, {}},
        {"type 2", {"2", "in.csv", too_long}, {{"in.csv", kRelIn}},
         head_order(2, "in.csv", too_long) + aborting("cannot create output matrix file " + too_long), "", 1, {}},
        {"type 1 at the limit", {"1", "in.csv", longest}, tab, head1("in.csv", longest) + counts(1, 1, 1), "", 0,
         {{longest, kRel + "1,5,2\n"}}},
        {"type 5's species name file", {"5", "in.csv", room_for_output, "1"}, tab,
         head5("in.csv", room_for_output, "1", false, false) +
             aborting("cannot create output matrix file spname_" + room_for_output),
         "", 1, {}},
    };
    for (const Case& c : cases) check(c);
}

// ---- failures ------------------------------------------------------------------------

TEST(Cli, Failures) {
    // The input is good, so the failures that use it come from the output side.
    const Files tab = {{"in.csv", "pu,1\n5,2\n"}};
    // Run-time failures are reported on standard output after the heading, with standard error
    // empty and status 1, in contrast to the usage text. An entry such as "spname_out.csv/" puts a
    // folder where the program wants to create a file. The same-file cases reach the input as
    // "./in.csv" and through a symbolic link, so comparing the names as text would not be enough.
    // For type 5 the species name file counts as an output as well.
    const Case cases[] = {
        {"type 1 input missing", {"1", "no.csv", "out.csv"}, {}, head1("no.csv", "out.csv") + aborting("input matrix file no.csv not found"), "", 1, {}},
        {"type 5 input missing", {"5", "no.csv", "out.csv", "1"}, {},
         head5("no.csv", "out.csv", "1", false, false) + aborting("input matrix file no.csv not found"), "", 1, {}},
        {"type 3 input missing", {"3", "no.csv", "out.csv"}, {}, head_order(3, "no.csv", "out.csv") + aborting("input matrix file no.csv not found"), "", 1, {}},
        {"type 1 output cannot be created", {"1", "in.csv", "nodir/out.csv"}, tab,
         head1("in.csv", "nodir/out.csv") + aborting("cannot create output matrix file nodir/out.csv"), "", 1, {}},
        {"type 2 output cannot be created", {"2", "in.csv", "nodir/out.csv"}, tab,
         head_order(2, "in.csv", "nodir/out.csv") + aborting("cannot create output matrix file nodir/out.csv"), "", 1, {}},
        {"type 5 species name file cannot be created, the output not made", {"5", "in.csv", "out.csv", "1"},
         {{"in.csv", "pu,1\n5,2\n"}, {"spname_out.csv/", ""}},
         head5("in.csv", "out.csv", "1", false, false) + aborting("cannot create output matrix file spname_out.csv"), "", 1, {}},
        {"type 1 input is a folder", {"1", "d", "out.csv"}, {{"d/", ""}},
         head1("d", "out.csv") + aborting("cannot read input matrix file d"), "", 1, {}},
        {"type 4 input is a folder", {"4", "d", "out.csv"}, {{"d/", ""}},
         head_order(4, "d", "out.csv") + aborting("cannot read input matrix file d"), "", 1, {}},
        {"type 5 input is a folder, the outputs made first are removed", {"5", "d", "out.csv", "1"}, {{"d/", ""}},
         head5("d", "out.csv", "1", false, false) + aborting("cannot read input matrix file d"), "", 1, {}},
        {"type 1 output is the input", {"1", "in.csv", "./in.csv"}, tab,
         head1("in.csv", "./in.csv") + aborting("input and output matrix files are the same file ./in.csv"), "", 1, {}},
        {"type 2 output is the input through a link", {"2", "in.csv", "link.csv"}, {{"in.csv", kRelIn}, {"link.csv@", "in.csv"}},
         head_order(2, "in.csv", "link.csv") + aborting("input and output matrix files are the same file link.csv"), "", 1, {}},
        {"type 5 output is the input", {"5", "in.csv", "in.csv", "1"}, tab,
         head5("in.csv", "in.csv", "1", false, false) + aborting("input and output matrix files are the same file in.csv"), "", 1, {}},
        {"type 5 species name file is the input", {"5", "spname_out.csv", "out.csv", "1"}, {{"spname_out.csv", "pu,1\n5,2\n"}},
         head5("spname_out.csv", "out.csv", "1", false, false) + aborting("input and output matrix files are the same file spname_out.csv"), "", 1, {}},
    };
    for (const Case& c : cases) check(c);
}

TEST(Cli, WriteErrorsAreFailures) {
    // /dev/full can be opened for writing, but writes to it fail as if the disk were full. It
    // therefore reaches the errors that come after a file has been created.
    if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
    // The species name file and the debug log have names the caller cannot choose, so a symbolic
    // link of that name leads them to /dev/full. The message must name the file that failed, and
    // since no written files are listed, out.csv must not appear although its own data could have
    // been written.
    const Case cases[] = {
        {"type 1", {"1", "in.csv", "/dev/full"}, {{"in.csv", "pu,1\n5,2\n"}},
         head1("in.csv", "/dev/full") + aborting("cannot write output matrix file /dev/full"), "", 1, {}},
        {"type 3", {"3", "in.csv", "/dev/full"}, {{"in.csv", kRelIn}},
         head_order(3, "in.csv", "/dev/full") + aborting("cannot write output matrix file /dev/full"), "", 1, {}},
        {"type 5 species name file, the output not put in place", {"5", "in.csv", "out.csv", "1"},
         {{"in.csv", "pu,1\n5,2\n"}, {"spname_out.csv@", "/dev/full"}},
         head5("in.csv", "out.csv", "1", false, false) + aborting("cannot write output matrix file spname_out.csv"), "", 1, {}},
        {"debug log, the output not put in place", {"2", "in.csv", "out.csv"}, {{"in.csv", kRelIn}, {"debug_log.txt@", "/dev/full"}},
         head_order(2, "in.csv", "out.csv") + aborting("cannot write output matrix file debug_log.txt"), "", 1, {}, true},
    };
    for (const Case& c : cases) check(c);
}

// ---- the sort trace --------------------------------------------------------------------

TEST(Cli, SortTrace) {
    // The planning units 30, 10, 20 already form a heap, so the first pass swaps nothing. A swap
    // line shows the two places after the exchange, each as amount, planning unit, species: place
    // 0 then holds 20 and place 2 holds 30. Amounts in the trace have six decimals even when
    // whole, unlike in the output file. The last step still logs a sift over the single place 0.
    const std::string trace_worked =
        "main start\n\n"
        "heapSort_PUorder start, array size is 3\n"
        "siftDown_PUorder start 0 2\n"
        "siftDown_PUorder end\n"
        "heapSort_PUorder swap 0 : 0.000000,20,3  2 : 5.000000,30,1\n"
        "siftDown_PUorder start 0 1\n"
        "siftDown_PUorder end\n"
        "heapSort_PUorder swap 0 : 0.500000,10,2  1 : 0.000000,20,3\n"
        "siftDown_PUorder start 0 0\n"
        "siftDown_PUorder end\n"
        "heapSort_PUorder end\n"
        "\nmain end\n";
    // Type 4 input with planning units 10, 30, 20. The root 10 is below its larger child 30, so
    // this trace has a swap inside the sift: afterwards 30 is at place 0 and 10 at place 1. The
    // amounts inf and -1.25 also fix how such values look in the log.
    const std::string trace_swaps =
        "main start\n\n"
        "heapSort_PUorder start, array size is 3\n"
        "siftDown_PUorder start 0 2\n"
        "siftDown_PUorder swap 0 : -1.250000,30,2  1 : inf,10,1\n"
        "siftDown_PUorder end\n"
        "heapSort_PUorder swap 0 : 7.000000,20,3  2 : -1.250000,30,2\n"
        "siftDown_PUorder start 0 1\n"
        "siftDown_PUorder end\n"
        "heapSort_PUorder swap 0 : inf,10,1  1 : 7.000000,20,3\n"
        "siftDown_PUorder start 0 0\n"
        "siftDown_PUorder end\n"
        "heapSort_PUorder end\n"
        "\nmain end\n";
    // The debug build creates its log before it looks at the conversion: when that fails, only the
    // banner precedes the abort text, and after a usage error or a failed conversion the log must
    // be gone again. Only types 2 and 4 trace their sort; the others leave just the start and end
    // lines. The closing true in each case selects this build.
    const Case cases[] = {
        {"type 2 trace", {"2", "in.csv", "out.csv"}, {{"in.csv", kRelIn}},
         head_order(2, "in.csv", "out.csv") + counts_order(3), "", 0,
         {{"out.csv", kRelByPu}, {"debug_log.txt", trace_worked}}, true},
        {"type 4 trace with swaps", {"4", "in.csv", "out.csv"}, {{"in.csv", "h\n10,1,1e400\n30,2,-1.25\n20,3,7\n"}},
         head_order(4, "in.csv", "out.csv") + counts_order(3), "", 0,
         {{"out.csv", kRel + "1,10,inf\n3,20,7\n2,30,-1.250000\n"}, {"debug_log.txt", trace_swaps}}, true},
        {"type 3 has no sort trace", {"3", "in.csv", "out.csv"}, {{"in.csv", kRelByPu}},
         head_order(3, "in.csv", "out.csv") + counts_order(3), "", 0,
         {{"out.csv", "species,pu,amount\n1,30,5\n2,10,0.500000\n3,20,0\n"}, {"debug_log.txt", "main start\n\n\nmain end\n"}}, true},
        {"empty input traced", {"2", "in.csv", "out.csv"}, {{"in.csv", ""}},
         head_order(2, "in.csv", "out.csv") + counts_order(0), "", 0,
         {{"out.csv", kRel}, {"debug_log.txt", "main start\n\nheapSort_PUorder start, array size is 0\nheapSort_PUorder end\n\nmain end\n"}}, true},
        {"usage after the log is created: the log removed", {"9", "in.csv", "out.csv"}, {}, kBanner, kUsage, 1, {}, true},
        {"a failure removes the log", {"1", "no.csv", "out.csv"}, {},
         head1("no.csv", "out.csv") + aborting("input matrix file no.csv not found"), "", 1, {}, true},
        {"log cannot be created", {"2", "in.csv", "out.csv"}, {{"in.csv", kRelIn}, {"debug_log.txt/", ""}},
         kBanner + aborting("cannot create output matrix file debug_log.txt"), "", 1, {}, true},
        {"types 1 and 5 unchanged", {"1", "in.csv", "out.csv"}, {{"in.csv", "pu,1\n5,2\n"}},
         head1("in.csv", "out.csv") + counts(1, 1, 1), "", 0,
         {{"out.csv", kRel + "1,5,2\n"}, {"debug_log.txt", "main start\n\n\nmain end\n"}}, true},
    };
    for (const Case& c : cases) check(c);
}

}  // namespace

namespace {

// ---- large files: every chunk, piece and thread boundary, against the plain algorithm --

// The zero filling as its rule reads, written again here so the test does not lean on the code it checks.
std::string InsertZeroesLocal(const std::string& s) {
    // Puts a 0 between two commas that touch: "5,,,7" becomes "5,0,0,7" and ",,8" becomes ",0,8".
    // A single comma at the end of the line gets nothing, and ", ," stays as it is because of the
    // space.
    std::string out;
    for (std::size_t i = 0; i < s.size(); ++i) {
        out += s[i];
        if (s[i] == ',' && i + 1 < s.size() && s[i + 1] == ',') out += '0';
    }
    return out;
}

std::string c_amount(double v) {
    // The largest double has 309 digits before the point, so 400 bytes hold any value in either
    // format.
    char buf[400];
    // Whole values, which include infinity, are written without decimals and the others with six.
    // Negative zero compares equal to 0 and is replaced by plain 0, since printf would otherwise
    // write "-0".
    if (std::round(v) == v) std::snprintf(buf, sizeof buf, "%.0f", v == 0 ? 0.0 : v);
    else std::snprintf(buf, sizeof buf, "%lf", v);
    return buf;
}

// Builds a random relational file together with its records, sorts the records here with a simple
// heap sort, and requires types 2 and 3 to give the same bytes, both on all processors and on one.
TEST(Cli, LargeOrderConversionsMatchThePlainSort) {
    struct Rec {
        double amount;
        int pu, species;
    };
    const int n = 700000;
    // Keys in a narrow range take the sort's small items; keys spread over the whole range of
    // ids take the wide ones.
    for (bool wide_keys : {false, true}) {
    SCOPED_TRACE(wide_keys ? "keys spread wide" : "keys in a narrow range");
    // The fixed seed restarts the sequence for each key width. Operands within one expression may
    // draw from it in either order, which does no harm because the file and the expected records
    // are built from the same drawn values.
    std::mt19937 rng(31);
    std::vector<Rec> recs;
    std::string in = "species,pu,amount\n";
    const char* seps[] = {",", ";", "\t", " "};
    for (int i = 0; i < n; ++i) {
        // Planning units lie in -100 to 4899 and species in 0 to 299. With 700000 records that is
        // about 140 per planning unit and over 2300 per species, so the order among equal keys
        // decides most of the output.
        Rec r{0, static_cast<int>(rng() % 5000) - 100, static_cast<int>(rng() % 300)};
        // Adding 100 makes the key 0 to 4999, and the unsigned product wraps around 32 bits, which
        // scatters neighbouring keys over negative and positive values. Key 1, for example, gives
        // 2654435761, read as -1640531535 and halved to -820265767.
        if (wide_keys) r.pu = static_cast<int>(static_cast<std::uint32_t>(r.pu + 100) * 2654435761u) / 2;
        std::string amount;
        // The four kinds cover zero, whole, fractional, and negative amounts with an exponent:
        // "-12.125e1" is -121.25. An order conversion must keep all of them.
        switch (rng() % 4) {
        case 0: amount = "0"; break;
        case 1: amount = std::to_string(rng() % 100000); break;
        case 2: amount = std::to_string(rng() % 1000) + "." + std::to_string(rng() % 100); break;
        default: amount = "-" + std::to_string(rng() % 50) + ".125e1"; break;
        }
        // The expected value is read back from the very text that goes into the file, so both
        // sides start from the same digits.
        r.amount = std::strtod(amount.c_str(), nullptr);
        recs.push_back(r);
        // Mostly the plain form, some lines in other shapes.
        const char* sep = i % 97 == 0 ? seps[rng() % 4] : ",";
        in += std::to_string(r.species) + sep + std::to_string(r.pu) + sep + amount + (i % 89 == 0 ? "\r\n" : "\n");
        // A blank line is not a record. The count expected from the program stays n although these
        // lines are in the file.
        if (i % 1009 == 0) in += "\n";
    }
    // Takes the records by value because it sorts them in place, and the same list is needed again
    // for the second key. Indices are signed so that the loop counting p down can end at -1.
    auto plain_sort = [](std::vector<Rec> a, auto key) {
        std::int64_t count = static_cast<std::int64_t>(a.size());
        auto sift = [&](std::int64_t root, std::int64_t bottom) {
            while (2 * root + 1 <= bottom) {
                std::int64_t c = 2 * root + 1;
                // With equal children the right one is taken. This choice decides where equal keys
                // end up, so writing > here would give a different, though still sorted, file.
                if (c < bottom && key(a[c + 1]) >= key(a[c])) ++c;
                // The comparison is strict: a root equal to its larger child stays where it is,
                // which also matters for the order of equal keys.
                if (key(a[root]) < key(a[c])) {
                    std::swap(a[root], a[c]);
                    root = c;
                } else {
                    break;
                }
            }
        };
        // The last place with a child is count / 2 - 1, for 7 records place 2 with children 5 and
        // 6. Going from there down to 0 makes every subtree a heap before its parent is sifted.
        for (std::int64_t p = count / 2 - 1; p >= 0; --p) sift(p, count - 1);
        // After each exchange the largest remaining key sits at place i and the heap shrinks to 0
        // to i - 1. For i = 1 the sift covers one place and does nothing.
        for (std::int64_t i = count - 1; i >= 1; --i) {
            std::swap(a[0], a[i]);
            sift(0, i - 1);
        }
        std::string out = "species,pu,amount\n";
        for (const Rec& r : a) out += std::to_string(r.species) + "," + std::to_string(r.pu) + "," + c_amount(r.amount) + "\n";
        return out;
    };
    // Sorted once per key set and reused for both processor settings, since neither may change the
    // result.
    const std::string by_pu = plain_sort(recs, [](const Rec& r) { return r.pu; });
    const std::string by_sp = plain_sort(recs, [](const Rec& r) { return r.species; });
    for (int type : {2, 3}) {
      for (bool one_cpu : {false, true}) {
        SCOPED_TRACE(one_cpu ? "one processor" : "every processor");
        Result r = run_zorbel(zorbel_binary(), {std::to_string(type), "in.csv", "out.csv"}, {{"in.csv", in}}, one_cpu);
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.out, head_order(type, "in.csv", "out.csv") + counts_order(n));
        // Compared with EXPECT_TRUE so that a mismatch does not print two strings of many
        // megabytes. If the file is missing, operator[] yields an empty string and the check fails
        // in the usual way.
        EXPECT_TRUE(r.files["out.csv"] == (type == 2 ? by_pu : by_sp)) << "type " << type << " output differs";
      }
    }
    }
}

TEST(TabularCli, LargeType1SameAsLineByLine) {
    // Many planning units in one run must give what the same lines give one file each.
    std::mt19937 rng(8);
    std::string header = "pu";
    // The ids are 3, 6, up to 120, so they differ from the column positions 1 to 40.
    for (int s = 1; s <= 40; ++s) header += "," + std::to_string(s * 3);
    std::string in = header + "\n", expected = "species,pu,amount\n";
    long records = 0;
    for (int pu = 1; pu <= 60000; ++pu) {
        std::string line = std::to_string(pu);
        for (int s = 1; s <= 40; ++s) {
            unsigned x = rng() % 10;
            // Seven in ten cells are a plain 0. The whole-number branch can draw 0 as well and
            // then gives the same text "0", while the fractional branch is at least 0.25.
            // Comparing the text with "0" below is therefore the same as asking whether the amount
            // is above 0.
            std::string cell = x < 7 ? "0" : x == 7 ? std::to_string(rng() % 1000) : std::to_string(rng() % 100) + ".25";
            line += "," + cell;
            if (cell != "0") {
                expected += std::to_string(s * 3) + "," + std::to_string(pu) + "," + c_amount(std::strtod(cell.c_str(), nullptr)) + "\n";
                ++records;
            }
        }
        in += line + "\n";
    }
    for (bool one_cpu : {false, true}) {
        SCOPED_TRACE(one_cpu ? "one processor" : "every processor");
        Result r = run_zorbel(zorbel_binary(), {"1", "in.csv", "out.csv"}, {{"in.csv", in}}, one_cpu);
        EXPECT_EQ(r.status, 0);
        // All 60000 lines count as planning units, including one whose amounts might all be zero,
        // because the count goes by line and not by record.
        EXPECT_EQ(r.out, head1("in.csv", "out.csv") + counts(records, 60000, 40));
        EXPECT_TRUE(r.files["out.csv"] == expected);
    }
}

TEST(TabularCli, LargeType5SameAsLineByLine) {
    // Empty cells, runs of them and spaced commas, against the zero-filled copy split line by line.
    std::mt19937 rng(12);
    const int species = 30, units = 40000;
    std::string in = "PUID";
    for (int s = 0; s < species; ++s) in += ",sp" + std::to_string(s);
    in += "\n";
    // Both start empty, without header rows, because the run below passes an argument that
    // suppresses them.
    std::string expected, names;
    for (int s = 0; s < species; ++s) names += std::to_string(1000 + s) + ",sp" + std::to_string(s) + "\n";
    long records = 0;
    for (int u = 0; u < units; ++u) {
        std::string line = std::to_string(u + 1);
        for (int s = 0; s < species; ++s) {
            unsigned x = rng() % 12;
            // Each pass adds one species' cell, and the columns stay aligned: an empty cell is
            // followed by the next pass's comma and so gets filled with 0, while ", ," adds no
            // cell of its own before the number behind it. An empty last cell is not filled, but
            // nothing follows that it could shift.
            line += x == 11 ? ", ," : ",";
            if (x < 4) line += "";
            else if (x < 8) line += "0";
            else if (x < 10) line += std::to_string(rng() % 50000);
            else line += std::to_string(rng() % 100) + ".5";
        }
        in += line + "\n";
        std::string filled = InsertZeroesLocal(line);
        std::vector<std::string> cells;
        std::string cur;
        // The added comma closes the last cell, which would otherwise stay in cur and be lost.
        for (char ch : filled + ",") {
            if (ch == ',' || ch == ' ') {
                // Delimiters in a row give no cell. After the filling, only places with a space
                // between the commas and the start or end of a line can still be empty.
                if (!cur.empty()) cells.push_back(cur);
                cur.clear();
            } else {
                cur += ch;
            }
        }
        for (std::size_t k = 1; k < cells.size(); ++k) {
            double a = std::strtod(cells[k].c_str(), nullptr);
            if (a > 0) {
                // Cell 0 is the planning unit, so cell k is species 1000 + k - 1. The test for
                // above 0 is made before the division by 10000, and a small amount such as 0.5 is
                // written as 0.000050.
                expected += std::to_string(1000 + k - 1) + "," + cells[0] + "," + c_amount(a / 10000) + "\n";
                ++records;
            }
        }
    }
    for (bool one_cpu : {false, true}) {
        SCOPED_TRACE(one_cpu ? "one processor" : "every processor");
        // The value 1000 is the base; the two further arguments turn on suppressed headers and
        // hectares, which only need to be present.
        Result r = run_zorbel(zorbel_binary(), {"5", "in.csv", "out.csv", "1000", "x", "x"}, {{"in.csv", in}}, one_cpu);
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.out, head5("in.csv", "out.csv", "1000", true, true) + counts(records, units, species));
        EXPECT_TRUE(r.files["out.csv"] == expected);
        EXPECT_EQ(r.files["spname_out.csv"], names);
    }
}


TEST(TabularCli, MatrixCellsAtEveryOffset) {
    // Lines of digits, points and commas only, the matrices' usual form, with the cells that
    // need care at every position of a line: empty ones, zeros that are not a lone 0, points
    // at either end, leading zeros, cells longer than most lines, and lines with more cells
    // than species or starting with commas. Checked against the line split on its commas.
    const char* const kCells[] = {"0", "0", "0", "0", "", "00", "0.0", "0.", "5.", ".5", "007", "1.2.3",
                                  "123456789.123456", "1234567890", "0.0000001", "12.000", "99.990", "3.25",
                                  "12345678901234567890123456789012345678901234567890123456789012345678901"};
    std::mt19937 rng(44);
    const int species = 50, units = 30000;
    std::string in = "pu";
    for (int s = 1; s <= species; ++s) in += "," + std::to_string(s * 2);
    in += "\n";
    std::vector<std::string> lines;
    for (int u = 1; u <= units; ++u) {
        // About one line in fifty starts with two commas. Type 1 skips them and reads the number
        // as the planning unit. Type 5 fills in a 0 first, so ",,12" has planning unit 0 and 12
        // becomes the amount of the first species, which moves the rest along by one.
        std::string line = rng() % 50 == 0 ? ",," : "";
        line += std::to_string(u);
        // About one line in twenty gets up to 69 cells more than there are species. Type 1 must
        // ignore and count them, while type 5 must go on numbering past the header.
        const int cells = species + (rng() % 20 == 0 ? static_cast<int>(rng() % 70) : 0);
        for (int s = 0; s < cells; ++s) {
            // Values below the table's size pick that entry and the rest give a random whole
            // number. The lone 0 stands in the table four times, so it is the most frequent of the
            // entries and often forms runs.
            const unsigned x = rng() % 30;
            line += ",";
            line += x < static_cast<unsigned>(std::size(kCells)) ? kCells[x] : std::to_string(rng() % 100000);
        }
        if (rng() % 10 == 0) line += ",";
        lines.push_back(line);
        in += line + "\n";
    }
    // Splits on commas alone, which is enough because these lines hold no other delimiter, and
    // drops empty cells as type 1 does. Type 5 lines are passed in already filled.
    auto split = [](const std::string& line) {
        std::vector<std::string> cells;
        std::string cur;
        for (char ch : line + ",") {
            if (ch != ',') cur += ch;
            else if (!cur.empty()) cells.push_back(cur), cur.clear();
        }
        return cells;
    };
    struct Form {
        const char* name;
        int type;
        bool hectares;
    };
    for (const Form f : {Form{"type 1", 1, false}, Form{"type 5", 5, false}, Form{"type 5, hectares", 5, true}}) {
        SCOPED_TRACE(f.name);
        std::string expected = f.type == 1 ? kRel : "";
        long records = 0, ignored = 0;
        for (const std::string& line : lines) {
            const std::vector<std::string> cells = split(f.type == 5 ? InsertZeroesLocal(line) : line);
            for (std::size_t k = 1; k < cells.size(); ++k) {
                // Cell 0 is the planning unit, so cells 1 to 50 belong to the species and 51 is
                // the first one too many. It is counted before its amount is looked at, so zeros
                // count too.
                if (f.type == 1 && k > species) {
                    ++ignored;
                    continue;
                }
                double a = std::strtod(cells[k].c_str(), nullptr);
                // Written as a negated comparison so that a NaN would be skipped as well. An
                // amount like 0.0000001 passes and gives a record that prints as 0.000000.
                if (!(a > 0)) continue;
                if (f.hectares) a /= 10000;
                // Type 1 takes the id from the header, twice the column number: cell 3 is species
                // 6. Type 5 counts from its base 7, so cell 3 is species 9.
                const long sp = f.type == 1 ? static_cast<long>(k) * 2 : 7 + static_cast<long>(k) - 1;
                const std::string pu = std::to_string(std::atoi(cells[0].c_str()));
                expected += std::to_string(sp) + "," + pu + "," + c_amount(a) + "\n";
                ++records;
            }
        }
        std::vector<std::string> args = {std::to_string(f.type), "in.csv", "out.csv"};
        // The arguments go by position: base 7, then anything to suppress the headers, and only
        // after that the one for hectares. Hectares cannot be asked for without suppressing the
        // headers, which is why expected starts empty for both type 5 forms.
        if (f.type == 5) args.insert(args.end(), {"7", "x"});
        if (f.hectares) args.push_back("x");
        std::string out = f.type == 1 ? head1("in.csv", "out.csv") : head5("in.csv", "out.csv", "7", true, f.hectares);
        out += counts(records, units, species);
        // The program prints this line only when cells were ignored, so type 5, which ignores
        // none, must not show it.
        if (ignored > 0) out += std::to_string(ignored) + " cells beyond the last species column were ignored\n";
        for (bool one_cpu : {false, true}) {
            SCOPED_TRACE(one_cpu ? "one processor" : "every processor");
            Result r = run_zorbel(zorbel_binary(), args, {{"in.csv", in}}, one_cpu);
            EXPECT_EQ(r.status, 0);
            EXPECT_EQ(r.out, out);
            EXPECT_TRUE(r.files["out.csv"] == expected) << "output differs";
        }
    }
}

}  // namespace

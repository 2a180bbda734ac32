// zorbel against another zorbel on generated hostile inputs: standard output, standard
// error, exit status and every file left in the folder must be the same bytes.
//
//   zorbel_differential --candidate BIN [--reference BIN] [--cases N] [--seed S]
//                       [--large PERCENT] [--findings DIR] [--keep-going]
//
// With a reference (a known-good build), each case runs once on each program, with the same
// input, arguments, input channel (file or pipe) and number of processors. Without one, the
// candidate runs each case on one processor and again on up to three, with the input once
// as a file and once through a pipe when the arguments allow: the number of workers and the
// way the input arrives must not change a byte. A difference is cut down to the fewest input
// lines that still show it and written to DIR (folder, arguments, both results). A failed
// run must leave the folder as it was; the reference may have left a partial output there.
//
// A long run against an earlier commit, on three processors:
//   git worktree add ../known-good COMMIT
//   cmake -S ../known-good -B ../known-good/build -DWITH_QT=OFF -DPROGRAM_OUTPUT_DIR=$PWD/../known-good/bin
//   cmake --build ../known-good/build --target zorbel
//   taskset -c 0-2 build/release/tests/converter/zorbel_differential --reference ../known-good/bin/zorbel
//     --candidate build/bin/zorbel --cases 1000000 --keep-going
#include "cli_harness.h"

#include <signal.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <iostream>
#include <random>
#include <thread>

namespace {

using namespace zorbel_cli;

// Complete recipe for one run. The args are what follows the program name: make() puts the type
// first, then the input and the output, but may cut the list down to two, one or none, so check
// the size before indexing.
struct Case {
    std::vector<std::string> args;
    // Keys are not all plain files: make() also uses names ending in '/', '@' or '='. run() drops
    // an '=' entry that refers to in.csv when the input is piped, and report() skips '/' and '@'
    // entries when it saves results.
    Files files;                   // laid out in the working folder; "in.csv" is the input
    bool through_pipe = false;     // the input reaches the program on its standard input
    bool printed_to_file = false;  // standard output is a regular file, not a pipe
    // An upper limit: run() takes this many processors from those the process may use, and gets by
    // with fewer if there are not enough.
    unsigned cpus = 1;
};

// Holds contents, not paths, so it stays valid after the folder it came from is wiped by the next
// run.
struct Outcome : Result {
    Files files_before;  // the folder as laid out, kept for a failed run
};

// run() deletes the scratch folder before it starts, so two runs of the same Program can follow
// one another but not overlap.
struct Program {
    std::string binary;
    fs::path scratch;  // this run's folder
};

// Lays out the folder, forks, and lets the child set processors, folder and descriptors before it
// becomes the program under test. Meanwhile the parent drains the output and feeds the input on
// two threads, then reaps the child and reads back what is left. The child restores SIGPIPE
// because main() ignores it, and an ignored signal stays ignored across exec.
Outcome run(const Program& p, const Case& c) {
    fs::remove_all(p.scratch);
    fs::path work = p.scratch / "work";
    fs::create_directories(work);
    Files laid = c.files;
    std::string piped;
    if (c.through_pipe) {
        // The input is taken out of the folder, so the program can get these bytes only from its
        // standard input.
        piped = laid["in.csv"];
        laid.erase("in.csv");
        // Without in.csv in the folder, a second name for it would have nothing to refer to.
        std::erase_if(laid, [](const auto& f) { return f.first.back() == '=' && f.second == "in.csv"; });
    }
    lay_out(work, laid);
    // Taken after the layout and before the fork: this is the state a failed run is measured
    // against.
    Files before = listing(work);
    // Both captures lie beside the work folder, not in it, so they do not turn up in its listing.
    fs::path err = p.scratch / "stderr", out = p.scratch / "stdout";
    // Standard output is a pipe, as when a user reads it through another program, or for
    // an output named /dev/stdout now and then a regular file, as after "> file".
    int fds[2] = {-1, -1}, outs[2] = {-1, -1};
    // The input pipe is made only when it is needed; the output pipe is made each time, even if
    // the output then goes to a file.
    if ((c.through_pipe && ::pipe(fds) != 0) || ::pipe(outs) != 0) std::abort();
    pid_t pid = ::fork();
    if (pid == 0) {
        // Processors are chosen among those already allowed, so a run under taskset keeps to its
        // share. With 2, 5 and 7 allowed and cpus = 2, the child gets 2 and 5. The mask survives
        // exec, so it holds for the program too.
        cpu_set_t allowed, set;
        CPU_ZERO(&set);
        if (::sched_getaffinity(0, sizeof allowed, &allowed) == 0) {
            unsigned taken = 0;
            for (int i = 0; i < CPU_SETSIZE && taken < c.cpus; ++i)
                if (CPU_ISSET(i, &allowed)) CPU_SET(i, &set), ++taken;
            ::sched_setaffinity(0, sizeof set, &set);
        }
        // 127 is also the status when exec fails, as in a shell.
        if (::chdir(work.c_str()) != 0) ::_exit(127);
        int e = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (c.printed_to_file)
            ::dup2(::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644), 1);
        else
            ::dup2(outs[1], 1);
        ::close(outs[0]);
        ::close(outs[1]);
        ::dup2(e, 2);
        // The child must give up its own copy of the write end, or its standard input would never
        // reach the end.
        if (c.through_pipe) {
            ::dup2(fds[0], 0);
            ::close(fds[0]);
            ::close(fds[1]);
        }
        ::signal(SIGPIPE, SIG_DFL);
        ::alarm(120);  // a hang is a difference too (it ends as SIGALRM)
        // This allocates between fork and exec, which relies on the process having a single thread
        // at the fork: the reader and feeder start after it and are joined before run() returns.
        std::vector<char*> argv;
        argv.push_back(const_cast<char*>(p.binary.c_str()));
        for (const auto& a : c.args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        ::execv(p.binary.c_str(), argv.data());
        ::_exit(127);
    }
    ::close(outs[1]);
    // Written by the reader thread alone; the parent may touch it only after the join below.
    std::string printed;
    // Reading has to go on while the program runs: a pipe holds a limited amount, and a program
    // blocked on a full one would never exit for waitpid. The loop ends when the last write end is
    // closed, which is why the parent closes its own copy first. With output going to a file, it
    // sees the end as soon as the child has closed its copies.
    std::thread reader([&printed, fd = outs[0]] {
        char buf[1 << 16];
        ssize_t n;
        while ((n = ::read(fd, buf, sizeof buf)) > 0) printed.append(buf, static_cast<std::size_t>(n));
        ::close(fd);
    });
    // A separate thread because an input larger than the pipe blocks the writer until the program
    // reads, and the program may stop before it has read everything.
    std::thread feeder;
    if (c.through_pipe) {
        ::close(fds[0]);
        feeder = std::thread([&piped, fd = fds[1]] {
            std::size_t done = 0;
            while (done < piped.size()) {
                // A write may take fewer bytes than offered, hence the running count. Since main()
                // ignores SIGPIPE, a vanished reader shows up as an error return here and does not
                // kill the harness.
                ssize_t n = ::write(fd, piped.data() + done, piped.size() - done);
                if (n <= 0) break;  // the reader went away
                done += static_cast<std::size_t>(n);
            }
            ::close(fd);
        });
    }
    int wstatus = 0;
    ::waitpid(pid, &wstatus, 0);
    // The feeder cannot hang once the child is gone: the parent closed its own read end, so a
    // pending write fails.
    if (feeder.joinable()) feeder.join();
    reader.join();
    Outcome r;
    // Death by signal is folded into the status as shells do it: SIGSEGV (11) gives 139, and the
    // alarm's SIGALRM (14) gives 142. This keeps a crash apart from an ordinary failure with
    // status 1.
    r.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : 128 + WTERMSIG(wstatus);
    r.out = c.printed_to_file ? read_file(out) : std::move(printed);
    r.err = read_file(err);
    r.files = listing(work);
    // Kept for status 1 alone, the one case in which Pair::same() looks at it.
    if (r.status == 1) r.files_before = std::move(before);
    return r;
}

// ---- the generator -------------------------------------------------------------------

class Gen {
public:
    // All randomness comes from this one engine, so the seed fixes the whole sequence of cases.
    // Adding, removing or reordering a draw changes what an old seed yields from there on. The
    // standard distributions and the evaluation order of operands differ between toolchains, so a
    // seed is best replayed with the same build.
    explicit Gen(std::uint64_t seed) : rng_(seed) {}

    // Uniform over 0 to n - 1. For n = 0 it returns 0 without a draw, since n - 1 would wrap
    // around to the largest value.
    std::size_t below(std::size_t n) { return n == 0 ? 0 : std::uniform_int_distribution<std::size_t>(0, n - 1)(rng_); }
    // chance(3) is true for the draws 0, 1 and 2 out of 0 to 99; chance(0) is never true, yet
    // still uses up a draw.
    bool chance(unsigned percent) { return below(100) < percent; }
    // Entries are equally likely, so repeating one in the array raises its weight: four of the
    // nine entries in kDelims are a comma.
    template <class T, std::size_t N>
    const T& pick(const T (&a)[N]) {
        return a[below(N)];
    }

    // With lead_nonzero the first digit is 1 to 9, so the number has exactly n significant digits;
    // n = 0 gives an empty string.
    std::string digits(std::size_t n, bool lead_nonzero = false) {
        std::string s;
        for (std::size_t i = 0; i < n; ++i)
            s += static_cast<char>('0' + (i == 0 && lead_nonzero ? 1 + below(9) : below(10)));
        return s;
    }

    // One cell value as text. The odd list collects spellings on which number parsers tend to
    // disagree: bare signs and points, hex, infinities, NaN, unfinished exponents, trailing
    // letters, leading control characters, and values at the limits of int and double.
    std::string amount() {
        static const char* const kOdd[] = {"-0",
                                           "+0",
                                           "-0.0",
                                           ".5",
                                           "5.",
                                           "-.5",
                                           "+.5",
                                           "00012",
                                           "0.",
                                           ".",
                                           "-",
                                           "+",
                                           "0.0000005",
                                           "0.0000015",
                                           "0.0000025",
                                           "2.5e-7",
                                           "4.9999995",
                                           "0.9999995",
                                           "0.99999949999",
                                           "1.0000005",
                                           "2147483647",
                                           "2147483648",
                                           "-2147483648",
                                           "-2147483649",
                                           "4294967296",
                                           "9223372036854775807",
                                           "9223372036854775808",
                                           "1e19",
                                           "1e400",
                                           "-1e400",
                                           "1e-400",
                                           "1e-300",
                                           "4.9e-324",
                                           "2.2250738585072014e-308",
                                           "1.7976931348623157e308",
                                           "0x1A",
                                           "0X1p3",
                                           "0x",
                                           "inf",
                                           "-inf",
                                           "INF",
                                           "infinity",
                                           "nan",
                                           "NaN",
                                           "nan(123)",
                                           "-nan",
                                           "5e",
                                           "5e+",
                                           "1e0010",
                                           "1E+2",
                                           "1.5E-3",
                                           "3abc",
                                           "3.5x",
                                           "1e5z",
                                           "12-3",
                                           "1..2",
                                           "\v5",
                                           "\f5",
                                           "\r5",
                                           "",
                                           "0.000000",
                                           "12.000000",
                                           "12.0000004",
                                           "12.0000005",
                                           "12.00000050000001",
                                           "-12.5",
                                           "1.25",
                                           "0.1",
                                           "0.3",
                                           "1e6",
                                           "123456789012",
                                           "999999.9999995",
                                           "0.0000004999999999",
                                           "7.0",
                                           "-7.0",
                                           "1e-7",
                                           "5e-7",
                                           "1.5e-6"};
        // The cases are weights in tenths: three in ten are a plain zero, and one in ten comes
        // from the odd list.
        switch (below(10)) {
            case 0:
            case 1:
            case 2: return "0";
            case 3: return std::to_string(below(21));
            case 4: return (chance(20) ? "-" : "") + digits(1 + below(12), true);
            case 5: return (chance(15) ? "-" : "") + digits(1 + below(4)) + "." + digits(1 + below(12));
            case 6: return pick(kOdd);
            // For example "12" + "." + "345678" + "5" gives 12.3456785, a tie at the sixth decimal
            // in writing, though the nearest double may lie on either side. The other branch puts
            // one to nine random digits after the sixth.
            case 7: {  // halfway and near-halfway sixth decimals
                std::string s = digits(1 + below(3)) + "." + digits(6) + (chance(50) ? "5" : digits(1 + below(9)));
                return chance(10) ? "-" + s : s;
            }
            // Up to 400 digits before the point goes past the range of double, which ends near
            // 1.8e308, and an exponent down to e-329 goes below its smallest positive value.
            case 8: {  // many digits
                std::string s = digits(1 + below(chance(20) ? 400 : 40));
                if (chance(60)) s += "." + digits(1 + below(chance(20) ? 400 : 30));
                if (chance(15)) s += (chance(50) ? "e-" : "e") + std::to_string(below(330));
                return s;
            }
            // below(3) may be 0, which leaves a bare trailing point such as "7." or "7.e3".
            default: return digits(1) + "." + digits(below(3)) + (chance(30) ? "e" + std::to_string(below(9)) : "");
        }
    }

    // With keys > 0, ids come from 1 to keys, so a small value forces duplicates. With 0 they have
    // up to ten digits and may exceed 32 bits, as 9999999999 does.
    std::string id(int keys) {
        static const char* const kOdd[] = {"2147483647",
                                           "2147483648",
                                           "-2147483648",
                                           "-2147483649",
                                           "4294967295",
                                           "4294967296",
                                           "99999999999999999999",
                                           "+5",
                                           "-3",
                                           "007",
                                           "10.7",
                                           "1e3",
                                           "0x10",
                                           "",
                                           "abc",
                                           "-",
                                           "+",
                                           "-0",
                                           "\v5",
                                           "\f9",
                                           "3x",
                                           "00000000000000000001"};
        // odd_ids_ is tested first, so with it off no draw is spent here.
        if (odd_ids_ && chance(8)) return pick(kOdd);
        if (keys > 0) return std::to_string(1 + below(static_cast<std::size_t>(keys)));
        return (chance(5) ? "-" : "") + digits(1 + below(10), true);
    }

    std::string delimiter() {
        static const char kField[] = " ,;:^*\"/|\t'\\";
        if (chance(85)) return default_delim_;
        std::string d;
        // Usually one character, otherwise one to four in a row, mixed freely. The - 1 leaves out
        // the NUL that ends the string literal.
        for (std::size_t n = 1 + below(chance(80) ? 1 : 4); n > 0; --n) d += kField[below(sizeof kField - 1)];
        return d;
    }

    // Three in a hundred lines end unusually: carriage returns, blank lines, or a space or comma
    // before the line end.
    std::string line_end() {
        if (chance(97)) return "\n";
        static const char* const kEnds[] = {"\r\n", "\r", "\r\r\n", "\n\n", "\n\r\n", " \n", ",\n"};
        return pick(kEnds);
    }

    // Hostile bytes now and then: a NUL, a stray CR, a non-ASCII byte.
    void spoil(std::string& s) {
        if (!chance(3) || s.empty()) return;
        static const char kBytes[] = {'\0', '\r', '\xff', '\x80', '.', '-', 'e', '\v'};
        // The array is a brace list without a terminator, so its full size is right here and the
        // NUL in it is a deliberate entry. The position may be one past the last character, which
        // appends.
        s.insert(below(s.size() + 1), 1, kBytes[below(sizeof kBytes)]);
    }

    // Has to run before the first delimiter() of a file, or the file inherits the separator of the
    // one before.
    void choose_style() {
        static const char* const kDelims[] = {",", ",", ",", ",", "\t", ";", " ", "|", ", "};
        default_delim_ = pick(kDelims);
    }

    // A header line, then rows of an id and one amount per column. The header cells are names or
    // ids depending on the flag. A target of 0 gives a small file of random shape; otherwise rows
    // are added until that many bytes are there.
    std::string tabular(bool names, std::size_t target) {
        choose_style();
        // Five in a hundred files have no, one or two columns; the rest mostly up to 12, now and
        // then up to 3000.
        std::size_t species = chance(5) ? below(3) : 1 + below(chance(10) ? 3000 : 12);
        if (target > 0) species = chance(25) ? 100000 + below(300000) : 1 + below(200);  // lines past a piece
        static const char* const kFirst[] = {"PUID", "pu.id", "pu", "", "\"pu\"", "PU ID", "pu;x", "1"};
        std::string s = pick(kFirst);
        s += chance(80) ? default_delim_ : delimiter();
        for (std::size_t k = 0; k < species; ++k) {
            if (k) s += delimiter();
            s += names ? name() : id(0);
        }
        s += line_end();
        // This returns before the resize below, so a large case can also end up as a bare header.
        if (chance(3)) return s;  // header only
        std::size_t rows = below(chance(10) ? 400 : 12);
        // Three possible row ids make most rows repeat an earlier id; 0 leaves them wide-ranging.
        int pus = chance(20) ? 3 : 0;
        // Drawn once per file so that some files are nearly all zeros and others dense, instead of
        // all being alike.
        const unsigned zeros = static_cast<unsigned>(below(100));  // share of zero cells in this file
        for (std::size_t r = 0; target ? s.size() < target : r < rows; ++r) {
            std::string line = id(pus);
            std::size_t cells = species;
            // From no cells at all to three more than the header has.
            if (chance(10)) cells = below(species + 4);
            for (std::size_t k = 0; k < cells; ++k) {
                // An empty cell, written with commas even when the file's own delimiter is
                // something else.
                if (names && chance(5)) {
                    line += chance(50) ? ",," : ", ,";
                    continue;
                }
                line += delimiter();
                line += below(100) < zeros ? "0" : amount();
            }
            if (chance(3)) line += delimiter();
            spoil(line);
            s += line + line_end();
        }
        // The loop stops only once at least target bytes are there, so the resize cuts, possibly
        // in the middle of a number. That gives the exact size asked for.
        if (target > 0)
            s.resize(target, '\n');
        else if (chance(5) && !s.empty())
            s.pop_back();  // no line end at the end
        return s;
    }

    // Some names contain a space, so they fall apart into two cells in a space-separated file;
    // others look like numbers or hold non-ASCII bytes.
    std::string name() {
        static const char* const kNames[] = {"koala",
                                             "glider",
                                             "owl",
                                             "sp.1",
                                             "Koala habitat",
                                             "x",
                                             "0",
                                             "12",
                                             "\xc3\xa9t\xc3\xa9",
                                             "a.b.c",
                                             "-",
                                             "very_long_species_name_of_a_sort"};
        return chance(80) ? std::string(pick(kNames)) : "s" + std::to_string(below(100000));
    }

    // A header line, then records of two ids and an amount. target_records counts records, not
    // bytes, and 0 asks for a small random number of them.
    std::string relational(std::size_t target_records) {
        choose_style();
        static const char* const kHeaders[] = {"species,pu,amount", "", "a b c", "1,2,3", "species;pu;amount"};
        std::string s = chance(90) ? kHeaders[0] : pick(kHeaders);
        // Either a header without a line end or a completely empty file.
        if (chance(3)) return chance(50) ? s : std::string();
        s += line_end();
        // Half the files draw both ids from a small range, 1 to 3 or 1 to 50 at most, so the same
        // pair turns up many times.
        int keys = chance(50) ? 1 + static_cast<int>(below(chance(50) ? 3 : 50)) : 0;
        // A large file of plain ids in a modest range, few or many, now and then: the sort's
        // small items are made only when no id lies far out.
        odd_ids_ = !target_records || chance(50);
        // Without odd ids, a range must be set, since keys = 0 would bring back ids of up to ten
        // digits. The result lies between 1000 and 300999.
        if (!odd_ids_ && keys == 0) keys = 1000 + static_cast<int>(below(300000));
        std::size_t n = target_records ? target_records : below(chance(10) ? 2000 : 20);
        // Long lines first, short ones after: the first block misjudges how many records come.
        const std::size_t padded = target_records && chance(30) ? n / (2 + below(20)) : 0;
        // A few records are bent out of shape: the amount missing, a field too many, a very long
        // tail, or an empty line. spoil() leaves an emptied line alone.
        for (std::size_t r = 0; r < n; ++r) {
            std::string line = id(keys) + delimiter() + id(keys);
            if (!chance(3)) line += delimiter() + amount();
            if (chance(3)) line += delimiter() + amount();
            if (r < padded) line += "," + std::string(200 + below(400), 'p');
            if (chance(1)) line += "," + std::string(below(1200), 'x');
            if (chance(1)) line.clear();
            spoil(line);
            s += line;
            // Reads as (r + 1 < n || !chance(5)) ? line_end() : "", so only the last record can
            // lack its line end.
            s += r + 1 < n || !chance(5) ? line_end() : "";
        }
        return s;
    }

    // Builds the folder first and then the arguments that refer to it. in.csv is always generated,
    // even if the arguments end up naming something else, and compare() relies on that.
    Case make(unsigned large_percent) {
        Case c;
        const int type = 1 + static_cast<int>(below(5));
        static const char* const kTypeForms[] = {"+", " ", "0", "x", "  +", "0000"};
        std::string t = std::to_string(type);
        if (chance(10)) {
            int f = static_cast<int>(below(6));
            // The third form is a suffix, giving "2x"; the others go in front, giving "+2", " 2",
            // "02", "  +2" or "00002".
            t = f == 3 ? t + "x" : std::string(kTypeForms[f]) + t;
        }
        // Only the argument is replaced: the file still follows the type drawn above, so a bad
        // type meets a well-matched input. The last entry equals 1 when reduced to 32 bits.
        static const char* const kBadTypes[] = {"0", "6", "-1", "0x2", "", "abc", "99999999999", "-4294967295"};
        if (chance(3)) t = pick(kBadTypes);

        const bool large = chance(large_percent);
        std::size_t target = 0;
        if (large) {
            static const std::size_t kSizes[] = {4096, 1 << 16, 1 << 20, 1 << 20, 1 << 20, 2 << 20, 4 << 20, 8 << 20};
            static const long kNudges[] = {-2, -1, 0, 1, 2, -300, 300};
            // Lands on or just beside a power of two, such as 1048575 or 1048577, where errors at
            // buffer edges show. The sum is done in signed long because nudges may be negative;
            // the smallest result is 4096 - 300 = 3796.
            target = static_cast<std::size_t>(static_cast<long>(pick(kSizes)) + pick(kNudges));
        }
        if (type == 1 || type == 5) {
            c.files["in.csv"] = tabular(type == 5, target);
        } else {
            std::size_t records = 0;
            if (large) {
                // Record counts around 65536, 262144, 524288 and 2097152; the byte target drawn
                // above plays no part for these types.
                static const std::size_t kCounts[] = {1 << 16, 1 << 18, 1 << 16, 8 << 18, 1 << 19};
                static const long kNudges[] = {-2, -1, 0, 1, 2, -1000};
                records = static_cast<std::size_t>(static_cast<long>(pick(kCounts)) + pick(kNudges));
            }
            c.files["in.csv"] = relational(records);
        }

        // Includes a folder that make() does not create, the input itself under two spellings,
        // devices, and a folder in place of a file.
        static const char* const kOutputs[] = {"out.csv",     "out.csv",       "out.csv",      "out.csv",
                                               "sub/out.csv", "nodir/out.csv", "in.csv",       "./in.csv",
                                               "/dev/null",   "/dev/stdout",   "out file.csv", "sub"};
        std::string output = chance(85) ? "out.csv" : pick(kOutputs);
        // Lengths run from 248 to 257, and common Linux file systems allow 255 bytes, so both
        // sides of the limit are hit.
        if (chance(1)) output = std::string(248 + below(10), 'n');  // around the longest name a folder takes
        // Covers both "sub/out.csv", which needs the folder, and "sub", where the output is itself
        // a folder.
        if (output.rfind("sub", 0) == 0) c.files["sub/"] = "";
        if (chance(10))
            c.files["out.csv"] = "old content\n";
        else if (chance(3))
            c.files["out.csv@"] = "target.csv", c.files["target.csv"] = "old target\n";
        else if (chance(2))
            c.files["out.csv="] = "in.csv";  // the input under another name
        if (type == 5 && chance(5)) c.files["spname_out.csv"] = "old names\n";
        std::string input = "in.csv";
        if (chance(3)) input = chance(50) ? "missing.csv" : "sub";
        if (input == "sub") c.files["sub/"] = "";
        // A pipe replaces in.csv alone, not a missing file or a folder, and is not combined with
        // output to /dev/stdout.
        c.through_pipe = input == "in.csv" && output != "/dev/stdout" && chance(15);
        c.printed_to_file = output == "/dev/stdout" && chance(50);
        // Only the argument changes. The content stays in files under in.csv, where run() and
        // cut_down() look for it.
        if (c.through_pipe) input = "/dev/stdin";

        c.args = {t, input, output};
        // Type 5 normally gets a fourth argument; the other types get one now and then as a
        // surplus.
        if (type == 5 || chance(10)) {
            static const char* const kBases[] = {"10",         "1",           "0",   "abc", "-5", "2147483647",
                                                 "2147483648", "-2147483649", " +7", "1e3", "",   "2147483000"};
            if (!chance(5)) c.args.push_back(pick(kBases));
            static const char* const kFlags[] = {"x", "no", "0", "", "false"};
            std::size_t extra = below(4);
            // Flags are added only after a fourth argument, otherwise the first flag would slip
            // into its place.
            for (std::size_t i = 0; i < extra && c.args.size() >= 4; ++i) c.args.push_back(pick(kFlags));
        }
        // Leaves zero to two arguments, so at least the output is missing.
        if (chance(2)) c.args.resize(below(3));
        c.cpus = 1 + static_cast<unsigned>(below(3));
        return c;
    }

private:
    std::mt19937_64 rng_;
    std::string default_delim_ = ",";
    // Set by relational() alone; tabular() uses whatever the last such file left, so a case
    // depends on the ones before it.
    bool odd_ids_ = true;
};

// ---- comparing, cutting down, reporting ------------------------------------------------

// A failed run now leaves the folder as it was, where the reference may have left a
// partial output: after the same messages and status, b's folder must be as laid out.
struct Pair {
    // The order matters: the allowance for a clean folder is given to b only, so b must be the
    // candidate when there is a reference.
    Outcome a, b;
    bool same() const {
        if (a.out != b.out || a.err != b.err || a.status != b.status) return false;
        // The allowance applies to status 1 only; after success or a crash the files themselves
        // must match.
        return a.files == b.files || (b.status == 1 && b.files == b.files_before);
    }
};

struct Harness {
    Program reference, candidate;
    bool self = false;  // no reference: the candidate against itself under other conditions

    // Runs the case under both conditions and returns the two outcomes. Without a reference it may
    // run a third time through a pipe, and then the pair returned is the first run and the piped
    // one.
    Pair compare(const Case& c) const {
        if (!self) return {run(reference, c), run(candidate, c)};
        // Both runs share the candidate's scratch folder, one after the other. The processor count
        // drawn for the case is overridden here and applies to the piped run only.
        Case one = c, more = c;
        one.cpus = 1;
        more.cpus = 3;
        Pair p{run(candidate, one), run(candidate, more)};
        // (Not when the output is the input: a pipe is no file to protect.)
        if (!p.same() || c.through_pipe || c.args.size() < 3 || c.args[1] != "in.csv" || c.args[2] == "/dev/stdout" ||
            fs::path(c.args[2]).lexically_normal() == "in.csv" || c.files.count("out.csv="))
            return p;
        // The same input through a pipe: only the name it goes by may differ.
        Case piped = c;
        piped.through_pipe = true;
        piped.args[1] = "/dev/stdin";
        // The first run knew its input as in.csv, so each mention of /dev/stdin in the printed
        // text is changed to that before comparing.
        Outcome r = run(candidate, piped);
        std::size_t at;
        while ((at = r.out.find("/dev/stdin")) != std::string::npos) r.out.replace(at, 10, "in.csv");
        // run() kept the input out of the folder for this run, so it is put back into the listing
        // to match the first run's.
        r.files["in.csv"] = c.files.at("in.csv");
        return {p.a, r};
    }

    // The fewest input lines (then bytes of the longest line) that still differ.
    Case cut_down(Case c) const {
        // Each piece keeps its line end, and the last may have none, so joining all pieces gives
        // back the exact input. A lone carriage return does not split a line.
        auto lines_of = [](const std::string& s) {
            std::vector<std::string> v;
            std::size_t b = 0;
            while (b < s.size()) {
                std::size_t e = s.find('\n', b);
                e = e == std::string::npos ? s.size() : e + 1;
                v.push_back(s.substr(b, e - b));
                b = e;
            }
            return v;
        };
        auto join = [](const std::vector<std::string>& v) {
            std::string s;
            for (const auto& l : v) s += l;
            return s;
        };
        if (!c.files.count("in.csv")) return c;
        std::vector<std::string> lines = lines_of(c.files["in.csv"]);
        for (std::size_t chunk = std::max<std::size_t>(1, lines.size() / 2); chunk >= 1; chunk /= 2) {
            // After a successful cut i stays put, because the following lines have moved into its
            // place; it advances only past a block that is needed.
            for (std::size_t i = 0; i + 1 <= lines.size();) {
                std::vector<std::string> fewer = lines;
                fewer.erase(fewer.begin() + static_cast<std::ptrdiff_t>(i),
                            fewer.begin() + static_cast<std::ptrdiff_t>(std::min(lines.size(), i + chunk)));
                Case t = c;
                t.files["in.csv"] = join(fewer);
                // Any difference counts, so the one left at the end need not be the one first
                // seen.
                if (!compare(t).same())
                    lines = fewer, c = t;
                else
                    i += chunk;
            }
            if (chunk == 1) break;
        }
        return c;
    }

    // Runs the case once more, so the saved results belong to the shortened input and not to the
    // one first drawn.
    void report(const Case& c, const fs::path& dir) const {
        fs::create_directories(dir);
        lay_out(dir / "folder", c.files);
        std::string args;
        // Quotes keep empty arguments and those with spaces visible in the command.
        for (const auto& a : c.args) args += "'" + a + "' ";
        write_file(dir / "command", "zorbel " + args + (c.through_pipe ? "< in.csv" : "") + "  # on " +
                                        std::to_string(c.cpus) + " cpu\n");
        Pair p = compare(c);
        // With a reference, "a" is the reference and "b" the candidate; without one, "a" is the
        // single-processor run.
        for (auto [name, r] : {std::pair{"a", &p.a}, std::pair{"b", &p.b}}) {
            write_file(dir / (std::string(name) + ".stdout"), r->out);
            write_file(dir / (std::string(name) + ".stderr"), r->err);
            write_file(dir / (std::string(name) + ".status"), std::to_string(r->status) + "\n");
            for (const auto& [f, content] : r->files) {
                // These entries are not saved as files; folders that contain files come about
                // through the parent path below.
                if (f.back() == '/' || f.back() == '@') continue;
                fs::create_directories((dir / (std::string(name) + ".files") / f).parent_path());
                write_file(dir / (std::string(name) + ".files") / f, content);
            }
        }
        std::cerr << "difference: " << dir.string() << "  zorbel " << args << (c.through_pipe ? "< in.csv" : "") << " ("
                  << c.cpus << " cpu; input " << (c.files.count("in.csv") ? c.files.at("in.csv").size() : 0)
                  << " bytes)\n";
    }
};

}  // namespace

// Exit status: 0 when no case differed, 1 when one did, 2 for a bad command line.
int main(int argc, char** argv) {
    std::string reference, candidate, findings = "differential-findings";
    // Random unless given. It is printed at the end and is part of each finding's folder name, so
    // a run can be repeated.
    std::uint64_t seed = std::random_device{}(), cases = 1000;
    unsigned large = 2;
    bool keep_going = false;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        // Takes the following argument and moves i past it; at the end of the line it yields an
        // empty string.
        auto next = [&] { return i + 1 < argc ? std::string(argv[++i]) : std::string(); };
        if (a == "--reference")
            reference = next();
        else if (a == "--candidate")
            candidate = next();
        else if (a == "--cases")
            cases = std::stoull(next());
        else if (a == "--seed")
            seed = std::stoull(next());
        else if (a == "--large")
            large = static_cast<unsigned>(std::stoul(next()));
        else if (a == "--findings")
            findings = next();
        else if (a == "--keep-going")
            keep_going = true;
        else {
            std::cerr << "usage: zorbel_differential --candidate BIN [--reference BIN] [--cases N] [--seed S] "
                         "[--large PERCENT] [--findings DIR] [--keep-going]\n";
            return 2;
        }
    }
    // The comma operator prints the message and then yields 2 as the return value.
    if (candidate.empty()) return std::cerr << "zorbel_differential: no --candidate\n", 2;
    ::signal(SIGPIPE, SIG_IGN);
    // The process id keeps harnesses that run at the same time out of each other's folders.
    const fs::path scratch = fs::temp_directory_path() / ("zorbel_differential_" + std::to_string(::getpid()));
    Harness h{{reference, scratch / "a"}, {candidate, scratch / "b"}, reference.empty()};
    if (h.self) h.reference.binary = candidate;
    Gen gen(seed);
    std::uint64_t differences = 0;
    // To see case n again, start from the same seed and the same --large with at least n + 1
    // cases, because each case depends on the draws before it. Cutting down and reporting use no
    // random numbers, so --keep-going does not change the sequence.
    for (std::uint64_t n = 0; n < cases; ++n) {
        if (n > 0 && n % 5000 == 0)
            std::cout << "zorbel_differential: " << n << " cases, " << differences << " with a difference" << std::endl;
        Case c = gen.make(large);
        if (h.compare(c).same()) continue;
        ++differences;
        h.report(h.cut_down(c), fs::path(findings) / ("seed" + std::to_string(seed) + "-case" + std::to_string(n)));
        if (!keep_going) break;
    }
    fs::remove_all(scratch);
    std::cout << "zorbel_differential: seed " << seed << ", " << cases << " cases, " << differences
              << " with a difference\n";
    return differences == 0 ? 0 : 1;
}

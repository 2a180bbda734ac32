#pragma once
// Running zorbel through its command line for the tests: input files laid out in a fresh
// folder, then standard output, standard error, exit status and every file left there; and the
// texts the program prints.
#include <fcntl.h>
#include <sched.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace zorbel_cli {

namespace fs = std::filesystem;

// Folder entries: a name ending in "/" is a folder, "name@" a symbolic link to the content,
// "name=" a hard link to the entry the content names; in a listing "name|" is any other
// special file.
using Files = std::map<std::string, std::string>;

inline std::string read_file(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    std::ostringstream s;
    s << f.rdbuf();
    return s.str();
}

inline void write_file(const fs::path& p, const std::string& content) {
    std::ofstream f(p, std::ios::binary);
    f << content;
}

inline void lay_out(const fs::path& dir, const Files& files) {
    for (const auto& [name, content] : files) {
        if (name.back() == '/') {
            fs::create_directories(dir / name);
        } else if (name.back() == '@') {
            fs::create_symlink(content, dir / name.substr(0, name.size() - 1));
        } else if (name.back() == '=') {
            continue;  // once its target exists
        } else {
            fs::create_directories((dir / name).parent_path());
            write_file(dir / name, content);
        }
    }
    for (const auto& [name, content] : files)
        if (name.back() == '=') fs::create_hard_link(dir / content, dir / name.substr(0, name.size() - 1));
}

inline Files listing(const fs::path& dir) {
    Files out;
    for (auto it = fs::recursive_directory_iterator(dir); it != fs::recursive_directory_iterator(); ++it) {
        std::string rel = it->path().lexically_relative(dir).string();
        if (it->is_symlink()) out[rel + "@"] = fs::read_symlink(it->path()).string();
        else if (it->is_directory()) out[rel + "/"] = "";
        else if (it->is_regular_file()) out[rel] = read_file(it->path());
        else out[rel + "|"] = "";  // a named pipe, say: not read, which could wait or take its data
    }
    return out;
}

struct Result {
    std::string out, err;
    int status = -1;
    Files files;
};

// The program under test: this build's, or another build of it that the environment names,
// started through ZORBEL_CLI_RUNNER when that is set (the Windows build under Wine).
inline const char* zorbel_binary(bool debug_build = false) {
    const char* other = std::getenv(debug_build ? "ZORBEL_CLI_DEBUGSORT_BIN" : "ZORBEL_CLI_BIN");
    if (other && *other) return other;
#ifdef ZORBEL_DEBUGSORT_BIN
    if (debug_build) return ZORBEL_DEBUGSORT_BIN;
#endif
    return ZORBEL_BIN;
}

// With one_cpu the program runs on a single processor: one worker, smaller blocks, no overlap.
// while_running, when given, is called with the working folder once the program has started.
inline Result run_zorbel(const char* binary, const std::vector<std::string>& args, const Files& inputs, bool one_cpu = false,
                         const std::function<void(const fs::path&)>& while_running = {}) {
    fs::path root = fs::temp_directory_path() / ("zorbel_cli_" + std::to_string(::getpid()));
    fs::remove_all(root);
    fs::path work = root / "work";
    fs::create_directories(work);
    lay_out(work, inputs);
    fs::path out = root / "stdout", err = root / "stderr";

    pid_t pid = ::fork();
    if (pid == 0) {
        if (one_cpu) {
            cpu_set_t set;
            CPU_ZERO(&set);
            CPU_SET(static_cast<int>(::sched_getcpu() < 0 ? 0 : ::sched_getcpu()), &set);
            ::sched_setaffinity(0, sizeof set, &set);
        }
        if (::chdir(work.c_str()) != 0) ::_exit(127);
        int o = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        int e = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ::dup2(o, 1);
        ::dup2(e, 2);
        std::vector<char*> argv;
        const char* runner = std::getenv("ZORBEL_CLI_RUNNER");
        if (runner && *runner) argv.push_back(const_cast<char*>(runner));
        argv.push_back(const_cast<char*>(binary));
        for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    if (pid > 0 && while_running) while_running(work);
    int wstatus = 0;
    ::waitpid(pid, &wstatus, 0);
    Result r;
    r.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : 128 + WTERMSIG(wstatus);
    r.out = read_file(out);
    r.err = read_file(err);
    r.files = listing(work);
    fs::remove_all(root);
    return r;
}

// ---- the texts the program prints ----------------------------------------------------

inline const std::string kBanner =
    "\n        Tarsel matrix converter v1.2 \n\n"
    "   Written by the Tarsel tools developers\n\n"
    "   tarsel-tools@example.org\n\n";

inline const std::string kUsage =
    "\n"
    "NOTE: Input field order is assumed to be species,pu,amount\n"
    "\n"
    "Usage: zorbel [conversion type] [input file name] [output file name]\n"
    "                   {value} {suppress header row} {convert m2 to hectares}\n"
    "\n"
    "Where conversion type is:\n"
    "\n"
    "  1 Tabular format to relational format.\n"
    "  2 Species order to planning unit order.\n"
    "  3 Planning unit to species order order.\n"
    "  4 Species order to planning unit order,\n"
    "    input field order is pu,species,amount.\n"
    "  5 Tabular format to relational format,\n"
    "    add value to base species index.\n"
    "\n"
    "Parameters in {curly brackets} apply only to conversion type 5.\n";

inline std::string head1(const std::string& in, const std::string& out) {
    return kBanner + "Tarsel matrix converter v1.2\n\nConversion type is tabular format to relational format.\n" +
           "[input file name] " + in + "\n[output file name] " + out + "\n\n";
}

inline std::string head5(const std::string& in, const std::string& out, const std::string& base, bool suppress,
                  bool hectares) {
    return kBanner +
           "Tarsel matrix converter v1.2\n\nConversion type is tabular format to relational format, add number to "
           "base species index.\n[input file name] " +
           in + "\n[output file name] " + out + "\n[base species index] " + base + "\n[suppress header row] " +
           (suppress ? "yes" : "no") + "\n[convert m2 to hectares] " + (hectares ? "yes" : "no") + "\n\n";
}

inline std::string head_order(int type, const std::string& in, const std::string& out) {
    const char* line = type == 2   ? "Conversion type is species order to planning unit order.\n"
                       : type == 3 ? "Conversion type is planning unit order to species order.\n"
                                   : "Conversion type is species order to planning unit order, input field order "
                                     "is pu,species,amount.\n";
    return kBanner + "Tarsel matrix converter v1.2\n\n" + line + "[input file name] " + in + "\n[output file name] " +
           out + "\n\n";
}

inline std::string counts(long records, long pus, long species) {
    return "conversion finished\n" + std::to_string(records) + " records processed\n" + std::to_string(pus) +
           " planning units\n" + std::to_string(species) + " species\n";
}

inline std::string counts_order(long records) {
    return "conversion finished\n" + std::to_string(records) + " records processed\n";
}

inline std::string aborting(const std::string& what) { return what + "\nAborting Program."; }

inline const std::string kRel = "species,pu,amount\n";
inline const std::string kNames = "speciesindex,speciesname\n";

}  // namespace zorbel_cli

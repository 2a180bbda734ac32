// The Windows build under Wine, where Windows differs from the tables both builds share: paths
// written the Windows way, Ctrl-C in the middle of a conversion, and the progress line on a
// console. Wine turns SIGINT into a console Ctrl-C event, and gives a program whose standard
// error is a terminal a console on it.
#include <gtest/gtest.h>

#include "cli_harness.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace zorbel_cli;
using Clock = std::chrono::steady_clock;

// What a Windows process ends with on Ctrl-C (STATUS_CONTROL_C_EXIT), as Wine reports it.
constexpr int kCtrlCStatus = 0xC000013A & 0xFF;

const char* runner() { return std::getenv("ZORBEL_CLI_RUNNER"); }

class WindowsBuild : public ::testing::Test {
protected:
    void SetUp() override {
        if (!runner() || !*runner()) GTEST_SKIP() << "ZORBEL_CLI_RUNNER is not set: run through the windows test preset";
        root_ = fs::temp_directory_path() / ("zorbel_windows_" + std::to_string(::getpid()));
        fs::remove_all(root_);
        work_ = root_ / "work";
        fs::create_directories(work_);
    }
    void TearDown() override {
        if (!root_.empty()) fs::remove_all(root_);
    }

    // Starts the program in the work folder: standard output to a file, standard error to
    // `err_fd` (a terminal, or a file when -1).
    pid_t start(const std::vector<std::string>& args, int err_fd = -1) {
        const std::string out = (root_ / "stdout").string(), err = (root_ / "stderr").string();
        pid_t pid = ::fork();
        if (pid == 0) {
            if (::chdir(work_.c_str()) != 0) ::_exit(127);
            int in = ::open("/dev/null", O_RDONLY);
            int o = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            int e = err_fd >= 0 ? err_fd : ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            ::dup2(in, 0);
            ::dup2(o, 1);
            ::dup2(e, 2);
            std::vector<char*> argv{const_cast<char*>(runner()), const_cast<char*>(zorbel_binary())};
            for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
            argv.push_back(nullptr);
            ::execv(argv[0], argv.data());
            ::_exit(127);
        }
        return pid;
    }
    // The exit status; a run that has not ended within 60 s is killed, and counts as killed.
    static int wait_for(pid_t pid) {
        int w = 0;
        const auto deadline = Clock::now() + std::chrono::seconds(60);
        while (::waitpid(pid, &w, WNOHANG) == 0) {
            if (Clock::now() > deadline) {
                ADD_FAILURE() << "the run did not end";
                ::kill(pid, SIGKILL);
                ::waitpid(pid, &w, 0);
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return WIFEXITED(w) ? WEXITSTATUS(w) : 128 + WTERMSIG(w);
    }
    // The input as a named pipe that the test fills; opened read-write so that opening it
    // waits for nobody.
    int make_pipe_input(const std::string& name) {
        const fs::path p = work_ / name;
        if (::mkfifo(p.c_str(), 0644) != 0) return -1;
        return ::open(p.c_str(), O_RDWR | O_CLOEXEC);
    }
    static void put(int fd, const std::string& s) { ASSERT_EQ(::write(fd, s.data(), s.size()), static_cast<ssize_t>(s.size())); }

    fs::path root_, work_;
};

// ---- paths the Windows way -----------------------------------------------------------------

TEST_F(WindowsBuild, BackslashesAndDevices) {
    const std::string rel = "species,pu,amount\n1,30,5\n2,10,0.5\n";
    const std::string by_pu = "species,pu,amount\n2,10,0.500000\n1,30,5\n";
    struct Case {
        const char* name;
        std::vector<std::string> args;
        Files inputs;
        std::string out;
        int status;
        Files written;
    };
    const Case cases[] = {
        {"input and output in folders", {"2", "a\\in.csv", "b\\out.csv"}, {{"a/", ""}, {"a/in.csv", rel}, {"b/", ""}},
         head_order(2, "a\\in.csv", "b\\out.csv") + counts_order(2), 0, {{"b/out.csv", by_pu}}},
        {"species name file beside a backslashed output", {"5", "in.csv", "data\\out.csv", "1"},
         {{"in.csv", "pu,a\n1,2\n"}, {"data/", ""}},
         head5("in.csv", "data\\out.csv", "1", false, false) + counts(1, 1, 1), 0,
         {{"data/out.csv", kRel + "1,1,2\n"}, {"data/spname_out.csv", kNames + "1,a\n"}}},
        {"the same file through another spelling", {"2", "in.csv", "sub\\..\\in.csv"}, {{"in.csv", rel}, {"sub/", ""}},
         head_order(2, "in.csv", "sub\\..\\in.csv") + aborting("input and output matrix files are the same file sub\\..\\in.csv"), 1,
         {}},
        {"the null device", {"2", "in.csv", "NUL"}, {{"in.csv", rel}}, head_order(2, "in.csv", "NUL") + counts_order(2), 0, {}},
        // A port would take the conversion, or wait for ever: refused, whatever the case, an
        // extension or a folder.
        {"a serial port", {"2", "in.csv", "COM1"}, {{"in.csv", rel}},
         head_order(2, "in.csv", "COM1") + aborting("cannot create output matrix file COM1"), 1, {}},
        {"a printer port in a folder", {"2", "in.csv", "sub\\lpt9.csv"}, {{"in.csv", rel}, {"sub/", ""}},
         head_order(2, "in.csv", "sub\\lpt9.csv") + aborting("cannot create output matrix file sub\\lpt9.csv"), 1, {}},
        {"the auxiliary device", {"2", "in.csv", "Aux.txt"}, {{"in.csv", rel}},
         head_order(2, "in.csv", "Aux.txt") + aborting("cannot create output matrix file Aux.txt"), 1, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Result r = run_zorbel(zorbel_binary(), c.args, c.inputs);
        EXPECT_EQ(r.out, c.out);
        EXPECT_EQ(r.err, "");
        EXPECT_EQ(r.status, c.status);
        Files expected = c.inputs;
        for (const auto& [k, v] : c.written) expected[k] = v;
        EXPECT_EQ(r.files, expected);
    }
}

// An old output is replaced whole, through a symbolic link to the file it names; one marked
// read-only is refused and kept.
TEST_F(WindowsBuild, ExistingOutputs) {
    const std::string tab = "pu,1\n5,2\n", rel = kRel + "1,5,2\n";
    zorbel_cli::write_file(work_ / "in.csv", tab);
    zorbel_cli::write_file(work_ / "out.csv", "old\n");
    zorbel_cli::write_file(work_ / "ro.csv", "old\n");
    fs::permissions(work_ / "ro.csv", fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    fs::create_directories(work_ / "sub");
    zorbel_cli::write_file(work_ / "sub/x.csv", "old\n");
    fs::create_symlink("sub/x.csv", work_ / "link.csv");
    struct Case {
        const char* output;
        std::string out;
        int status;
    };
    const Case cases[] = {
        {"out.csv", head1("in.csv", "out.csv") + counts(1, 1, 1), 0},
        {"link.csv", head1("in.csv", "link.csv") + counts(1, 1, 1), 0},
        {"ro.csv", head1("in.csv", "ro.csv") + aborting("cannot create output matrix file ro.csv"), 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.output);
        EXPECT_EQ(wait_for(start({"1", "in.csv", c.output})), c.status);
        EXPECT_EQ(read_file(root_ / "stdout"), c.out);
    }
    const Files expected = {{"in.csv", tab},        {"out.csv", rel},     {"ro.csv", "old\n"},
                            {"link.csv@", "sub/x.csv"}, {"sub/", ""},         {"sub/x.csv", rel}};
    EXPECT_EQ(listing(work_), expected);
}

// ---- Ctrl-C --------------------------------------------------------------------------------

// Stopped while it reads, each type leaves the folder as it was: the old output intact, no
// temporary file, no species name file; and it ends at once, as Windows programs end on Ctrl-C.
TEST_F(WindowsBuild, CtrlCLeavesTheOutputsAsTheyWere) {
    struct Case {
        std::vector<std::string> args;
        std::string first_part;
        std::string head;
        bool writes_while_reading;  // else the output is made once the input is read
    };
    const Case cases[] = {
        {{"1", "in.csv", "out.csv"}, "pu,1,2\n1,2,3\n", head1("in.csv", "out.csv"), true},
        {{"2", "in.csv", "out.csv"}, "species,pu,amount\n1,2,3\n", head_order(2, "in.csv", "out.csv"), false},
        {{"5", "in.csv", "out.csv", "1"}, "pu,a,b\n1,2,3\n", head5("in.csv", "out.csv", "1", false, false), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("type " + c.args[0]);
        fs::remove_all(work_);
        fs::create_directories(work_);
        zorbel_cli::write_file(work_ / "out.csv", "old output\n");
        int fifo = make_pipe_input("in.csv");
        ASSERT_GE(fifo, 0);
        const Files before = listing(work_);
        put(fifo, c.first_part);
        pid_t pid = start(c.args);
        // The run is under way once its temporary output is there (or, for a type that writes
        // only after reading, once it has had time to start reading).
        const auto deadline = Clock::now() + std::chrono::seconds(c.writes_while_reading ? 20 : 2);
        while (listing(work_).size() == before.size() && Clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        if (c.writes_while_reading) {
            EXPECT_GT(listing(work_).size(), before.size()) << "no temporary output appeared";
        }
        ::kill(pid, SIGINT);
        EXPECT_EQ(wait_for(pid), kCtrlCStatus);
        ::close(fifo);
        // A file deleted while open goes when its last handle closes; Wine closes a dead
        // process's handles a moment after the process is seen to end.
        Files after = listing(work_);
        for (int i = 0; i < 100 && after != before; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            after = listing(work_);
        }
        EXPECT_EQ(after, before);
        // Nothing after the head (which the process may not have flushed): no counts, no failure.
        const std::string printed = read_file(root_ / "stdout");
        EXPECT_EQ(printed, c.head.substr(0, printed.size()));
    }
}

// ---- the progress line ---------------------------------------------------------------------

// With standard error on a console the line appears once the run has lasted a second; the
// counts on standard output are those of any other run.
TEST_F(WindowsBuild, ProgressLineOnAConsole) {
    int master = -1, slave = -1;
    winsize ws{};
    ws.ws_col = 120;
    ws.ws_row = 30;
    ASSERT_EQ(::openpty(&master, &slave, nullptr, nullptr, &ws), 0);
    ::fcntl(master, F_SETFD, FD_CLOEXEC);
    int fifo = make_pipe_input("in.csv");
    ASSERT_GE(fifo, 0);
    std::string lines;
    for (int i = 0; i < 2000; ++i) lines += "1," + std::to_string(i) + ",2\n";
    put(fifo, "species,pu,amount\n" + lines);
    pid_t pid = start({"2", "in.csv", "out.csv"}, slave);
    ::close(slave);

    std::string screen;
    auto drain = [&](std::chrono::milliseconds for_how_long) {
        const auto end = Clock::now() + for_how_long;
        for (auto now = Clock::now(); now < end; now = Clock::now()) {
            pollfd p{master, POLLIN, 0};
            int left = static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(end - now).count());
            if (::poll(&p, 1, left) <= 0) continue;
            char buf[4096];
            ssize_t r = ::read(master, buf, sizeof buf);
            if (r < 0 && errno == EINTR) continue;
            if (r <= 0) return;
            screen.append(buf, static_cast<std::size_t>(r));
        }
    };
    drain(std::chrono::milliseconds(2500));
    put(fifo, lines);
    ::close(fifo);
    const int status = wait_for(pid);
    drain(std::chrono::milliseconds(300));
    ::close(master);

    EXPECT_EQ(status, 0);
    EXPECT_EQ(read_file(root_ / "stdout"), head_order(2, "in.csv", "out.csv") + counts_order(4000));
    EXPECT_NE(screen.find(" records, "), std::string::npos) << "on the console: " << screen;
}

}  // namespace

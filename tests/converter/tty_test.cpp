// zorbel with standard error on a terminal: the progress line appears once the conversion
// has run for a second, is redrawn in place, and is erased before the counts or a failure
// message; apart from it the terminal shows exactly what a pipe gets.
//
// The input is a named pipe that the test fills in two parts with a pause between them,
// so the conversion lasts past the one-second delay whatever the machine's speed.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

const std::string kErase = "\r\033[K";

std::string read_file(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    std::ostringstream s;
    s << f.rdbuf();
    return s.str();
}

std::vector<char*> argv_of(const std::vector<std::string>& args) {
    std::vector<char*> argv{const_cast<char*>(ZORBEL_BIN)};
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    return argv;
}

int exit_status(pid_t pid) {
    int w = 0;
    ::waitpid(pid, &w, 0);
    return WIFEXITED(w) ? WEXITSTATUS(w) : 128 + WTERMSIG(w);
}

// Reads the terminal's output into `got` until `done(got)` holds or the deadline passes;
// false when the child closed the terminal first, or at the deadline.
template <class Done>
bool read_until(int master, std::string& got, Done&& done, std::chrono::seconds limit) {
    const auto deadline = Clock::now() + limit;
    while (!done(got)) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0) return false;
        pollfd p{master, POLLIN, 0};
        if (::poll(&p, 1, static_cast<int>(left)) <= 0) continue;
        char buf[4096];
        ssize_t r = ::read(master, buf, sizeof buf);
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) return false;  // EIO: every copy of the terminal's other side is closed
        got.append(buf, static_cast<std::size_t>(r));
    }
    return true;
}

struct Seen {
    std::string screen;  // what reached the terminal, or standard output when not on one
    std::string err;
    int status = -1;
    std::string output;  // the output file, when it is one of the work folder
};

// zorbel on a terminal of 200 columns, taking its input from the named pipe "in.csv".
Seen on_terminal(const fs::path& work, const std::vector<std::string>& args, const std::string& first,
                const std::string& rest) {
    termios raw{};
    raw.c_cflag = CS8 | CREAD;  // no output processing: line ends stay LF, as in a file
    cfsetispeed(&raw, B38400);
    cfsetospeed(&raw, B38400);
    winsize ws{};
    ws.ws_row = 50;
    ws.ws_col = 200;
    std::vector<char*> argv = argv_of(args);
    int master = -1;
    pid_t pid = ::forkpty(&master, nullptr, &raw, &ws);
    if (pid == 0) {
        if (::chdir(work.c_str()) != 0) ::_exit(127);
        ::execv(ZORBEL_BIN, argv.data());
        ::_exit(127);
    }
    Seen r;
    if (pid < 0) return r;

    // The pipe opens for writing once zorbel opens it for reading.
    int fifo = -1;
    for (auto until = Clock::now() + std::chrono::seconds(10); fifo < 0 && Clock::now() < until;) {
        fifo = ::open((work / "in.csv").c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        if (fifo < 0) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    bool drawn = false;
    if (fifo >= 0) {
        ::fcntl(fifo, F_SETFL, 0);
        EXPECT_EQ(::write(fifo, first.data(), first.size()), static_cast<ssize_t>(first.size()));
        // Waits for a whole line: an erase, its text, and the next erase.
        drawn = read_until(
            master, r.screen,
            [](const std::string& s) {
                std::size_t a = s.find(kErase);
                return a != std::string::npos && s.find(kErase, a + kErase.size()) != std::string::npos;
            },
            std::chrono::seconds(10));
        EXPECT_EQ(::write(fifo, rest.data(), rest.size()), static_cast<ssize_t>(rest.size()));
        ::close(fifo);
    }
    read_until(master, r.screen, [](const std::string&) { return false; }, std::chrono::seconds(30));
    ::close(master);
    r.status = exit_status(pid);
    EXPECT_TRUE(drawn) << "no progress line within 10 s:\n" << r.screen;
    return r;
}

// The same conversion, the input a plain file and both streams files: no terminal at all.
Seen off_terminal(const fs::path& work, const std::vector<std::string>& args) {
    fs::path out = work / ".stdout", err = work / ".stderr";
    std::vector<char*> argv = argv_of(args);
    pid_t pid = ::fork();
    if (pid == 0) {
        if (::chdir(work.c_str()) != 0) ::_exit(127);
        int o = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        int e = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ::dup2(o, 1);
        ::dup2(e, 2);
        ::execv(ZORBEL_BIN, argv.data());
        ::_exit(127);
    }
    Seen r;
    r.status = exit_status(pid);
    r.screen = read_file(out);
    r.err = read_file(err);
    fs::remove(out);
    fs::remove(err);
    return r;
}

// True when `s` is `pattern` with each "#" standing for one or more digits.
bool matches(const std::string& s, const std::string& pattern) {
    std::size_t i = 0;
    for (char c : pattern) {
        if (c != '#') {
            if (i >= s.size() || s[i++] != c) return false;
            continue;
        }
        std::size_t from = i;
        while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i;
        if (i == from) return false;
    }
    return i == s.size();
}

std::vector<std::string> split(const std::string& s, const std::string& by) {
    std::vector<std::string> parts;
    std::size_t at = 0;
    for (std::size_t next; (next = s.find(by, at)) != std::string::npos; at = next + by.size())
        parts.push_back(s.substr(at, next - at));
    parts.push_back(s.substr(at));
    return parts;
}

// Input in two parts, the first (header included) of 0.3 MB.
std::pair<std::string, std::string> tabular_input() {
    std::string first = "pu,1,2,3\n", rest;
    for (int i = 1; first.size() < 300000; ++i) first += std::to_string(i) + ",0,2.5," + std::to_string(i % 7) + "\n";
    for (int i = 0; i < 5000; ++i) rest += std::to_string(100000 + i) + ",1,0,3\n";
    return {first, rest};
}

std::pair<std::string, std::string> relational_input() {
    std::string first = "species,pu,amount\n", rest;
    for (int i = 0; first.size() < 300000; ++i) first += std::to_string(i % 13) + "," + std::to_string(i) + ",4\n";
    for (int i = 0; i < 5000; ++i) rest += "5," + std::to_string(i * 7 % 1000) + ",0.25\n";
    return {first, rest};
}

struct TtyCase {
    const char* name;
    std::vector<std::string> args;
    std::pair<std::string, std::string> input;
};

TEST(ZorbelOnTerminal, ProgressLineIsDrawnThenErasedBeforeWhatFollows) {
    const std::vector<TtyCase> cases = {
        {"type 1", {"1", "in.csv", "out.csv"}, tabular_input()},
        {"type 2", {"2", "in.csv", "out.csv"}, relational_input()},
        {"failure", {"1", "in.csv", "/dev/full"}, tabular_input()},
    };
    // Drawn while only the first part has come: all of it read, no whole block yet. Later
    // lines may follow the rest and the sort.
    const std::string first_line = "read 0.3 MB, 0 records, #.# MB/s";
    const std::string line = "read #.# MB, # records, #.# MB/s", sorting = line + "; sorting, #.# s";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::path work = fs::temp_directory_path() / ("zorbel_tty_" + std::to_string(::getpid()));
        fs::remove_all(work);
        fs::create_directories(work);
        ASSERT_EQ(::mkfifo((work / "in.csv").c_str(), 0600), 0);
        Seen tty = on_terminal(work, c.args, c.input.first, c.input.second);
        if (fs::exists(work / "out.csv")) tty.output = read_file(work / "out.csv");

        fs::remove(work / "in.csv");
        std::ofstream(work / "in.csv", std::ios::binary) << c.input.first << c.input.second;
        Seen plain = off_terminal(work, c.args);
        if (fs::exists(work / "out.csv")) plain.output = read_file(work / "out.csv");
        fs::remove_all(work);

        EXPECT_EQ(plain.err, "");
        EXPECT_EQ(tty.status, plain.status);
        EXPECT_EQ(tty.output, plain.output);
        // Banner and file names, then one line drawn again and again in place, then an erase
        // and the rest exactly as without a terminal.
        std::vector<std::string> parts = split(tty.screen, kErase);
        ASSERT_GE(parts.size(), 3u) << tty.screen;
        EXPECT_TRUE(matches(parts[1], first_line)) << "drawn: " << parts[1];
        for (std::size_t i = 2; i + 1 < parts.size(); ++i)
            EXPECT_TRUE(matches(parts[i], line) || matches(parts[i], sorting)) << "drawn: " << parts[i];
        EXPECT_EQ(parts.front() + parts.back(), plain.screen);
    }
}

}  // namespace

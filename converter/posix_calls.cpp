/*
 * Wraps the POSIX calls a conversion needs: following links, opening, reading, writing, comparing
 * and renaming files, and cleaning up when a signal ends the run. A temporary file's name is
 * registered in a slot, and discard_temporaries unlinks whatever is still registered, on request
 * or from the signal handler. While a hold is in force the handler only notes the signal, and the
 * last release then acts on it. Signal handler and normal code share the slots, the hold count and
 * the pending signal through atomics.
 */
#include "posix_calls.hpp"

#include <fcntl.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstring>
#include <memory>

namespace zorbel::platform {

namespace {

// Few outputs per run (the output, the species name file, the debug log), each in a slot
// of its own that is never used again. The names are copied once and kept for the whole
// run, so that a signal handler on any thread can read them at any moment.
constexpr unsigned kSlots = 8;
std::atomic<const char*> g_temporaries[kSlots];
std::unique_ptr<char[]> g_names[kSlots];
std::atomic<unsigned> g_slots_used{0};

// Holds nest, so this is a count; in g_pending 0 means that no signal waits, and a later signal
// overwrites an earlier one.
std::atomic<int> g_held{0};
std::atomic<int> g_pending{0};
// The signals catch_interrupts caught.
constexpr unsigned kMostCaught = 8;
int g_caught[kMostCaught];
unsigned g_caught_count = 0;

// Removes what is registered and ends the process by the signal itself.
void die_by(int sig) {
    discard_temporaries();
    ::signal(sig, SIG_DFL);
    // A signal is blocked while its own handler runs, so without unblocking it the raise would
    // only leave it pending and the process would go on to _exit.
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, sig);
    ::pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
    ::raise(sig);
    ::_exit(128 + sig);  // only if the signal did not end the process
}

void on_interrupt(int sig) {
    if (g_held.load() > 0) {
        g_pending.store(sig);
        return;
    }
    die_by(sig);
}

}  // namespace

namespace posix {

void register_temporary(const std::string& path) {
    // fetch_add hands each caller a different slot, so two threads registering at once never write
    // the same name.
    const unsigned slot = g_slots_used.fetch_add(1);
    if (slot >= kSlots) return;  // more outputs than any conversion has: not removed on a signal
    g_names[slot].reset(new char[path.size() + 1]);
    std::memcpy(g_names[slot].get(), path.c_str(), path.size() + 1);
    // Stored last: a handler that sees the pointer finds the name complete, ending zero included.
    g_temporaries[slot].store(g_names[slot].get());
}

void unregister_temporary(const std::string& path) {
    for (auto& slot : g_temporaries) {
        const char* p = slot.load();
        if (p && path == p) {
            // Only the pointer is cleared. The name in g_names stays allocated, as a handler may
            // have loaded the pointer just before.
            slot.store(nullptr);
            return;
        }
    }
}

bool is_registered(const std::string& path) {
    for (auto& slot : g_temporaries) {
        const char* p = slot.load();
        if (p && path == p) return true;
    }
    return false;
}

void catch_interrupts(std::initializer_list<int> signals) {
    // The flags stay zero, without SA_RESTART, so a blocking call can return EINTR after a held
    // signal; the read and write loops below retry for that reason.
    struct sigaction sa {};
    sa.sa_handler = on_interrupt;
    sigemptyset(&sa.sa_mask);
    for (int sig : signals) {
        struct sigaction old {};
        if (::sigaction(sig, nullptr, &old) == 0 && old.sa_handler == SIG_IGN) continue;
        if (g_caught_count < kMostCaught && ::sigaction(sig, &sa, nullptr) == 0) g_caught[g_caught_count++] = sig;
    }
}

void ignore_interrupts() {
    // The signals are ignored before the pending one is dropped and the hold ends; with the hold
    // ended first, a new signal would still reach on_interrupt and kill the process.
    for (unsigned i = 0; i < g_caught_count; ++i) ::signal(g_caught[i], SIG_IGN);
    g_pending.store(0);
    g_held.fetch_sub(1);
}

std::string folder_of(const std::string& path) { return path.substr(0, file_name_start(path)); }

std::string final_target(const std::string& name) {
    std::string path = name;
    for (int hops = 0; hops < 40; ++hops) {
        struct stat st;
        if (path.rfind("/proc/", 0) == 0 || path.rfind("/dev/", 0) == 0) return path;
        // A name that does not exist is returned too, so a dangling link yields the file it points
        // to.
        if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
        // The extra byte reveals truncation: a result that fills the whole buffer may have been
        // cut, and gives "". A link reporting size 0 gets PATH_MAX instead.
        std::string link(static_cast<std::size_t>(st.st_size > 0 ? st.st_size : PATH_MAX) + 1, '\0');
        ssize_t n = ::readlink(path.c_str(), link.data(), link.size());
        if (n < 0 || static_cast<std::size_t>(n) >= link.size()) return "";
        link.resize(static_cast<std::size_t>(n));
        // A relative link counts from the folder that holds it: /a/link pointing to b/c becomes
        // /a/b/c.
        path = link[0] == '/' ? link : folder_of(path) + link;
    }
    return "";
}

bool open_directly(const std::string& name, Output& out) {
    int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) return false;
    struct stat st;
    out.file = fd;
    out.regular = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    out.target = name;
    out.temporary.clear();
    return true;
}

void start_temporary_output(Output& out, int fd, const std::string& target, const std::string& temporary,
                            const struct stat* old) {
    // The owner is set before the mode, because changing the owner can clear the set-user-ID and
    // set-group-ID bits. The mask 07777 drops the file type from st_mode.
    if (old) {
        // Owner and group are kept where this user may give them (root, or one's own group).
        (void)::fchown(fd, old->st_uid, old->st_gid);
        ::fchmod(fd, old->st_mode & 07777);
    }
    out.file = fd;
    out.regular = true;
    out.target = target;
    out.temporary = temporary;
}

// Returns what one read gives, possibly fewer than n bytes: 0 at the end of the input, -1 on an
// error other than EINTR.
long long read_some(int fd, char* buffer, std::size_t n) {
    for (;;) {
        ssize_t r = ::read(fd, buffer, n);
        if (r >= 0 || errno != EINTR) return r;
    }
}

bool write_all(int fd, const char* bytes, std::size_t n) {
    while (n > 0) {
        ssize_t w = ::write(fd, bytes, n);
        if (w < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        // A write may take only part: if 4 of 10 bytes went out, the next round starts at the
        // fifth with 6 left.
        bytes += w;
        n -= static_cast<std::size_t>(w);
    }
    return true;
}

bool write_all_at(int fd, const char* bytes, std::size_t n, long long at) {
    while (n > 0) {
        // pwrite leaves the descriptor's own offset alone, so `at` has to advance with the bytes
        // written.
        ssize_t w = ::pwrite(fd, bytes, n, static_cast<off_t>(at));
        if (w < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        bytes += w;
        n -= static_cast<std::size_t>(w);
        at += w;
    }
    return true;
}

bool close(int fd) {
    // After EINTR the descriptor is gone on Linux: no retry, and no failure either.
    return ::close(fd) == 0 || errno == EINTR;
}

}  // namespace posix

std::vector<std::string> arguments(int argc, char** argv) { return std::vector<std::string>(argv, argv + argc); }

// An empty regular file gives 0; -1 stands for a pipe, a terminal or a failed fstat.
long long regular_size(File f) {
    struct stat st;
    if (::fstat(static_cast<int>(f), &st) == 0 && S_ISREG(st.st_mode)) return st.st_size;
    return -1;
}

std::size_t file_name_start(const std::string& path) {
    std::size_t slash = path.rfind('/');
    // For "a/b.txt" this is 2, and for a bare name 0.
    return slash == std::string::npos ? 0 : slash + 1;
}

bool same_file(File f, const std::string& path) {
    struct stat a, b;
    if (::fstat(static_cast<int>(f), &a) != 0 || ::stat(path.c_str(), &b) != 0) return false;
    // Inode numbers are unique only within one device, so both must match. As stat follows links,
    // a symbolic or hard link to the file counts as the same file.
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

bool file_stamp(File f, FileStamp& stamp) {
    struct stat st;
    if (::fstat(static_cast<int>(f), &st) != 0) return false;
    // Reset first, since the memcpy below sets only as many bytes of id as an inode number has.
    stamp = FileStamp{};
    stamp.volume = static_cast<std::uint64_t>(st.st_dev);
    const auto inode = static_cast<std::uint64_t>(st.st_ino);
    std::memcpy(stamp.id, &inode, sizeof inode);
    stamp.size = static_cast<long long>(st.st_size);
    // Whole nanoseconds: 2 s and 5 ns become 2000000005.
    stamp.modified = static_cast<long long>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    stamp.changed = static_cast<long long>(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec;
    return true;
}

bool remove_file(const std::string& name) { return ::unlink(name.c_str()) == 0; }

// rename replaces an existing `to` in one step, but fails when the two names are on different file
// systems.
bool move_over(const std::string& from, const std::string& to) { return ::rename(from.c_str(), to.c_str()) == 0; }

void discard_temporaries() {
    for (auto& slot : g_temporaries) {
        // The exchange takes each name out before unlinking it, so a handler that interrupts this
        // loop does not remove the same name again.
        const char* p = slot.exchange(nullptr);
        if (p) ::unlink(p);
    }
}

void hold_interrupts() { g_held.fetch_add(1); }

void release_interrupts() {
    // fetch_sub returns the count before the subtraction, so 1 marks the last hold: with two
    // holds, the first release sees 2 and leaves a pending signal waiting.
    if (g_held.fetch_sub(1) == 1) {
        int sig = g_pending.exchange(0);
        if (sig != 0) die_by(sig);
    }
}

bool error_stream_is_terminal() { return ::isatty(2) == 1; }

unsigned error_stream_width() {
    winsize ws{};
    if (::ioctl(2, TIOCGWINSZ, &ws) == 0) return ws.ws_col;
    // 0 means the width is unknown, and the progress line is then drawn uncut.
    return 0;
}

void write_error_stream(const char* bytes, std::size_t n) { posix::write_all(2, bytes, n); }

// The memory must come from mmap, not from new or malloc.
void release_memory(void* memory, std::size_t bytes) { ::munmap(memory, bytes); }

}  // namespace zorbel::platform

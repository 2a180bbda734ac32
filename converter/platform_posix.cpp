// The platform seam on POSIX systems (Linux first).
#include <fcntl.h>
#ifdef __GLIBC__
#include <malloc.h>
#endif
#include <sched.h>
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
#include <thread>

#include "platform.hpp"

#ifdef __EMSCRIPTEN__
#include "host_files.hpp"
#endif

namespace zorbel::platform {

namespace {

// ---- registered temporary files ---------------------------------------------------------

// Few outputs per run (the output, the species name file, the debug log), each in a slot
// of its own that is never used again. The names are copied once and kept for the whole
// run, so that a signal handler on any thread can read them at any moment.
constexpr unsigned kSlots = 8;
std::atomic<const char*> g_temporaries[kSlots];
std::unique_ptr<char[]> g_names[kSlots];
std::atomic<unsigned> g_slots_used{0};

void register_temporary(const std::string& path) {
    const unsigned slot = g_slots_used.fetch_add(1);
    if (slot >= kSlots) return;  // more outputs than any conversion has: not removed on a signal
    g_names[slot].reset(new char[path.size() + 1]);
    std::memcpy(g_names[slot].get(), path.c_str(), path.size() + 1);
    g_temporaries[slot].store(g_names[slot].get());
}

void unregister_temporary(const std::string& path) {
    for (auto& slot : g_temporaries) {
        const char* p = slot.load();
        if (p && path == p) {
            slot.store(nullptr);
            return;
        }
    }
}

// ---- interrupts ---------------------------------------------------------------------------

std::atomic<int> g_held{0};
std::atomic<int> g_pending{0};

// Removes what is registered and ends the process by the signal itself.
void die_by(int sig) {
    discard_temporaries();
    ::signal(sig, SIG_DFL);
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

std::string folder_of(const std::string& path) { return path.substr(0, file_name_start(path)); }

// The end of a chain of symbolic links from `name` (name itself when it is none); empty
// when the chain does not end (a loop, too deep). The chain is not followed out of the
// system's folders of devices and processes: /dev/stdout leads there to whatever standard
// output is, a regular file too, and is still to be written as it is.
std::string final_target(const std::string& name) {
    std::string path = name;
    for (int hops = 0; hops < 40; ++hops) {
        struct stat st;
        if (path.rfind("/proc/", 0) == 0 || path.rfind("/dev/", 0) == 0) return path;
        if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
        std::string link(static_cast<std::size_t>(st.st_size > 0 ? st.st_size : PATH_MAX) + 1, '\0');
        ssize_t n = ::readlink(path.c_str(), link.data(), link.size());
        if (n < 0 || static_cast<std::size_t>(n) >= link.size()) return "";
        link.resize(static_cast<std::size_t>(n));
        path = link[0] == '/' ? link : folder_of(path) + link;
    }
    return "";
}

// A new file in the target's folder, hidden, named after the target and this process.
int create_temporary(const std::string& target, std::string& name) {
    static std::atomic<unsigned> counter{0};
    const std::string folder = folder_of(target);
    const std::string base = target.substr(folder.size());
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string tail = ".tmp" + std::to_string(::getpid()) + "-" + std::to_string(counter++);
        name = folder + temporary_file_name(base, tail);
        int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    return -1;
}

// Opens the output in place, as a plain create-or-truncate does.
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

}  // namespace

void prepare_process() {
#ifdef __GLIBC__
    // Each thread's own allocation arena reserves 64 MiB of address space; the workers
    // allocate rarely, so two arenas keep the address space in proportion to the work.
    ::mallopt(M_ARENA_MAX, 2);
#endif
    ::signal(SIGPIPE, SIG_IGN);
    struct sigaction sa {};
    sa.sa_handler = on_interrupt;
    sigemptyset(&sa.sa_mask);
    for (int sig : {SIGINT, SIGTERM, SIGHUP}) {
        struct sigaction old {};
        // A signal the caller chose to ignore (nohup, a background job) stays ignored.
        if (::sigaction(sig, nullptr, &old) == 0 && old.sa_handler == SIG_IGN) continue;
        ::sigaction(sig, &sa, nullptr);
    }
}

std::vector<std::string> arguments(int argc, char** argv) { return std::vector<std::string>(argv, argv + argc); }

unsigned processor_count() {
    unsigned n = 0;
#ifdef __linux__
    cpu_set_t set;
    CPU_ZERO(&set);
    if (::sched_getaffinity(0, sizeof set, &set) == 0) n = static_cast<unsigned>(CPU_COUNT(&set));
#endif
    if (n == 0) n = std::thread::hardware_concurrency();
    return n > 0 ? n : 1;
}

File open_for_reading(const std::string& name) {
    const int fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC);
#ifdef __EMSCRIPTEN__
    if (fd >= 0) host::input_opened(fd);
#endif
    return fd;
}

long long regular_size(File f) {
    struct stat st;
    if (::fstat(static_cast<int>(f), &st) == 0 && S_ISREG(st.st_mode)) return st.st_size;
    return -1;
}

long long read_some(File f, char* buffer, std::size_t n) {
#ifdef __EMSCRIPTEN__
    if (long long got; host::read(static_cast<int>(f), buffer, n, got)) return got;
#endif
    for (;;) {
        ssize_t r = ::read(static_cast<int>(f), buffer, n);
        if (r >= 0 || errno != EINTR) return r;
    }
}

bool rewind(File f) { return kCanReadAgain && ::lseek(static_cast<int>(f), 0, SEEK_SET) == 0; }

bool write_all(File f, const char* bytes, std::size_t n) {
#ifdef __EMSCRIPTEN__
    if (bool ok; host::write(static_cast<int>(f), bytes, n, -1, ok)) return ok;
#endif
    while (n > 0) {
        ssize_t w = ::write(static_cast<int>(f), bytes, n);
        if (w < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        bytes += w;
        n -= static_cast<std::size_t>(w);
    }
    return true;
}

bool write_all_at(File f, const char* bytes, std::size_t n, long long at) {
#ifdef __EMSCRIPTEN__
    if (bool ok; host::write(static_cast<int>(f), bytes, n, at, ok)) return ok;
#endif
    while (n > 0) {
        ssize_t w = ::pwrite(static_cast<int>(f), bytes, n, static_cast<off_t>(at));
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

bool close(File f) {
#ifdef __EMSCRIPTEN__
    host::closed(static_cast<int>(f));
#endif
    // After EINTR the descriptor is gone on Linux: no retry, and no failure either.
    return ::close(static_cast<int>(f)) == 0 || errno == EINTR;
}

std::size_t file_name_start(const std::string& path) {
    std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? 0 : slash + 1;
}

bool same_file(File f, const std::string& path) {
    struct stat a, b;
    if (::fstat(static_cast<int>(f), &a) != 0 || ::stat(path.c_str(), &b) != 0) return false;
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

bool file_stamp(File f, FileStamp& stamp) {
    struct stat st;
    if (::fstat(static_cast<int>(f), &st) != 0) return false;
    stamp = FileStamp{};
    stamp.volume = static_cast<std::uint64_t>(st.st_dev);
    const auto inode = static_cast<std::uint64_t>(st.st_ino);
    std::memcpy(stamp.id, &inode, sizeof inode);
    stamp.size = static_cast<long long>(st.st_size);
    stamp.modified = static_cast<long long>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    stamp.changed = static_cast<long long>(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec;
    return true;
}

bool create_output(const std::string& name, Output& out) {
    struct stat st;
    const bool exists = ::stat(name.c_str(), &st) == 0;
    // Devices, FIFOs and the like are written as they are; so is anything reached through
    // the system's own folders of devices and processes (/dev/stdout, /proc/self/fd/1).
    const std::string target = final_target(name);
    if ((exists && !S_ISREG(st.st_mode)) || target.empty() || target.rfind("/proc/", 0) == 0 ||
        target.rfind("/dev/", 0) == 0)
        return open_directly(name, out);
    if (exists) {
        // Refused when this user may not write it, as a plain open for writing would be.
        int probe = ::open(target.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        if (probe < 0) return false;
        ::close(probe);
    } else {
        // A name longer than its folder takes could never be put in place: refused now, as a
        // plain create would be, not after the whole conversion.
        const std::string folder = folder_of(target);
        const long longest = ::pathconf(folder.empty() ? "." : folder.c_str(), _PC_NAME_MAX);
        if (longest > 0 && target.size() - folder.size() > static_cast<std::size_t>(longest)) return false;
    }
    std::string temporary;
    // A signal between creating the temporary and registering it would leave it behind.
    hold_interrupts();
    int fd = create_temporary(target, temporary);
    if (fd >= 0) register_temporary(temporary);
    release_interrupts();
    if (fd < 0) {
        // A folder that takes no new file may still hold a writable output: written in place.
        return exists && open_directly(name, out);
    }
#ifdef __EMSCRIPTEN__
    const host::Taken taken = host::output_created(fd, target);
    if (taken == host::Taken::refused) {
        ::close(fd);
        ::unlink(temporary.c_str());
        unregister_temporary(temporary);
        return false;
    }
#endif
    if (exists) {
        // Owner and group are kept where this user may give them (root, or one's own group).
        (void)::fchown(fd, st.st_uid, st.st_gid);
        ::fchmod(fd, st.st_mode & 07777);
    }
    out.file = fd;
    out.regular = true;
    out.target = target;
    out.temporary = temporary;
    return true;
}

bool commit_output(Output& out) {
#ifdef __EMSCRIPTEN__
    if (bool ok; host::commit(static_cast<int>(out.file), ok) && !ok) {
        discard_output(out);
        return false;
    }
#endif
    const bool closed = close(out.file);
    out.file = kNoFile;
    if (out.temporary.empty()) return closed;
    if (closed && ::rename(out.temporary.c_str(), out.target.c_str()) == 0) {
        unregister_temporary(out.temporary);
        out.temporary.clear();
        return true;
    }
    discard_output(out);
    return false;
}

void discard_output(Output& out) {
#ifdef __EMSCRIPTEN__
    if (out.file != kNoFile) host::discard(static_cast<int>(out.file));
#endif
    if (out.file != kNoFile) close(out.file);
    out.file = kNoFile;
    if (out.temporary.empty()) return;
    ::unlink(out.temporary.c_str());
    unregister_temporary(out.temporary);
    out.temporary.clear();
}

void discard_temporaries() {
    for (auto& slot : g_temporaries) {
        const char* p = slot.exchange(nullptr);
        if (p) ::unlink(p);
    }
}

void hold_interrupts() { g_held.fetch_add(1); }

void release_interrupts() {
    if (g_held.fetch_sub(1) == 1) {
        int sig = g_pending.exchange(0);
        if (sig != 0) die_by(sig);
    }
}

bool error_stream_is_terminal() { return ::isatty(2) == 1; }

unsigned error_stream_width() {
    winsize ws{};
    if (::ioctl(2, TIOCGWINSZ, &ws) == 0) return ws.ws_col;
    return 0;
}

void write_error_stream(const char* bytes, std::size_t n) {
    while (n > 0) {
        ssize_t w = ::write(2, bytes, n);
        if (w < 0) {
            if (errno == EINTR) continue;
            return;
        }
        bytes += w;
        n -= static_cast<std::size_t>(w);
    }
}

namespace {

[[maybe_unused]] constexpr std::size_t kHugePage = std::size_t{2} << 20;
constexpr std::size_t kHugePagesFrom = std::size_t{8} << 20;

[[maybe_unused]] void ask_for_huge_pages(void* memory, std::size_t bytes) {
#ifdef MADV_HUGEPAGE
    if (bytes >= kHugePagesFrom) ::madvise(memory, bytes, MADV_HUGEPAGE);
#else
    (void)memory;
    (void)bytes;
#endif
}

}  // namespace

void* reserve_memory(std::size_t bytes) {
#ifdef __EMSCRIPTEN__
    // Its mappings are plain allocations of the module's memory: none can be trimmed, and
    // there are no huge pages to align to.
    void* memory = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    return memory == MAP_FAILED ? nullptr : memory;
#else
    // Address space only, one huge page more so that the array can start on a boundary.
    void* raw = ::mmap(nullptr, bytes + kHugePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE,
                       -1, 0);
    if (raw == MAP_FAILED) return nullptr;
    auto base = reinterpret_cast<std::uintptr_t>(raw);
    std::uintptr_t aligned = (base + kHugePage - 1) / kHugePage * kHugePage;
    // The unused head and tail go back at once.
    if (aligned > base) ::munmap(raw, aligned - base);
    ::munmap(reinterpret_cast<void*>(aligned + bytes), base + kHugePage - aligned);
    ask_for_huge_pages(reinterpret_cast<void*>(aligned), bytes);
    return reinterpret_cast<void*>(aligned);
#endif
}

void* grow_memory(void* memory, std::size_t old_bytes, std::size_t new_bytes) {
#if defined(MREMAP_MAYMOVE) && !defined(__EMSCRIPTEN__)
    // The pages move with their mapping: nothing is copied.
    void* p = ::mremap(memory, old_bytes, new_bytes, MREMAP_MAYMOVE);
    if (p == MAP_FAILED) return nullptr;
    ask_for_huge_pages(p, new_bytes);
    return p;
#else
    void* p = reserve_memory(new_bytes);
    if (!p) return nullptr;
    std::memcpy(p, memory, old_bytes);
    release_memory(memory, old_bytes);
    return p;
#endif
}

void release_memory(void* memory, std::size_t bytes) { ::munmap(memory, bytes); }

#ifdef __EMSCRIPTEN__
// Without a host every file is the system's; the page's program brings its own.
namespace host {
__attribute__((weak)) void input_opened(int) {}
__attribute__((weak)) bool read(int, char*, std::size_t, long long&) { return false; }
__attribute__((weak)) Taken output_created(int, const std::string&) { return Taken::no; }
__attribute__((weak)) bool write(int, const char*, std::size_t, long long, bool&) { return false; }
__attribute__((weak)) bool commit(int, bool&) { return false; }
__attribute__((weak)) void discard(int) {}
__attribute__((weak)) void closed(int) {}
}  // namespace host
#endif

}  // namespace zorbel::platform

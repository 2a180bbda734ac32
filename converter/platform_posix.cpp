// The platform seam on POSIX systems (Linux first).
#include <dirent.h>
#include <fcntl.h>
#ifdef __GLIBC__
#include <malloc.h>
#endif
#include <sched.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cctype>
#include <climits>
#include <cstdlib>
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

bool is_registered(const std::string& path) {
    for (auto& slot : g_temporaries) {
        const char* p = slot.load();
        if (p && path == p) return true;
    }
    return false;
}

// ---- interrupts ---------------------------------------------------------------------------

std::atomic<int> g_held{0};
std::atomic<int> g_pending{0};

// Each ends the run at once, after the cleanup.
constexpr int kInterrupts[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGXCPU};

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

constexpr char kTemporaryMark[] = ".tmp";

// Whether a file's name is one create_temporary makes: "." NAME ".tmp" DIGITS "-" DIGITS.
bool is_temporary_name(const char* name) {
    std::size_t i = std::strlen(name);
    const auto digits = [&] {
        const std::size_t end = i;
        while (i > 0 && std::isdigit(static_cast<unsigned char>(name[i - 1]))) --i;
        return i < end;
    };
    if (name[0] != '.' || !digits() || i == 0 || name[--i] != '-' || !digits()) return false;
    constexpr std::size_t mark = sizeof kTemporaryMark - 1;
    return i > mark && std::memcmp(name + i - mark, kTemporaryMark, mark) == 0;
}

bool same_inode(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// A run ended by SIGKILL or a crash leaves its temporary file behind; a run holds a lock on
// its own while it writes it, so one that no process holds locked is a leftover. A process
// id decides nothing: ids repeat across containers and hosts that share a folder.
void remove_leftovers(const std::string& folder) {
    DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str());
    if (!dir) return;
    while (const dirent* entry = ::readdir(dir)) {
        if (!is_temporary_name(entry->d_name) || is_registered(folder + entry->d_name)) continue;
        const int fd = ::openat(::dirfd(dir), entry->d_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) continue;
        struct stat held, named;
        // Removed under the lock, and only while the name is still the file locked.
        if (::fstat(fd, &held) == 0 && S_ISREG(held.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0 &&
            ::fstatat(::dirfd(dir), entry->d_name, &named, AT_SYMLINK_NOFOLLOW) == 0 && same_inode(held, named))
            ::unlinkat(::dirfd(dir), entry->d_name, 0);
        ::close(fd);
    }
    ::closedir(dir);
}

// A new file in `folder`, hidden, named after the target `base` and this process, locked
// through a second descriptor `lock` (which stays open, and the lock held, after the first
// is closed, until the file is in place).
int create_temporary(const std::string& folder, const std::string& base, mode_t mode, std::string& name, int& lock) {
    static std::atomic<unsigned> counter{0};
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string tail = kTemporaryMark + std::to_string(::getpid()) + "-" + std::to_string(counter++);
        name = folder + temporary_file_name(base, tail);
        int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        if (fd < 0) {
            if (errno == EEXIST) continue;
            return fd;
        }
        lock = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
        // Where the system takes no lock, no other run can take one either, so none removes it.
        if (lock >= 0) ::flock(lock, LOCK_EX);
        // Another run may have taken the new file for a leftover before it was locked.
        struct stat held, named;
        if (::fstat(fd, &held) == 0 && ::stat(name.c_str(), &named) == 0 && same_inode(held, named)) return fd;
        if (lock >= 0) ::close(lock);
        ::close(fd);
        lock = -1;
    }
    return -1;
}

// Where an output goes whose own folder takes no new file.
std::string system_temporary_folder() {
    const char* tmpdir = std::getenv("TMPDIR");
    std::string folder = tmpdir && tmpdir[0] == '/' ? tmpdir : "/tmp";
    if (folder.back() != '/') folder += '/';
    return folder;
}

// Copies the whole of file `from` over the file `to` (emptied first).
bool copy_over(const std::string& from, const std::string& to) {
    const int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) return false;
    const int out = ::open(to.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    bool ok = out >= 0;
    constexpr std::size_t kPiece = 1 << 20;
    std::unique_ptr<char[]> piece(ok ? new char[kPiece] : nullptr);
    while (ok) {
        const long long got = read_some(in, piece.get(), kPiece);
        if (got <= 0) {
            ok = got == 0;
            break;
        }
        ok = write_all(out, piece.get(), static_cast<std::size_t>(got));
    }
    if (out >= 0 && !close(out)) ok = false;
    close(in);
    return ok;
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
    ::signal(SIGXFSZ, SIG_IGN);
    struct sigaction sa {};
    sa.sa_handler = on_interrupt;
    sigemptyset(&sa.sa_mask);
    for (int sig : kInterrupts) {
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
    const std::string folder = folder_of(target);
    const std::string base = target.substr(folder.size());
#ifndef __EMSCRIPTEN__
    remove_leftovers(folder);
#endif
    std::string temporary;
    int lock = -1;
    // A signal between creating the temporary and registering it would leave it behind.
    hold_interrupts();
    int fd = create_temporary(folder, base, 0666, temporary, lock);
    bool copy = false;
#ifdef __EMSCRIPTEN__
    if (fd < 0) {
        release_interrupts();
        // A folder that takes no new file may still hold a writable output: written in place.
        return exists && open_directly(name, out);
    }
#else
    if (fd < 0 && exists) {
        // A folder that takes no new file may still hold a writable output: the conversion
        // is written elsewhere, for this user only, and copied over it once complete, so that
        // a stop or a failure on the way leaves the old output as it was.
        const std::string elsewhere = system_temporary_folder();
        remove_leftovers(elsewhere);
        fd = create_temporary(elsewhere, base, 0600, temporary, lock);
        copy = true;
    }
#endif
    if (fd >= 0) register_temporary(temporary);
    release_interrupts();
    if (fd < 0) return false;
#ifdef __EMSCRIPTEN__
    const host::Taken taken = host::output_created(fd, target);
    if (taken == host::Taken::refused) {
        ::close(fd);
        ::unlink(temporary.c_str());
        unregister_temporary(temporary);
        return false;
    }
#endif
    if (exists && !copy) {
        // Owner and group are kept where this user may give them (root, or one's own group).
        (void)::fchown(fd, st.st_uid, st.st_gid);
        ::fchmod(fd, st.st_mode & 07777);
    }
    out.file = fd;
    out.lock = lock;
    out.regular = true;
    out.target = target;
    out.temporary = temporary;
    out.copy = copy;
    return true;
}

bool regular_file_in_system_folders(const std::string& name) {
    struct stat st;
    if (::stat(name.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) return false;
    const std::string target = final_target(name);
    const std::string folder = folder_of(target.empty() ? name : target);
    char* real = ::realpath(folder.empty() ? "." : folder.c_str(), nullptr);
    if (!real) return false;
    const std::string path = std::string(real) + "/";
    std::free(real);
    return path.rfind("/dev/", 0) == 0 || path.rfind("/proc/", 0) == 0;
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
    const bool placed = closed && (out.copy ? copy_over(out.temporary, out.target)
                                            : ::rename(out.temporary.c_str(), out.target.c_str()) == 0);
    if (!placed) {
        discard_output(out);
        return false;
    }
    // A copy leaves its source to remove; a rename took the lock along, to be let go.
    if (out.copy) ::unlink(out.temporary.c_str());
    unregister_temporary(out.temporary);
    out.temporary.clear();
    if (out.lock != kNoFile) close(out.lock);
    out.lock = kNoFile;
    return true;
}

void discard_output(Output& out) {
#ifdef __EMSCRIPTEN__
    if (out.file != kNoFile) host::discard(static_cast<int>(out.file));
#endif
    if (out.file != kNoFile) close(out.file);
    out.file = kNoFile;
    if (!out.temporary.empty()) {
        ::unlink(out.temporary.c_str());
        unregister_temporary(out.temporary);
        out.temporary.clear();
    }
    if (out.lock != kNoFile) close(out.lock);
    out.lock = kNoFile;
}

bool set_aside(Output& out) {
    struct stat st;
    if (out.temporary.empty() || out.copy || ::stat(out.target.c_str(), &st) != 0) return true;
    static std::atomic<unsigned> counter{0};
    const std::string folder = folder_of(out.target);
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string tail = ".old" + std::to_string(::getpid()) + "-" + std::to_string(counter++);
        const std::string aside = folder + temporary_file_name(out.target.substr(folder.size()), tail);
        if (::link(out.target.c_str(), aside.c_str()) != 0) {
            if (errno == EEXIST) continue;
            // A file system without hard links: the old file itself steps aside.
            if (::access(aside.c_str(), F_OK) == 0 || ::rename(out.target.c_str(), aside.c_str()) != 0) return false;
            out.moved = true;
        }
        out.aside = aside;
        return true;
    }
    return false;
}

void put_back(Output& out, bool replaced) {
    if (out.aside.empty()) {
        // A target the run made itself goes again; one copied over cannot be given back.
        if (replaced && !out.copy) ::unlink(out.target.c_str());
    } else if (!replaced && !out.moved) {
        ::unlink(out.aside.c_str());
    } else {
        ::rename(out.aside.c_str(), out.target.c_str());
    }
    out.aside.clear();
}

void drop_aside(Output& out) {
    if (!out.aside.empty()) ::unlink(out.aside.c_str());
    out.aside.clear();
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

void outputs_in_place() {
    // Ignored rather than caught: a write of the counts is then not cut short either.
    for (int sig : kInterrupts) ::signal(sig, SIG_IGN);
    g_pending.store(0);
    g_held.fetch_sub(1);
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

// The platform seam on POSIX systems (Linux first); what it shares with the page's seam is
// in posix_calls.cpp.
#include <dirent.h>
#include <fcntl.h>
#ifdef __GLIBC__
#include <malloc.h>
#endif
#include <sched.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <thread>

#include "platform.hpp"
#include "posix_calls.hpp"

namespace zorbel::platform {

extern const bool kCanReadAgain = true;

namespace {

using posix::final_target;
using posix::folder_of;
using posix::open_directly;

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
        if (!is_temporary_name(entry->d_name) || posix::is_registered(folder + entry->d_name)) continue;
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
        const long long got = posix::read_some(in, piece.get(), kPiece);
        if (got <= 0) {
            ok = got == 0;
            break;
        }
        ok = posix::write_all(out, piece.get(), static_cast<std::size_t>(got));
    }
    if (out >= 0 && !posix::close(out)) ok = false;
    posix::close(in);
    return ok;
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
    posix::catch_interrupts({SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGXCPU});
}

bool close_standard_output() {
    const bool flushed = std::fflush(stdout) == 0 && !std::ferror(stdout);
    return std::fclose(stdout) == 0 && flushed;
}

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

File open_for_reading(const std::string& name) { return ::open(name.c_str(), O_RDONLY | O_CLOEXEC); }

long long read_some(File f, char* buffer, std::size_t n) { return posix::read_some(static_cast<int>(f), buffer, n); }

bool rewind(File f) { return ::lseek(static_cast<int>(f), 0, SEEK_SET) == 0; }

bool write_all(File f, const char* bytes, std::size_t n) { return posix::write_all(static_cast<int>(f), bytes, n); }

bool write_all_at(File f, const char* bytes, std::size_t n, long long at) {
    return posix::write_all_at(static_cast<int>(f), bytes, n, at);
}

bool close(File f) { return posix::close(static_cast<int>(f)); }

bool create_output(const std::string& name, Output& out) {
    struct stat st;
    const bool exists = ::stat(name.c_str(), &st) == 0;
    // Devices, FIFOs and the like are written as they are; so is anything reached through
    // the system's own folders of devices and processes (/dev/stdout, /proc/self/fd/1).
    const std::string target = final_target(name);
    if ((exists && !S_ISREG(st.st_mode)) || target.empty() || target.rfind("/proc/", 0) == 0 ||
        target.rfind("/dev/", 0) == 0)
        return open_directly(name, out);
    const std::string folder = folder_of(target);
    const std::string base = target.substr(folder.size());
    if (exists) {
        // Refused when this user may not write it, as a plain open for writing would be.
        int probe = ::open(target.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        if (probe < 0) return false;
        ::close(probe);
    } else {
        // A name longer than its folder takes could never be put in place: refused now, as a
        // plain create would be, not after the whole conversion.
        const long longest = ::pathconf(folder.empty() ? "." : folder.c_str(), _PC_NAME_MAX);
        if (longest > 0 && base.size() > static_cast<std::size_t>(longest)) return false;
    }
    remove_leftovers(folder);
    std::string temporary;
    int lock = -1;
    // A signal between creating the temporary and registering it would leave it behind.
    hold_interrupts();
    int fd = create_temporary(folder, base, 0666, temporary, lock);
    bool copy = false;
    if (fd < 0 && exists) {
        // A folder that takes no new file may still hold a writable output: the conversion
        // is written elsewhere, for this user only, and copied over it once complete, so that
        // a stop or a failure on the way leaves the old output as it was.
        const std::string elsewhere = system_temporary_folder();
        remove_leftovers(elsewhere);
        fd = create_temporary(elsewhere, base, 0600, temporary, lock);
        copy = true;
    }
    if (fd >= 0) posix::register_temporary(temporary);
    release_interrupts();
    if (fd < 0) return false;
    // A copy keeps the target itself, and with it what it carries.
    posix::start_temporary_output(out, fd, target, temporary, exists && !copy ? &st : nullptr);
    out.lock = lock;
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
    struct stat at;
    if (::stat(path.c_str(), &at) != 0) return false;
    // Below the folder and on its file system: a file system mounted there for files of its
    // own (/dev/shm) is no device folder.
    const auto within = [&](const char* system) {
        struct stat top;
        return path.rfind(system, 0) == 0 && ::stat(system, &top) == 0 && top.st_dev == at.st_dev;
    };
    return within("/dev/") || within("/proc/");
}

bool commit_output(Output& out) {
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
    posix::unregister_temporary(out.temporary);
    out.temporary.clear();
    if (out.lock != kNoFile) close(out.lock);
    out.lock = kNoFile;
    return true;
}

void discard_output(Output& out) {
    if (out.file != kNoFile) close(out.file);
    out.file = kNoFile;
    if (!out.temporary.empty()) {
        ::unlink(out.temporary.c_str());
        posix::unregister_temporary(out.temporary);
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

void outputs_in_place() { posix::ignore_interrupts(); }

namespace {

constexpr std::size_t kHugePage = std::size_t{2} << 20;
constexpr std::size_t kHugePagesFrom = std::size_t{8} << 20;

void ask_for_huge_pages(void* memory, std::size_t bytes) {
#ifdef MADV_HUGEPAGE
    if (bytes >= kHugePagesFrom) ::madvise(memory, bytes, MADV_HUGEPAGE);
#else
    (void)memory;
    (void)bytes;
#endif
}

}  // namespace

void* reserve_memory(std::size_t bytes) {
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
}

void* grow_memory(void* memory, std::size_t old_bytes, std::size_t new_bytes) {
#ifdef MREMAP_MAYMOVE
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

}  // namespace zorbel::platform

// The platform seam in the browser page (emscripten): the POSIX calls of its runtime
// (posix_calls.cpp), with the host moving the bytes of the input and of the outputs where it
// takes them (host_files.hpp). Its memory is one array of the module's: nothing to reserve
// ahead, no huge pages.
#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <thread>

#include "host_files.hpp"
#include "platform.hpp"
#include "posix_calls.hpp"

namespace zorbel::platform {

// The host reads the input, from its own position, so a file is read once only.
extern const bool kCanReadAgain = false;

namespace {

// A new file in the target's folder, hidden, named after the target and this process.
int create_temporary(const std::string& target, std::string& name) {
    static std::atomic<unsigned> counter{0};
    const std::string folder = posix::folder_of(target);
    const std::string base = target.substr(folder.size());
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string tail = ".tmp" + std::to_string(::getpid()) + "-" + std::to_string(counter++);
        name = folder + temporary_file_name(base, tail);
        int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    return -1;
}

}  // namespace

void prepare_process() {
    ::signal(SIGPIPE, SIG_IGN);
    posix::catch_interrupts({SIGINT, SIGTERM, SIGHUP});
}

// The runtime still writes what the page shows after the run: flushed, left open.
bool close_standard_output() {
    std::fflush(stdout);
    return true;
}

unsigned processor_count() {
    const unsigned n = std::thread::hardware_concurrency();
    return n > 0 ? n : 1;
}

File open_for_reading(const std::string& name) {
    const int fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd >= 0) host::input_opened(fd);
    return fd;
}

long long read_some(File f, char* buffer, std::size_t n) {
    if (long long got; host::read(static_cast<int>(f), buffer, n, got)) return got;
    return posix::read_some(static_cast<int>(f), buffer, n);
}

bool rewind(File) { return false; }

bool write_all(File f, const char* bytes, std::size_t n) {
    if (bool ok; host::write(static_cast<int>(f), bytes, n, -1, ok)) return ok;
    return posix::write_all(static_cast<int>(f), bytes, n);
}

bool write_all_at(File f, const char* bytes, std::size_t n, long long at) {
    if (bool ok; host::write(static_cast<int>(f), bytes, n, at, ok)) return ok;
    return posix::write_all_at(static_cast<int>(f), bytes, n, at);
}

bool close(File f) {
    host::closed(static_cast<int>(f));
    return posix::close(static_cast<int>(f));
}

bool create_output(const std::string& name, Output& out) {
    struct stat st;
    const bool exists = ::stat(name.c_str(), &st) == 0;
    const std::string target = posix::final_target(name);
    if ((exists && !S_ISREG(st.st_mode)) || target.empty() || target.rfind("/proc/", 0) == 0 ||
        target.rfind("/dev/", 0) == 0)
        return posix::open_directly(name, out);
    if (exists) {
        // Refused when this user may not write it, as a plain open for writing would be.
        int probe = ::open(target.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        if (probe < 0) return false;
        ::close(probe);
    } else {
        // A name longer than its folder takes could never be put in place: refused now.
        const std::string folder = posix::folder_of(target);
        const long longest = ::pathconf(folder.empty() ? "." : folder.c_str(), _PC_NAME_MAX);
        if (longest > 0 && target.size() - folder.size() > static_cast<std::size_t>(longest)) return false;
    }
    std::string temporary;
    hold_interrupts();
    int fd = create_temporary(target, temporary);
    if (fd >= 0) posix::register_temporary(temporary);
    release_interrupts();
    // A folder that takes no new file may still hold a writable output: written in place.
    if (fd < 0) return exists && posix::open_directly(name, out);
    const host::Taken taken = host::output_created(fd, target);
    if (taken == host::Taken::refused) {
        ::close(fd);
        ::unlink(temporary.c_str());
        posix::unregister_temporary(temporary);
        return false;
    }
    posix::start_temporary_output(out, fd, target, temporary, exists ? &st : nullptr);
    return true;
}

bool regular_file_in_system_folders(const std::string&) { return false; }

bool commit_output(Output& out) {
    if (bool ok; host::commit(static_cast<int>(out.file), ok) && !ok) {
        discard_output(out);
        return false;
    }
    const bool closed = close(out.file);
    out.file = kNoFile;
    if (out.temporary.empty()) return closed;
    if (closed && ::rename(out.temporary.c_str(), out.target.c_str()) == 0) {
        posix::unregister_temporary(out.temporary);
        out.temporary.clear();
        return true;
    }
    discard_output(out);
    return false;
}

void discard_output(Output& out) {
    if (out.file != kNoFile) {
        host::discard(static_cast<int>(out.file));
        close(out.file);
    }
    out.file = kNoFile;
    if (out.temporary.empty()) return;
    ::unlink(out.temporary.c_str());
    posix::unregister_temporary(out.temporary);
    out.temporary.clear();
}

// The host puts each output in place itself: nothing is kept aside here.
bool set_aside(Output&) { return true; }

void outputs_in_place() { posix::ignore_interrupts(); }

void* reserve_memory(std::size_t bytes) {
    void* memory = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    return memory == MAP_FAILED ? nullptr : memory;
}

void* grow_memory(void* memory, std::size_t old_bytes, std::size_t new_bytes) {
    void* p = reserve_memory(new_bytes);
    if (!p) return nullptr;
    std::memcpy(p, memory, old_bytes);
    release_memory(memory, old_bytes);
    return p;
}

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

}  // namespace zorbel::platform

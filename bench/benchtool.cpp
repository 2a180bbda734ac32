// Helper of bench/run: times one command, takes slices and checks outputs.
// Built by bench/run with g++ -O2; no CMake needed.
//
//   benchtool slice IN OUT BYTES        header line + whole lines up to BYTES
//   benchtool time OUT ERR CMD...       prints "seconds maxrss_kib status cpu_seconds"
//   benchtool multiset FILE             order-free digest of the lines
//   benchtool records FILE              order-free digest of the records (int,int,number), header skipped
//   benchtool ordered FILE FIELD        exit 0 when FIELD (1-based) never decreases
#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <string>
#include <string_view>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>
#include <vector>

#include "bench_io.h"

namespace {

using bench::Out;
using bench::arg_u64;
using bench::die;

// splitmix64 finaliser: spreads the per-line hash over all 64 bits.
std::uint64_t mix(std::uint64_t z)
{
    z += 0x9E3779B97F4A7C15ull;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}



struct Mapped {
    const char* p = nullptr;
    std::size_t n = 0;
    explicit Mapped(const char* name)
    {
        int fd = ::open(name, O_RDONLY);
        if (fd < 0) die("cannot open", name);
        struct stat st{};
        if (::fstat(fd, &st) != 0) die("cannot stat", name);
        n = static_cast<std::size_t>(st.st_size);
        if (n > 0) {
            void* m = ::mmap(nullptr, n, PROT_READ, MAP_PRIVATE, fd, 0);
            if (m == MAP_FAILED) die("cannot map", name);
            ::madvise(m, n, MADV_SEQUENTIAL);
            p = static_cast<const char*>(m);
        }
        ::close(fd);
    }
    template <class F> void lines(F f) const
    {
        std::size_t i = 0;
        while (i < n) {
            const char* e = static_cast<const char*>(std::memchr(p + i, '\n', n - i));
            std::size_t end = e ? static_cast<std::size_t>(e - p) : n;
            f(std::string_view(p + i, end - i));
            i = end + 1;
        }
    }
};

int slice(const char* in, const char* outname, std::uint64_t bytes)
{
    Mapped m(in);
    std::size_t cut = std::min<std::size_t>(bytes, m.n);
    if (cut < m.n) {
        const char* nl = static_cast<const char*>(memrchr(m.p, '\n', cut));
        cut = nl ? static_cast<std::size_t>(nl - m.p) + 1 : 0;
    }
    Out out(outname);
    for (std::size_t off = 0; off < cut; off += 1 << 20) {
        std::size_t len = std::min<std::size_t>(1 << 20, cut - off);
        out.reserve(len);
        out.put(std::string_view(m.p + off, len));
    }
    return 0;
}

// fork + exec + wait4: wall time from the monotonic clock, peak resident set
// and user + system time from the child's rusage (which includes the children
// it waited for).
int time_cmd(const char* outname, const char* errname, char** argv)
{
    timespec t0{}, t1{};
    clock_gettime(CLOCK_MONOTONIC, &t0);
    pid_t pid = fork();
    if (pid < 0) die("cannot fork", argv[0]);
    if (pid == 0) {
        int in = ::open("/dev/null", O_RDONLY);
        int out = ::open(outname, O_WRONLY | O_CREAT | O_TRUNC, 0644);
        int err = ::open(errname, O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (in < 0 || out < 0 || err < 0) _exit(126);
        dup2(in, 0);
        dup2(out, 1);
        dup2(err, 2);
        execvp(argv[0], argv);
        _exit(127);
    }
    int status = 0;
    rusage ru{};
    while (wait4(pid, &status, 0, &ru) < 0) {
        if (errno != EINTR) die("cannot wait for", argv[0]);
    }
    clock_gettime(CLOCK_MONOTONIC, &t1);
    double s = static_cast<double>(t1.tv_sec - t0.tv_sec) + static_cast<double>(t1.tv_nsec - t0.tv_nsec) * 1e-9;
    int code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    double cpu = static_cast<double>(ru.ru_utime.tv_sec + ru.ru_stime.tv_sec) +
                 static_cast<double>(ru.ru_utime.tv_usec + ru.ru_stime.tv_usec) * 1e-6;
    std::printf("%.6f %ld %d %.6f\n", s, ru.ru_maxrss, code, cpu);
    return 0;
}

// Count, sum and xor of strong per-item hashes: equal for equal multisets,
// without sorting hundreds of MB.
struct Digest {
    std::uint64_t sum = 0, x = 0, count = 0;
    void add(std::uint64_t h)
    {
        sum += h;
        x ^= h * 0x9E3779B97F4A7C15ull;
        ++count;
    }
    int print() const
    {
        std::printf("%llu:%016llx%016llx\n", static_cast<unsigned long long>(count),
                    static_cast<unsigned long long>(sum), static_cast<unsigned long long>(x));
        return 0;
    }
};

int multiset(const char* name)
{
    Mapped m(name);
    Digest d;
    m.lines([&](std::string_view l) {
        std::uint64_t h = 0xCBF29CE484222325ull;
        for (unsigned char c : l) h = (h ^ c) * 0x100000001B3ull;
        d.add(mix(h));
    });
    return d.print();
}

// Like multiset, but of the records' values rather than their text, for peers that
// write numbers their own way ("12.0", "1e-06" for zorbel's "12", "0.000001").
int records(const char* name)
{
    Mapped m(name);
    Digest d;
    bool first = true;
    m.lines([&](std::string_view l) {
        if (std::exchange(first, false)) return;  // header
        const char* p = l.data();
        const char* e = p + l.size();
        long long a = 0, b = 0;
        double v = 0;
        auto r = std::from_chars(p, e, a);
        if (r.ptr < e && *r.ptr == ',') r = std::from_chars(r.ptr + 1, e, b);
        if (r.ptr < e && *r.ptr == ',') r = std::from_chars(r.ptr + 1, e, v);
        if (r.ec != std::errc() || r.ptr != e) {
            std::fprintf(stderr, "benchtool: %s: not a record: %.*s\n", name, static_cast<int>(l.size()), l.data());
            std::exit(1);
        }
        if (v == 0) v = 0;  // -0 and 0 are one amount
        std::uint64_t bits;
        std::memcpy(&bits, &v, sizeof bits);
        d.add(mix(mix(mix(static_cast<std::uint64_t>(a)) ^ static_cast<std::uint64_t>(b)) ^ bits));
    });
    return d.print();
}

int ordered(const char* name, std::uint64_t field)
{
    Mapped m(name);
    bool first = true, ok = true;
    long long prev = 0;
    std::uint64_t line = 0;
    m.lines([&](std::string_view l) {
        ++line;
        if (first) {  // header
            first = false;
            return;
        }
        if (!ok) return;
        std::size_t pos = 0;
        for (std::uint64_t f = 1; f < field; ++f) {
            pos = l.find(',', pos);
            if (pos == std::string_view::npos) break;
            ++pos;
        }
        long long v = 0;
        if (pos != std::string_view::npos) std::from_chars(l.data() + pos, l.data() + l.size(), v);
        if (v < prev) {
            std::fprintf(stderr, "benchtool: %s line %llu: field %llu decreases\n", name,
                         static_cast<unsigned long long>(line), static_cast<unsigned long long>(field));
            ok = false;
        }
        prev = v;
    });
    return ok ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv)
{
    std::string_view cmd = argc > 1 ? argv[1] : "";
    if (cmd == "slice" && argc == 5) return slice(argv[2], argv[3], arg_u64(argv[4]));
    if (cmd == "time" && argc >= 5) return time_cmd(argv[2], argv[3], argv + 4);
    if (cmd == "multiset" && argc == 3) return multiset(argv[2]);
    if (cmd == "records" && argc == 3) return records(argv[2]);
    if (cmd == "ordered" && argc == 4) return ordered(argv[2], arg_u64(argv[3]));
    std::fprintf(stderr, "usage: benchtool slice|time|multiset|records|ordered ...\n");
    return 2;
}

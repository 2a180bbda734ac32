// Writes the benchmark inputs of bench/run, the same bytes on every machine.
// Built by bench/run with g++ -O2; the data files are remade when this file
// changes (their stamps hold its hash).
//
//   gen tabular FILE UNITS SPECIES [ZERO_PERMILLE]   (amounts that are 0, per thousand; 850 by default)
//   gen relational FILE RECORDS UNITS SPECIES ORDER   (ORDER: sp | pu | pusp)
#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string_view>
#include <unistd.h>
#include <vector>

#include "bench_io.h"

namespace {

using bench::Out;
using bench::arg_u64;

// splitmix64: fixed seeds give the same files on every machine.
struct Rng {
    std::uint64_t s;
    std::uint64_t next()
    {
        std::uint64_t z = (s += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    std::uint32_t below(std::uint32_t n) { return static_cast<std::uint32_t>((next() >> 32) * n >> 32); }
};

// Six decimals, never all zero: the same text the converter writes for a
// fractional amount, so the lines of a sorted output match the input's.
void put_fixed6(Out& out, std::uint32_t whole, std::uint32_t micro)
{
    out.num(whole);
    out.put('.');
    char d[6];
    for (int i = 5; i >= 0; --i) {
        d[i] = static_cast<char>('0' + micro % 10);
        micro /= 10;
    }
    out.put(std::string_view(d, 6));
}


// Mostly zeros; the rest half whole numbers, half decimals of one to three places.
int gen_tabular(const char* file, std::uint64_t units, std::uint64_t species, std::uint32_t zero_permille)
{
    Out out(file);
    Rng rng{0x7AB1E5};
    out.reserve(16);
    out.put("puid");
    for (std::uint64_t s = 1; s <= species; ++s) {
        out.reserve(24);
        out.put(',');
        out.num(s);
    }
    out.put('\n');
    for (std::uint64_t pu = 1; pu <= units; ++pu) {
        out.reserve(24 * (species + 1));
        out.num(pu);
        for (std::uint64_t s = 0; s < species; ++s) {
            out.put(',');
            std::uint32_t r = rng.below(1000);
            if (r < zero_permille) {
                out.put('0');
            } else if (r < zero_permille + (1000 - zero_permille) / 2) {
                out.num(1 + rng.below(999));
            } else {
                out.num(rng.below(100));
                out.put('.');
                std::uint32_t places = 1 + rng.below(3);
                for (std::uint32_t i = 0; i < places; ++i)
                    out.put(static_cast<char>('1' + rng.below(9)));
            }
        }
        out.put('\n');
    }
    return 0;
}

void amount(Out& out, Rng& rng)
{
    std::uint32_t r = rng.below(100);
    if (r < 2)
        out.put('0');
    else if (r < 50)
        out.num(1 + rng.below(5000));
    else
        put_fixed6(out, rng.below(1000), 1 + rng.below(999999));
}

// Selection sampling: exactly k of n, ascending, in one pass.
template <class F> void choose(Rng& rng, std::uint64_t n, std::uint64_t k, F take)
{
    for (std::uint64_t i = 0; i < n && k > 0; ++i) {
        if ((rng.next() >> 11) * 0x1.0p-53 * static_cast<double>(n - i) < static_cast<double>(k)) {
            take(i + 1);
            --k;
        }
    }
}

// sp: species order, fields species,pu,amount (the input of types 2 and 3's peers)
// pu: planning-unit order, fields species,pu,amount (the input of type 3)
// pusp: species order, fields pu,species,amount (the input of type 4)
int gen_relational(const char* file, std::uint64_t records, std::uint64_t units, std::uint64_t species,
                   std::string_view order)
{
    Out out(file);
    Rng rng{order == "pu" ? 0x5EC0DDull : 0xF1E1D5ull};
    out.reserve(32);
    out.put(order == "pusp" ? "pu,species,amount\n" : "species,pu,amount\n");
    bool by_pu = order == "pu";
    std::uint64_t outer = by_pu ? units : species, inner = by_pu ? species : units;
    for (std::uint64_t o = 1; o <= outer; ++o) {
        // Spread the remainder so the total is exactly `records`.
        std::uint64_t k = records / outer + (o <= records % outer ? 1 : 0);
        k = std::min(k, inner);
        choose(rng, inner, k, [&](std::uint64_t i) {
            out.reserve(64);
            std::uint64_t sp = by_pu ? i : o, pu = by_pu ? o : i;
            out.num(order == "pusp" ? pu : sp);
            out.put(',');
            out.num(order == "pusp" ? sp : pu);
            out.put(',');
            amount(out, rng);
            out.put('\n');
        });
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    std::string_view cmd = argc > 1 ? argv[1] : "";
    if (cmd == "tabular" && (argc == 5 || argc == 6)) {
        std::uint64_t zeros = argc == 6 ? arg_u64(argv[5]) : 850;
        if (zeros > 1000) zeros = 1000;
        return gen_tabular(argv[2], arg_u64(argv[3]), arg_u64(argv[4]), static_cast<std::uint32_t>(zeros));
    }
    if (cmd == "relational" && argc == 7)
        return gen_relational(argv[2], arg_u64(argv[3]), arg_u64(argv[4]), arg_u64(argv[5]), argv[6]);
    std::fprintf(stderr, "usage: gen tabular FILE UNITS SPECIES [ZERO_PERMILLE] | gen relational FILE RECORDS UNITS SPECIES sp|pu|pusp\n");
    return 2;
}

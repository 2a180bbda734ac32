// The relational file's record lines "species,pu,amount", written fast.
#pragma once

#include <cstdint>
#include <cstring>
#include <string_view>

#include "heapsort.hpp"
#include "numbers.hpp"

namespace zorbel {

inline constexpr std::string_view kRelationalHeader = "species,pu,amount\n";

// An id followed by its comma, ready to copy (the whole text copied, len of it used).
struct Prefix {
    char text[32];
    unsigned len;
};

inline Prefix make_prefix(std::int64_t v) {
    Prefix p{};
    char* e = write_int(p.text, v);
    *e++ = ',';
    p.len = static_cast<unsigned>(e - p.text);
    return p;
}

// Room one relational line can need: two prefixes and the longest amount.
inline constexpr std::size_t kLineRoom = 2 * sizeof(Prefix::text) + kMaxNumberChars + 2;

inline char* put_record(char* out, const Prefix& sp, const Prefix& pu, double amount) {
    std::memcpy(out, sp.text, sizeof sp.text);
    out += sp.len;
    std::memcpy(out, pu.text, sizeof pu.text);
    out += pu.len;
    out = write_amount(out, amount);
    *out++ = '\n';
    return out;
}

inline char* put_matrix_record(char* p, const MatrixRecord& r) {
    p = write_int(p, r.species);
    *p++ = ',';
    p = write_int(p, r.pu);
    *p++ = ',';
    p = write_amount(p, r.amount);
    *p++ = '\n';
    return p;
}

// Length of put_matrix_record's line, without writing it.
inline std::size_t matrix_record_length(const MatrixRecord& r) {
    return int_length(r.species) + int_length(r.pu) + amount_length(r.amount) + 3;
}

}  // namespace zorbel

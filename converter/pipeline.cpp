/*
 * Picks the worker count and cuts text by even byte shares, each cut moved past the next LF.
 */
#include "pipeline.hpp"

#include "platform.hpp"

namespace zorbel {

unsigned worker_count() { return std::clamp(platform::processor_count(), 1u, 8u); }

std::vector<Span> split_lines(const char* b, const char* e, unsigned parts) {
    std::vector<Span> out(parts);
    const char* cur = b;
    for (unsigned t = 0; t < parts; ++t) {
        const char* cut = e;
        if (t + 1 < parts) {
            cut = b + (e - b) * static_cast<std::ptrdiff_t>(t + 1) / static_cast<std::ptrdiff_t>(parts);
            // A long line can carry cur past this share; the piece then takes one further line, or
            // is empty once cur reaches e.
            if (cut < cur) cut = cur;
            const void* nl = cut < e ? std::memchr(cut, '\n', static_cast<std::size_t>(e - cut)) : nullptr;
            cut = nl ? static_cast<const char*>(nl) + 1 : e;
        }
        out[t] = {cur, cut};
        cur = cut;
    }
    return out;
}

}  // namespace zorbel

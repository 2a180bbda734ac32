#include "heapsort.hpp"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <utility>

#include "debug_log.hpp"
#include "numbers.hpp"
#include "pipeline.hpp"
#include "platform.hpp"
#include "x86_64_v3.hpp"

namespace {

void trace_text(const char* text) {
    sDebugLine.assign(text);
    zorbel::write_debug_line();
}

void trace_sift_start(std::int64_t root, std::int64_t bottom) {
    char buf[64];
    char* p = buf;
    p = zorbel::write_int(p, root);
    *p++ = ' ';
    p = zorbel::write_int(p, bottom);
    sDebugLine.assign("siftDown_PUorder start ");
    sDebugLine.append(buf, static_cast<std::size_t>(p - buf));
    sDebugLine.push_back('\n');
    zorbel::write_debug_line();
}

void append_record(std::int64_t pos, const MatrixRecord& r) {
    char buf[2 * zorbel::kMaxNumberChars];
    char* p = buf;
    p = zorbel::write_int(p, pos);
    std::memcpy(p, " : ", 3);
    p += 3;
    p = zorbel::write_fixed6(p, r.amount);
    *p++ = ',';
    p = zorbel::write_int(p, r.pu);
    *p++ = ',';
    p = zorbel::write_int(p, r.species);
    sDebugLine.append(buf, static_cast<std::size_t>(p - buf));
}

// A position of the heap and the record now there.
struct Slot {
    std::int64_t pos;
    const MatrixRecord& record;
};

void trace_swap(const char* who, Slot a, Slot b) {
    sDebugLine.assign(who);
    sDebugLine.append(" swap ");
    append_record(a.pos, a.record);
    sDebugLine.append("  ");
    append_record(b.pos, b.record);
    sDebugLine.push_back('\n');
    zorbel::write_debug_line();
}

template <bool Trace, class Key>
void sift_down(MatrixRecord* a, std::int64_t root, std::int64_t bottom, Key key) {
    if (Trace) trace_sift_start(root, bottom);
    while (root * 2 + 1 <= bottom) {
        std::int64_t child = root * 2 + 1;
        if (child < bottom && key(a[child + 1]) >= key(a[child])) ++child;
        if (key(a[root]) < key(a[child])) {
            std::swap(a[root], a[child]);
            if (Trace) trace_swap("siftDown_PUorder", {root, a[root]}, {child, a[child]});
            root = child;
        } else {
            break;
        }
    }
    if (Trace) trace_text("siftDown_PUorder end\n");
}

template <bool Trace, class Key>
void heap_sort(MatrixRecord* a, std::int64_t count, Key key) {
    if (Trace) {
        char buf[32];
        char* p = zorbel::write_int(buf, count);
        sDebugLine.assign("heapSort_PUorder start, array size is ");
        sDebugLine.append(buf, static_cast<std::size_t>(p - buf));
        sDebugLine.push_back('\n');
        zorbel::write_debug_line();
    }
    std::int64_t bottom = count - 1;
    for (std::int64_t p = count / 2 - 1; p >= 0; --p) sift_down<Trace>(a, p, bottom, key);
    for (std::int64_t i = count - 1; i >= 1; --i) {
        std::swap(a[0], a[i]);
        if (Trace) trace_swap("heapSort_PUorder", {0, a[0]}, {i, a[i]});
        sift_down<Trace>(a, 0, i - 1, key);
    }
    if (Trace) trace_text("heapSort_PUorder end\n");
}

constexpr auto kPuKey = [](const MatrixRecord& r) { return r.pu; };
constexpr auto kSpKey = [](const MatrixRecord& r) { return r.species; };

constexpr bool trace_on() { return iDebugSort == 1; }

}  // namespace

void siftDown_PUorder(MatrixRecord* records, std::int64_t root, std::int64_t bottom) {
    if (trace_on() && debugfp) sift_down<true>(records, root, bottom, kPuKey);
    else sift_down<false>(records, root, bottom, kPuKey);
}

void heapSort_PUorder(MatrixRecord* records, std::int64_t count) {
    if (trace_on() && debugfp) heap_sort<true>(records, count, kPuKey);
    else heap_sort<false>(records, count, kPuKey);
}

void siftDown_SPorder(MatrixRecord* records, std::int64_t root, std::int64_t bottom) {
    sift_down<false>(records, root, bottom, kSpKey);
}

void heapSort_SPorder(MatrixRecord* records, std::int64_t count) { heap_sort<false>(records, count, kSpKey); }

namespace zorbel {

namespace {

// Position 0 sits one item after a 64-byte boundary, so the four grandchildren of a node
// (positions 4p+3 .. 4p+6) share one cache line.
constexpr std::size_t kHugePage = std::size_t{2} << 20;

inline void prefetch(const void* p) { __builtin_prefetch(p, 1, 3); }

// Sift-down with a hole: `v` is the moving item, `hole` where it would go.
template <class Keys, class Item = typename Keys::Item>
inline void sift_hole(Item* a, std::size_t hole, std::size_t bottom, Item v, Keys keys) {
    const auto kv = keys.key(v);
    for (;;) {
        std::size_t c = 2 * hole + 1;
        if (c > bottom) break;
        if (c < bottom && keys.key(a[c + 1]) >= keys.key(a[c])) ++c;
        if (kv >= keys.key(a[c])) break;
        a[hole] = a[c];
        hole = c;
        prefetch(a + 4 * c + 3);
    }
    a[hole] = v;
}

}  // namespace

template <class Item>
SortRoom<Item>::SortRoom(std::size_t count) : count_(count) {
    // Room for one more item past the end (read by the sift-down) and the offset.
    std::size_t bytes = (count + 1) * sizeof(Item) + 64;
    mapping_bytes_ = (bytes + kHugePage - 1) / kHugePage * kHugePage;
    mapping_ = platform::reserve_memory(mapping_bytes_);
    if (!mapping_) throw std::bad_alloc();
    items_ = reinterpret_cast<Item*>(static_cast<char*>(mapping_) + sizeof(Item));
}

template <class Item>
SortRoom<Item>::~SortRoom() {
    release();
}

template <class Item>
SortRoom<Item>& SortRoom<Item>::operator=(SortRoom&& other) noexcept {
    if (this != &other) {
        release();
        mapping_ = std::exchange(other.mapping_, nullptr);
        mapping_bytes_ = std::exchange(other.mapping_bytes_, 0);
        items_ = std::exchange(other.items_, nullptr);
        count_ = std::exchange(other.count_, 0);
    }
    return *this;
}

template <class Item>
void SortRoom<Item>::release() {
    if (mapping_) platform::release_memory(mapping_, mapping_bytes_);
    mapping_ = nullptr;
    items_ = nullptr;
    count_ = 0;
}

namespace {

// Below this many items the build is done on one processor: a thread would not pay.
constexpr std::size_t kParallelBuildFrom = std::size_t{1} << 20;
// The subtrees rooted at this depth are built side by side (2^depth of them).
constexpr unsigned kSubtreeDepth = 4;

// Sifts down every node of the subtree of `root` that has a child, in falling position order.
template <class Keys>
void build_subtree(typename Keys::Item* a, std::size_t root, std::size_t bottom, Keys keys) {
    const std::size_t last_parent = (bottom - 1) / 2;
    std::size_t first = root;  // the subtree's first node at the level being found
    std::size_t width = 1;
    while (2 * first + 1 <= last_parent) {
        first = 2 * first + 1;
        width *= 2;
    }
    // Level by level from the deepest, each from its end: the order of the whole build.
    for (;;) {
        if (first <= last_parent) {
            const std::size_t end = std::min(first + width - 1, last_parent);
            for (std::size_t p = end + 1; p-- > first;) sift_hole(a, p, bottom, a[p], keys);
        }
        if (first == root) break;
        first = (first - 1) / 2;
        width /= 2;
    }
}

}  // namespace

template <class Keys>
void heap_build(typename Keys::Item* a, std::size_t count, Keys keys, unsigned workers) {
    if (count < 2) return;
    const std::size_t bottom = count - 1;
    if (workers < 2 || count < kParallelBuildFrom) {
        for (std::size_t p = count / 2; p-- > 0;) sift_hole(a, p, bottom, a[p], keys);
        return;
    }
    // A sift-down stays inside the subtree it starts in, so the subtrees at one depth are
    // heaps of their own: built side by side, each in the usual order, and then the levels
    // above in the usual order, they move exactly the items the build done alone moves.
    constexpr std::size_t first_root = (std::size_t{1} << kSubtreeDepth) - 1;
    constexpr std::size_t roots = std::size_t{1} << kSubtreeDepth;
    std::atomic<std::size_t> taken{0};
    // The first subtrees hold the partly filled last level: handed out first, they balance.
    run_parallel(std::min<unsigned>(workers, roots), [&](unsigned) {
        for (std::size_t r; (r = taken.fetch_add(1, std::memory_order_relaxed)) < roots;)
            build_subtree(a, first_root + r, bottom, keys);
    });
    for (std::size_t p = first_root; p-- > 0;) sift_hole(a, p, bottom, a[p], keys);
}

namespace {

constexpr unsigned kInFlight = 16;    // sift-downs advancing together (a power of two: their ring)
constexpr unsigned kSerialLevels = 9; // top levels walked alone: they stay in cache
constexpr std::uint32_t kNoHole = 0xFFFFFFFFu;  // a free slot's hole: no position is that large

inline unsigned depth_of(std::size_t pos) {
    return static_cast<unsigned>(63 - __builtin_clzll(static_cast<unsigned long long>(pos) + 1));
}

template <class Keys>
using KeyOf = decltype(Keys{}.key(typename Keys::Item{}));

template <class Keys>
struct Sift {
    std::size_t hole;
    std::size_t bottom;
    typename Keys::Item v;
    unsigned depth;
    KeyOf<Keys> kv;
};

// One step of a sift-down; false once it has ended (the moving item written).
template <class Keys>
inline bool sift_step(typename Keys::Item* a, Sift<Keys>& s, Keys keys) {
    std::size_t c = 2 * s.hole + 1;
    if (c > s.bottom) {
        a[s.hole] = s.v;
        return false;
    }
    // Branch-free choice of the child (the second on equal keys): the comparison is a coin
    // toss the predictor cannot learn. Position bottom + 1 always exists in the item array.
    c += static_cast<std::size_t>((c < s.bottom) & (keys.key(a[c + 1]) >= keys.key(a[c])));
    if (s.kv >= keys.key(a[c])) {
        a[s.hole] = s.v;
        return false;
    }
    a[s.hole] = a[c];
    s.hole = c;
    ++s.depth;
    prefetch(a + 4 * c + 3);
    return true;
}

// The sift-downs in flight, oldest first, in a ring of slots counted on from `head`, kept by
// field so that the check of a new extraction against all of them reads two small arrays.
// Positions fit in 32 bits: an order conversion takes fewer than 2^32 records.
template <class Keys>
struct LiveSifts {
    alignas(32) std::uint32_t hole[kInFlight];
    alignas(32) std::uint32_t depth[kInFlight];
    std::uint32_t bottom[kInFlight];
    typename Keys::Item v[kInFlight];
    KeyOf<Keys> kv[kInFlight];
    unsigned head = 0;
    unsigned tail = 0;

    LiveSifts() {
        for (unsigned j = 0; j < kInFlight; ++j) free_slot(j);
    }
    unsigned size() const { return tail - head; }
    static unsigned slot(unsigned i) { return i % kInFlight; }
    unsigned newest_depth() const { return size() ? depth[slot(tail - 1)] : ~0u; }

    void push(const Sift<Keys>& s) {
        const unsigned j = slot(tail++);
        hole[j] = static_cast<std::uint32_t>(s.hole);
        depth[j] = s.depth;
        bottom[j] = static_cast<std::uint32_t>(s.bottom);
        v[j] = s.v;
        kv[j] = s.kv;
    }
    // Drops the sift-down at i; the older ones move up one slot, keeping the order.
    void remove(unsigned i) {
        for (; i != head; --i) {
            const unsigned to = slot(i), from = slot(i - 1);
            hole[to] = hole[from];
            depth[to] = depth[from];
            bottom[to] = bottom[from];
            v[to] = v[from];
            kv[to] = kv[from];
        }
        free_slot(slot(head++));
    }

private:
    // A free slot's hole is on no path (see the checks below).
    void free_slot(unsigned j) {
        hole[j] = kNoHole;
        depth[j] = 0;
    }
};

// Whether a live hole lies on the path from the root to `last` (at depth D), where that
// sift-down may still read or write the item at `last`.
struct PathCheck {
    template <class Keys>
    static bool on_path(const LiveSifts<Keys>& live, std::size_t last, unsigned D) {
        for (unsigned i = live.head; i != live.tail; ++i) {
            const unsigned j = LiveSifts<Keys>::slot(i);
            const unsigned d = live.depth[j];
            if (d <= D && ((last + 1) >> (D - d)) == std::size_t{live.hole[j]} + 1) return true;
        }
        return false;
    }
};

#if defined(ZORBEL_X86_64_V3)
// The same over every slot at once. A hole deeper than D shifts its ancestor out to 0, and a
// free slot's hole + 1 is 0 while an ancestor of `last` is at least 1: neither matches.
struct PathCheckV3 {
    template <class Keys>
    ZORBEL_TARGET_V3 static bool on_path(const LiveSifts<Keys>& live, std::size_t last, unsigned D) {
        static_assert(kInFlight % 8 == 0);
        const __m256i end = _mm256_set1_epi32(static_cast<int>(last + 1));
        const __m256i depth_d = _mm256_set1_epi32(static_cast<int>(D));
        const __m256i one = _mm256_set1_epi32(1);
        __m256i found = _mm256_setzero_si256();
        for (unsigned j = 0; j < kInFlight; j += 8) {
            const __m256i hole = _mm256_load_si256(reinterpret_cast<const __m256i*>(live.hole + j));
            const __m256i depth = _mm256_load_si256(reinterpret_cast<const __m256i*>(live.depth + j));
            const __m256i ancestor = _mm256_srlv_epi32(end, _mm256_sub_epi32(depth_d, depth));
            found = _mm256_or_si256(found, _mm256_cmpeq_epi32(ancestor, _mm256_add_epi32(hole, one)));
        }
        return !_mm256_testz_si256(found, found);
    }
};
#endif

// Consecutive extractions overlap so that many cache misses are in flight at once. Each
// sift-down stays strictly above every older one (it never reads a node an older one may
// still write), and an extraction starts only once the root is final and no live hole can
// still write the position its moving item comes from: the moves are exactly those of the
// extractions done one after another.
template <class Check, class Keys>
__attribute__((always_inline)) inline void extract_overlapped(typename Keys::Item* a, std::size_t count, Keys keys,
                                                              const FinalWatch* watch) {
    using Item = typename Keys::Item;
    LiveSifts<Keys> live;
    std::size_t next = count - 1;  // the next extraction's position
    std::size_t reported = count;
    while (next >= 1 || live.size() > 0) {
        // One round: every live sift-down that may, steps once, oldest first.
        unsigned limit = ~0u;
        for (unsigned i = live.head; i != live.tail; ++i) {
            const unsigned j = LiveSifts<Keys>::slot(i);
            unsigned d = live.depth[j];
            if (d + 1 >= limit) {
                limit = d;
                continue;
            }
            // sift_step's step, written out again: shared through one function, the step's two
            // ends were merged and told apart once more, and the extraction took 4 % longer.
            const std::size_t hole = live.hole[j];
            const std::size_t bottom = live.bottom[j];
            std::size_t c = 2 * hole + 1;
            if (c <= bottom) {
                c += static_cast<std::size_t>((c < bottom) & (keys.key(a[c + 1]) >= keys.key(a[c])));
                const Item moved = a[c];
                if (live.kv[j] < keys.key(moved)) {
                    a[hole] = moved;
                    live.hole[j] = static_cast<std::uint32_t>(c);
                    live.depth[j] = ++d;
                    prefetch(a + 4 * c + 3);
                    limit = d;
                    continue;
                }
            }
            a[hole] = live.v[j];
            live.remove(i);
        }

        // Start new extractions while the rules allow.
        while (next >= 1 && live.size() < kInFlight) {
            const unsigned newest_depth = live.newest_depth();
            if (newest_depth < 1) break;
            const std::size_t L = next;
            if (Check::on_path(live, L, depth_of(L))) break;
            Sift<Keys> s{0, L - 1, a[L], 0, 0};
            s.kv = keys.key(s.v);
            a[L] = a[0];
            --next;
            bool running = true;
            while (running && s.depth < kSerialLevels && s.depth + 1 < newest_depth) running = sift_step(a, s, keys);
            if (running) live.push(s);
            if (watch && L + watch->every <= reported) {
                reported = L;
                watch->notify(watch->ctx, L);
            }
        }
    }
}

#if defined(ZORBEL_X86_64_V3)
template <class Keys>
ZORBEL_TARGET_V3 void extract_overlapped_v3(typename Keys::Item* a, std::size_t count, Keys keys,
                                            const FinalWatch* watch) {
    extract_overlapped<PathCheckV3>(a, count, keys, watch);
}
#endif

}  // namespace

template <class Keys>
void heap_extract(typename Keys::Item* a, std::size_t count, Keys keys, const FinalWatch* watch) {
    if (count >= 2) {
#if defined(ZORBEL_X86_64_V3)
        if (have_x86_64_v3()) extract_overlapped_v3(a, count, keys, watch);
        else
#endif
            extract_overlapped<PathCheck>(a, count, keys, watch);
    }
    if (watch) watch->notify(watch->ctx, 0);
}

void heap_sort_items(std::uint64_t* items, std::size_t count) {
    heap_build(items, count);
    heap_extract(items, count);
}

template class SortRoom<std::uint64_t>;
template class SortRoom<std::uint32_t>;
template void heap_build(std::uint64_t*, std::size_t, WideItems, unsigned);
template void heap_build(std::uint32_t*, std::size_t, CompactItems, unsigned);
template void heap_extract(std::uint64_t*, std::size_t, WideItems, const FinalWatch*);
template void heap_extract(std::uint32_t*, std::size_t, CompactItems, const FinalWatch*);

}  // namespace zorbel

#include "compact_keys.hpp"

#include <algorithm>
#include <bit>
#include <limits>

namespace zorbel {

namespace {
// The tables go by key, so a wide range of keys is left to the wide items.
std::size_t most_keys_in_range(std::size_t count) { return count / 8 + (std::size_t{1} << 16); }
}  // namespace

bool CompactPlan::make_items(std::uint32_t* keys, std::size_t count) {
    if (count == 0 || count > std::numeric_limits<std::uint32_t>::max()) return false;
    const auto key_at = [keys](std::size_t i) { return static_cast<std::int32_t>(keys[i]); };
    std::int32_t lo = key_at(0), hi = key_at(0);
    for (std::size_t i = 1; i < count; ++i) {
        lo = std::min(lo, key_at(i));
        hi = std::max(hi, key_at(i));
    }
    const std::uint64_t range = static_cast<std::uint64_t>(static_cast<std::int64_t>(hi) - lo) + 1;
    if (range > most_keys_in_range(count)) return false;

    std::vector<std::uint32_t> counts(range);
    for (std::size_t i = 0; i < count; ++i) ++counts[static_cast<std::uint32_t>(key_at(i) - lo)];
    std::uint32_t distinct = 0, largest = 0;
    for (std::uint32_t c : counts) {
        distinct += c != 0;
        largest = std::max(largest, c);
    }
    const unsigned shift = static_cast<unsigned>(std::bit_width(largest - 1));
    if (shift >= 32 || shift + static_cast<unsigned>(std::bit_width(distinct - 1)) > 32) return false;

    // In the keys' order: each key's first code (its rank above the shift) and its group.
    shift_ = shift;
    mask_ = shift == 0 ? 0 : ~std::uint32_t{0} >> (32 - shift);
    lowest_ = lo;
    group_start_.assign(distinct, 0);
    by_key_.assign(range, Group{0, 0});
    std::uint32_t rank = 0, start = 0;
    for (std::uint64_t k = 0; k < range; ++k) {
        const std::uint32_t c = counts[k];
        if (c == 0) {
            by_key_[k] = Group{start, start};
            continue;
        }
        group_start_[rank] = start;
        by_key_[k] = Group{rank << shift, start + c};  // `next` holds the running code for now
        start += c;
        ++rank;
    }
    for (std::size_t i = 0; i < count; ++i) keys[i] = by_key_[static_cast<std::uint32_t>(key_at(i) - lo)].next++;
    // Then the places, handed out from each group's start.
    for (std::uint64_t k = 0; k < range; ++k) by_key_[k].next = by_key_[k].end - counts[k];
    return true;
}

}  // namespace zorbel

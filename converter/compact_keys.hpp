// Compact sort items for the order conversions: when the keys allow, each record's sort
// item takes 32 bits instead of 64, so the heap is half the size and more of it stays in
// the caches.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "heapsort.hpp"

namespace zorbel {

// What the compact items of a file's keys stand for. The records of one key keep their file
// order in the item's low bits, so an item names its record by its place in key order: the
// records are stored at their places as they are read, and those of one key lie together.
class CompactPlan {
public:
    CompactItems keys() const { return CompactItems{shift_}; }

    // The place in key order of the record an item stands for.
    std::uint32_t place_of(std::uint32_t item) const { return group_start_[item >> shift_] + (item & mask_); }

    // Hands out the next place of `key`'s records, in file order; false when the key was not
    // counted or more of its records come than were counted.
    bool next_place(std::int32_t key, std::uint32_t& place) {
        const std::uint64_t k = static_cast<std::uint64_t>(static_cast<std::int64_t>(key) - lowest_);
        if (k >= by_key_.size()) return false;
        Group& g = by_key_[k];
        if (g.next >= g.end) return false;
        place = g.next++;
        return true;
    }

    // Turns `count` keys, in file order, into compact items in place; false (the keys left as
    // they are) when their range or their counts need more than 32 bits or too large a table.
    bool make_items(std::uint32_t* keys, std::size_t count);

private:
    // The places of one key's records in key order: the next to hand out, and the end.
    struct Group {
        std::uint32_t next;
        std::uint32_t end;
    };

    unsigned shift_ = 0;
    std::uint32_t mask_ = 0;
    std::int64_t lowest_ = 0;
    std::vector<std::uint32_t> group_start_;  // by rank
    std::vector<Group> by_key_;               // by key - lowest
};

}  // namespace zorbel

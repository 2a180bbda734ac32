// The record sorts of the order conversions. Both are the classic heap sort on one
// key; records with equal keys end up in exactly the order its steps leave them
// (the sort is not stable), which the output files depend on.
#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>

struct MatrixRecord {
    double amount;
    std::int32_t pu;
    std::int32_t species;
};

// Ascending by planning unit; writes its trace to the debug log when built with the
// sort trace on.
void heapSort_PUorder(MatrixRecord* records, std::int64_t count);
void siftDown_PUorder(MatrixRecord* records, std::int64_t root, std::int64_t bottom);
// Ascending by species; no trace.
void heapSort_SPorder(MatrixRecord* records, std::int64_t count);
void siftDown_SPorder(MatrixRecord* records, std::int64_t root, std::int64_t bottom);

namespace zorbel {

// A sort item: the key in the upper half (compared alone, as a signed value), the
// record's index in the lower half.
inline std::uint64_t make_item(std::int32_t key, std::uint32_t index) {
    return (static_cast<std::uint64_t>(static_cast<std::uint32_t>(key)) << 32) | index;
}
inline std::int32_t item_key(std::uint64_t item) { return static_cast<std::int32_t>(item >> 32); }
inline std::uint32_t item_index(std::uint64_t item) { return static_cast<std::uint32_t>(item); }

// How the sort reads the key of the items above.
struct WideItems {
    using Item = std::uint64_t;
    std::int32_t key(Item item) const { return item_key(item); }
};

// Items of half the size, for when the keys allow it: the rank of the key among the
// distinct keys above `shift` bits, and below them the record's place among the records
// of that key. Ranks compare as the keys do, so the sort moves these items exactly as it
// moves the wide ones, in half the memory.
struct CompactItems {
    using Item = std::uint32_t;
    unsigned shift;
    std::uint32_t key(Item item) const { return item >> shift; }
};

// Room for sort items laid out for the heap (huge pages asked for), address space only
// until the items are written. Owns its memory; the room never grows.
template <class Item>
class SortRoom {
public:
    SortRoom() = default;
    // Throws std::bad_alloc when the room cannot be had.
    explicit SortRoom(std::size_t count);
    ~SortRoom();
    SortRoom(SortRoom&& other) noexcept { *this = std::move(other); }
    SortRoom& operator=(SortRoom&& other) noexcept;
    SortRoom(const SortRoom&) = delete;
    SortRoom& operator=(const SortRoom&) = delete;

    Item* data() const { return items_; }
    std::size_t size() const { return count_; }
    bool empty() const { return items_ == nullptr; }

private:
    void release();

    void* mapping_ = nullptr;
    std::size_t mapping_bytes_ = 0;
    Item* items_ = nullptr;
    std::size_t count_ = 0;
};

using SortItems = SortRoom<std::uint64_t>;

// The same heap sort on items: the same moves as the record sorts above, so the same
// order of equal keys.
void heap_sort_items(std::uint64_t* items, std::size_t count);

// Whom the extraction tells, every `every` positions or so, that the positions
// from..count-1 have reached their final values (from falls, and ends at 0).
struct FinalWatch {
    void (*notify)(void* ctx, std::size_t from);
    void* ctx;
    std::size_t every;
};

// The two phases apart, so that a caller can write out the tail while the sort goes on.
// The build uses up to `workers` processors on a large heap, with the same result.
template <class Keys>
void heap_build(typename Keys::Item* items, std::size_t count, Keys keys, unsigned workers);
template <class Keys>
void heap_extract(typename Keys::Item* items, std::size_t count, Keys keys, const FinalWatch* watch = nullptr);

inline void heap_build(std::uint64_t* items, std::size_t count, unsigned workers = 1) {
    heap_build(items, count, WideItems{}, workers);
}
inline void heap_extract(std::uint64_t* items, std::size_t count, const FinalWatch* watch = nullptr) {
    heap_extract(items, count, WideItems{}, watch);
}

}  // namespace zorbel

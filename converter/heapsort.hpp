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

// Room for sort items laid out for the heap (huge pages asked for), address space only
// until the items are written. Owns its memory; the room never grows.
class SortItems {
public:
    SortItems() = default;
    // Throws std::bad_alloc when the room cannot be had.
    explicit SortItems(std::size_t count);
    ~SortItems();
    SortItems(SortItems&& other) noexcept { *this = std::move(other); }
    SortItems& operator=(SortItems&& other) noexcept;
    SortItems(const SortItems&) = delete;
    SortItems& operator=(const SortItems&) = delete;

    std::uint64_t* data() const { return items_; }
    std::size_t size() const { return count_; }
    bool empty() const { return items_ == nullptr; }

private:
    void release();

    void* mapping_ = nullptr;
    std::size_t mapping_bytes_ = 0;
    std::uint64_t* items_ = nullptr;
    std::size_t count_ = 0;
};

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
void heap_build(std::uint64_t* items, std::size_t count, unsigned workers = 1);
void heap_extract(std::uint64_t* items, std::size_t count, const FinalWatch* watch = nullptr);

}  // namespace zorbel

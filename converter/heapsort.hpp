// The record sorts of the order conversions. Both are the classic heap sort on one
// key; records with equal keys end up in exactly the order its steps leave them
// (the sort is not stable), which the output files depend on.
#pragma once

#include <cstddef>
#include <cstdint>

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

// Allocates room for `count` items laid out for the heap (huge pages asked for);
// free with free_items.
std::uint64_t* alloc_items(std::size_t count);
void free_items(std::uint64_t* items, std::size_t count);

// The same heap sort on items: the same moves as the record sorts above, so the same
// order of equal keys.
void heap_sort_items(std::uint64_t* items, std::size_t count);

// The extraction phase alone on an already built heap, calling `on_final(from)` each
// time the positions from..count-1 have reached their final values (from falls).
// Lets a caller write out the tail while the sort goes on.
void heap_build(std::uint64_t* items, std::size_t count);
void heap_extract(std::uint64_t* items, std::size_t count, void (*on_final)(void*, std::size_t), void* ctx,
                  std::size_t report_every);

}  // namespace zorbel

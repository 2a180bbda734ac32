/*
 * Keeps the records in one block that at least doubles when it grows; growing may move it, so
 * callers must fetch data() again after reserve.
 */
#include "record_store.hpp"

#include <algorithm>
#include <new>

#include "platform.hpp"

namespace zorbel {

namespace {
constexpr std::size_t kHugePage = std::size_t{2} << 20;
}  // namespace

RecordStore::~RecordStore() {
    if (data_) platform::release_memory(data_, bytes_);
}

void RecordStore::reserve(std::size_t n) {
    if (n <= capacity_) return;
    std::size_t want = std::max(n, capacity_ * 2);
    std::size_t bytes = (want * sizeof(MatrixRecord) + kHugePage - 1) / kHugePage * kHugePage;
    void* p = data_ ? platform::grow_memory(data_, bytes_, bytes) : platform::reserve_memory(bytes);
    if (!p) throw std::bad_alloc();
    data_ = static_cast<MatrixRecord*>(p);
    bytes_ = bytes;
    // Counted from the rounded size, so the slack is used: reserving one record first gives as
    // many as fit in 2 MiB.
    capacity_ = bytes / sizeof(MatrixRecord);
}

}  // namespace zorbel

// The record array of the order conversions.
#pragma once

#include <cstddef>

#include "heapsort.hpp"

namespace zorbel {

// Reserved as address space for the records expected, touched only as it fills, grown
// (doubling) when more come.
class RecordStore {
public:
    RecordStore() = default;
    ~RecordStore();
    RecordStore(const RecordStore&) = delete;
    RecordStore& operator=(const RecordStore&) = delete;

    // Room for at least n records, the ones already stored kept; throws std::bad_alloc.
    void reserve(std::size_t n);
    MatrixRecord* data() { return data_; }

private:
    MatrixRecord* data_ = nullptr;
    std::size_t bytes_ = 0;
    std::size_t capacity_ = 0;
};

}  // namespace zorbel

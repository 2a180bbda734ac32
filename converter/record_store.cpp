#include "record_store.hpp"

#include <sys/mman.h>

#include <algorithm>
#include <new>

namespace zorbel {

RecordStore::~RecordStore() {
    if (data_) ::munmap(data_, bytes_);
}

void RecordStore::reserve(std::size_t n) {
    if (n <= capacity_) return;
    std::size_t want = std::max(n, capacity_ * 2);
    std::size_t bytes = (want * sizeof(MatrixRecord) + (std::size_t{2} << 20) - 1) & ~((std::size_t{2} << 20) - 1);
    void* p;
    if (!data_) p = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    else p = ::mremap(data_, bytes_, bytes, MREMAP_MAYMOVE);
    if (p == MAP_FAILED) throw std::bad_alloc();
#ifdef MADV_HUGEPAGE
    // The output gathers records at random; a small array is not worth a huge page to clear.
    if (bytes >= kHugePageWorthy) ::madvise(p, bytes, MADV_HUGEPAGE);
#endif
    data_ = static_cast<MatrixRecord*>(p);
    bytes_ = bytes;
    capacity_ = bytes / sizeof(MatrixRecord);
}

}  // namespace zorbel

#include "LargeBuffer.h"

#include <cstdlib>

#ifdef __linux__
#include <sys/mman.h>
#endif

namespace {
#ifdef __linux__
const size_t kLargePage = 2u << 20;
// Smaller buffers stay in small pages: a large one would cost more than it spares.
const size_t kSmallestInLargePages = 1u << 20;

void* AllocateBytes(size_t size) {
    if (size < kSmallestInLargePages) return std::malloc(size ? size : 1);
    // Large pages need whole, aligned 2 MiB ranges.
    size_t rounded = (size + kLargePage - 1) / kLargePage * kLargePage;
    void* bytes = nullptr;
    // The aligned range takes up to twice the size in address space: where a
    // limit refuses it, ordinary memory serves, in small pages.
    if (posix_memalign(&bytes, kLargePage, rounded) != 0) return std::malloc(size);
    madvise(bytes, rounded, MADV_HUGEPAGE);  // a hint only; without it the pages are small
    return bytes;
}
#else
void* AllocateBytes(size_t size) { return std::malloc(size ? size : 1); }
#endif
}  // namespace

bool LargeBuffer::Allocate(size_t size) {
    Release();
    m_data = static_cast<unsigned char*>(AllocateBytes(size));
    if (!m_data) return false;
    m_size = size;
    return true;
}

void LargeBuffer::Release() {
    std::free(m_data);
    m_data = nullptr;
    m_size = 0;
}

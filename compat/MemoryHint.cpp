/*
 * Asks Linux to back a buffer with large pages; elsewhere it does nothing.
 */
#include "MemoryHint.h"

#ifdef __linux__
#include <sys/mman.h>
#include <unistd.h>
#endif

void AdviseLargeBuffer(unsigned char* bytes, uint64_t n) {
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    uintptr_t page = uintptr_t(sysconf(_SC_PAGESIZE));
    // Only whole pages inside the buffer are advised: with 4096-byte pages, addresses 5000 to
    // 13000 give 8192 to 12288.
    uintptr_t begin = (uintptr_t(bytes) + page - 1) / page * page;
    uintptr_t end = (uintptr_t(bytes) + n) / page * page;
    if (end > begin) madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
#else
    (void)bytes;
    (void)n;
#endif
}

#pragma once
// Memory for bytes that are read through in bulk: the window over the backup
// and a file's metadata. On Linux a buffer of a megabyte or more lies in large
// pages: walking a 2 MiB page table entry instead of 512 small ones matters
// most in a virtual machine, where each miss walks two sets of tables. The
// contents start undefined.
#include <cstddef>

class LargeBuffer {
public:
    LargeBuffer() {}
    ~LargeBuffer() { Release(); }

    // Replaces the buffer with one of size bytes. False when there is no memory.
    bool Allocate(size_t size);
    unsigned char* Data() const { return m_data; }
    size_t Size() const { return m_size; }
    void Release();

private:
    LargeBuffer(const LargeBuffer&) = delete;
    LargeBuffer& operator=(const LargeBuffer&) = delete;

    unsigned char* m_data = nullptr;
    size_t m_size = 0;
};

#pragma once
// The one sequential writer of a rebuild. It gathers the many small writes of
// the object walk (objects, padding, length fields) into large writes, and
// keeps the checksum of every byte handed to the file through it, taken as
// each write goes to the file: over large pieces, where the checksum runs
// several times faster than over an object's few kilobytes.
#include "BackgroundReads.h"
#include "CFile.h"
#include "CString.h"
#include "Crc32c.h"

#include <cstdint>
#include <memory>
#include <vector>

// A read that ReadInto left to a thread of its own, failed: the pack fails
// for the file read, not for the one written.
struct SourceReadFailure {
    CStringA cause;
};

class OutputWriter {
public:
    // The buffer starts small and grows up to capacity, so that a small file
    // costs no large buffer. source: the file that ReadInto reads.
    OutputWriter(CFile& file, CFile& source, uint32_t capacity = 1u << 20)
        : m_file(file), m_source(source), m_capacity(capacity) {}

    void Write(const void* bytes, uint32_t n);
    // Writes at once, after what is gathered: for bytes held elsewhere already.
    void WriteThrough(const void* bytes, uint32_t n);
    // Adds n bytes (fewer than the capacity) of the source from offset on,
    // read straight into the gathered output, with no buffer of their own.
    // From a plain file the reads run on a thread of their own, a buffer's
    // worth at a time, while the buffer before is summed and written: a read
    // that fails there raises SourceReadFailure from a later call. Otherwise
    // read at once: false, with the cause, when it fails.
    bool ReadInto(uint64_t offset, uint32_t n, CStringA& cause);
    // The checksum of every byte written, in file order.
    const Crc32c& Written() const { return m_written; }
    // Hands everything gathered to the file; raises the file's exception on
    // failure, SourceReadFailure for a read that ReadInto left to its thread.
    void Flush();
    // Drops what is gathered, for the failure path.
    void Discard();

private:
    std::vector<unsigned char>& Current() { return m_buffers[m_current]; }
    void MakeRoom(uint32_t n);
    // The full buffer goes on its way, and the walk fills the other one.
    void PassOn();
    void WriteWaiting();
    void WriteCounted(const void* bytes, uint32_t n);

    CFile& m_file;
    CFile& m_source;
    std::vector<unsigned char> m_buffers[2];
    int m_current = 0;
    uint32_t m_capacity;
    uint32_t m_used = 0;
    // The other buffer, once handed to the reads' thread: written after them.
    bool m_waiting = false;
    uint32_t m_waitingLength = 0;
    Crc32c m_written;
    // Last, so that its thread has ended before the buffers it reads into go.
    std::unique_ptr<BackgroundReads> m_reads;
};

/*
 * Collects small writes and source reads in one of two buffers and sends them to the file in the
 * order they were asked for, summing each piece on its way out. A buffer with reads for the thread
 * waits until they are done, while the other is written and filled again. Bytes still gathered at
 * the end reach the file only through Flush.
 */
#include "OutputWriter.h"

#include "FileReadAt.h"

#include <cstring>

namespace {
const uint32_t kFirstBufferSize = 1u << 12;
}

void OutputWriter::Write(const void* bytes, uint32_t n) {
    if (n == 0) return;
    if (n >= m_capacity) {
        Flush();
        WriteCounted(bytes, n);
        return;
    }
    // The sum is taken in 64 bits so that it cannot wrap. After PassOn the buffer is empty, and n
    // is below the capacity, so it fits.
    if (m_used + uint64_t(n) > m_capacity) PassOn();
    MakeRoom(n);
    std::memcpy(Current().data() + m_used, bytes, n);
    m_used += n;
}

bool OutputWriter::ReadInto(uint64_t offset, uint32_t n, CStringA& cause) {
    if (m_used + uint64_t(n) > m_capacity) PassOn();
    MakeRoom(n);
    if (!m_reads && IsPlainFile(m_source)) m_reads.reset(new BackgroundReads(m_source));
    // The read is noted by its place in the buffer, not by a pointer, because MakeRoom may still
    // move the buffer before Start.
    if (m_reads)
        m_reads->Add(offset, n, m_used);
    else if (!ReadFileAt(m_source, offset, n, Current().data() + m_used, cause))
        return false;
    m_used += n;
    return true;
}

void OutputWriter::MakeRoom(uint32_t n) {
    std::vector<unsigned char>& buffer = Current();
    uint64_t needed = uint64_t(m_used) + n;
    if (needed <= buffer.size()) return;
    // With 4000 bytes used and 5000 to come, 9000 are needed: 4096 doubles to 8192, then 16384.
    uint64_t size = buffer.empty() ? kFirstBufferSize : uint64_t(buffer.size()) * 2;
    while (size < needed) size *= 2;
    buffer.resize(static_cast<size_t>(size < m_capacity ? size : m_capacity));
}

// A buffer with reads still to make is handed to their thread once the one
// before is read; that one is then written while the new one is read.
void OutputWriter::PassOn() {
    if (m_used == 0) return;
    if (!m_reads || !m_reads->AnyGathered()) {
        // The waiting buffer holds earlier bytes, so it goes first.
        WriteWaiting();
        const uint32_t n = m_used;
        m_used = 0;
        WriteCounted(Current().data(), n);
        return;
    }
    CStringA cause;
    if (!m_reads->Wait(cause) || !m_reads->Start(Current().data(), cause)) throw SourceReadFailure{cause};
    const bool before = m_waiting;
    const uint32_t beforeLength = m_waitingLength;
    m_waiting = true;
    m_waitingLength = m_used;
    m_used = 0;
    m_current ^= 1;
    // After the switch, Current() is the older buffer, whose reads Wait has finished; once written
    // it is free to fill.
    if (before) WriteCounted(Current().data(), beforeLength);
}

void OutputWriter::WriteWaiting() {
    if (!m_waiting) return;
    CStringA cause;
    m_waiting = false;
    if (!m_reads->Wait(cause)) throw SourceReadFailure{cause};
    WriteCounted(m_buffers[m_current ^ 1].data(), m_waitingLength);
}

void OutputWriter::Flush() {
    PassOn();
    WriteWaiting();
}

void OutputWriter::Discard() {
    CStringA cause;
    // The thread must be done with the buffers before they are reused; its failure no longer
    // matters here.
    if (m_reads) m_reads->Wait(cause);
    m_reads.reset();
    m_waiting = false;
    m_used = 0;
}

void OutputWriter::WriteThrough(const void* bytes, uint32_t n) {
    Flush();
    WriteCounted(bytes, n);
}

void OutputWriter::WriteCounted(const void* bytes, uint32_t n) {
    m_written.Add(bytes, n);
    m_file.Write(bytes, n);
}

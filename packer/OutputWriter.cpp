#include "OutputWriter.h"

#include <cstring>

namespace {
const uint32_t kFirstBufferSize = 1u << 12;
}

void OutputWriter::Write(const void* bytes, uint32_t n) {
    if (n == 0) return;
    if (m_used + uint64_t(n) > m_capacity) Flush();
    if (n >= m_capacity) {
        WriteCounted(bytes, n);
        return;
    }
    MakeRoom(n);
    std::memcpy(m_buffer.data() + m_used, bytes, n);
    m_used += n;
}

unsigned char* OutputWriter::Room(uint32_t n) {
    if (m_used + uint64_t(n) > m_capacity) Flush();
    MakeRoom(n);
    return m_buffer.data() + m_used;
}

void OutputWriter::MakeRoom(uint32_t n) {
    uint64_t needed = uint64_t(m_used) + n;
    if (needed <= m_buffer.size()) return;
    uint64_t size = m_buffer.empty() ? kFirstBufferSize : uint64_t(m_buffer.size()) * 2;
    while (size < needed) size *= 2;
    m_buffer.resize(static_cast<size_t>(size < m_capacity ? size : m_capacity));
}

void OutputWriter::Flush() {
    if (m_used == 0) return;
    uint32_t n = m_used;
    m_used = 0;
    WriteCounted(m_buffer.data(), n);
}

void OutputWriter::WriteThrough(const void* bytes, uint32_t n) {
    Flush();
    WriteCounted(bytes, n);
}

void OutputWriter::WriteCounted(const void* bytes, uint32_t n) {
    m_written.Add(bytes, n);
    m_file.Write(bytes, n);
}

#include "OutputWriter.h"

#include <cstring>

void OutputWriter::Write(const void* bytes, uint32_t n) {
    if (n == 0) return;
    if (m_used + uint64_t(n) > m_capacity) Flush();
    if (n >= m_capacity) {
        m_file.Write(bytes, n);
        return;
    }
    std::memcpy(m_buffer.get() + m_used, bytes, n);
    m_used += n;
}

void OutputWriter::Flush() {
    if (m_used == 0) return;
    uint32_t n = m_used;
    m_used = 0;
    m_file.Write(m_buffer.get(), n);
}

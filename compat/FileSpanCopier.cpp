/*
 * Copies a span in two stages: the system takes what it can between plain files, then a buffer
 * that is kept between calls carries the rest.
 */
#include "FileSpanCopier.h"

#include "FileReadAt.h"

namespace {
// Large enough that the per-call cost vanishes, also under emulation.
const ULONGLONG kBufferSize = 4u << 20;
}  // namespace

bool FileSpanCopier::Copy(CFile& from, ULONGLONG offset, ULONGLONG length, CFile& to, CStringA& readCause) {
    if (length == 0) return true;
    // offset and length go by reference, so the buffered copy resumes where the system stopped,
    // with length 0 if nothing is left.
    if (IsPlainFile(from) && IsPlainFile(to)) CopyInSystem(from, offset, length, to);
    return CopyThroughBuffer(from, offset, length, to, readCause);
}

bool FileSpanCopier::CopyThroughBuffer(CFile& from, ULONGLONG offset, ULONGLONG length, CFile& to,
                                       CStringA& readCause) {
    if (length == 0) return true;
    const ULONGLONG wanted = length < kBufferSize ? length : kBufferSize;
    // The buffer only grows here: after a 4 MiB span, a 10-byte one reuses it.
    if (m_buffer.size() < wanted) m_buffer.resize(static_cast<size_t>(wanted));
    const ULONGLONG chunkSize = m_buffer.size();
    while (length > 0) {
        UINT chunk = static_cast<UINT>(length < chunkSize ? length : chunkSize);
        if (!ReadFileAt(from, offset, chunk, m_buffer.data(), readCause)) return false;
        to.Write(m_buffer.data(), chunk);
        offset += chunk;
        length -= chunk;
    }
    return true;
}

/*
 * A read that fits one window is answered from memory, and on a miss the window is moved to start
 * at the wanted offset. A longer read goes straight to the file and leaves the window alone.
 * SetLength has to come first, because with a length of 0 no byte can be read.
 */
#include "BackupReader.h"

#include "FileReadAt.h"

#include <cstring>

// A small file gets a window of its own size, not a whole one.
bool BackupReader::MoveTo(uint64_t offset) {
    m_outOfMemory = false;
    if (offset > m_fileLength) {
        m_cause = "it ends before the bytes of an object";
        return false;
    }
    uint64_t left = m_fileLength - offset;
    uint32_t length = left < m_windowSize ? static_cast<uint32_t>(left) : m_windowSize;
    if (m_window.Size() < length &&
        !m_window.Allocate(m_fileLength < m_windowSize ? static_cast<size_t>(m_fileLength) : m_windowSize)) {
        m_cause = "out of memory for a window over the backup";
        m_outOfMemory = true;
        return false;
    }
    // Emptied before the read, so that after a failure the window claims no half-overwritten
    // bytes.
    m_windowLength = 0;
    if (!ReadFileAt(m_file, offset, length, m_window.Data(), m_cause)) return false;
    m_windowStart = offset;
    m_windowLength = length;
    return true;
}

bool BackupReader::Read(uint64_t offset, uint32_t length, unsigned char* out) {
    // Comparing with the remainder keeps offset + length from overflowing.
    if (offset > m_fileLength || length > m_fileLength - offset) {
        m_cause = "it ends before the bytes of an object";
        return false;
    }
    if (length == 0) return true;
    // More than a window is read straight into place.
    if (length > m_windowSize) return ReadFileAt(m_file, offset, length, out, m_cause);
    if (!InWindow(offset, length) && !MoveTo(offset)) return false;
    std::memcpy(out, m_window.Data() + (offset - m_windowStart), length);
    return true;
}

void BackupReader::Release() {
    m_window.Release();
    m_windowLength = 0;
}

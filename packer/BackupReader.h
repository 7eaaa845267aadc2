#pragma once
// Reads the backup at any offset through one window of its bytes. The walk's
// own reads are small and come mostly in file order (a name, a marker, the
// padding after an object), so most of them cost no system call, and memory
// stays at one window whatever the size of the file.
#include "CFile.h"
#include "CString.h"
#include "LargeBuffer.h"

#include <cstdint>

class BackupReader {
public:
    BackupReader(CFile& file, uint32_t windowSize = 1u << 20) : m_file(file), m_windowSize(windowSize) {}

    // The file's length, which no read goes past.
    void SetLength(uint64_t length) { m_fileLength = length; }
    uint32_t WindowSize() const { return m_windowSize; }
    // Before the first read only.
    void SetWindowSize(uint32_t windowSize) { m_windowSize = windowSize; }
    // Copies length bytes from offset into out. False, with Cause(), when
    // they do not all lie in the file or cannot be read.
    bool Read(uint64_t offset, uint32_t length, unsigned char* out);
    // The length bytes from offset when the window holds them all, else null;
    // valid until the next read.
    const unsigned char* Held(uint64_t offset, uint64_t length) const {
        return InWindow(offset, length) ? m_window.Data() + (offset - m_windowStart) : nullptr;
    }
    // How many of the bytes from offset on the window holds: 0 when it does
    // not hold the one at offset.
    uint64_t HeldFrom(uint64_t offset) const {
        return InWindow(offset, 1) ? m_windowStart + m_windowLength - offset : 0;
    }
    const CStringA& Cause() const { return m_cause; }
    // Whether the last failure was for want of memory for the window, which
    // is no fault of the file's.
    bool OutOfMemory() const { return m_outOfMemory; }
    // Reads the window anew from offset on. False, with Cause(), when it
    // cannot be read.
    bool MoveTo(uint64_t offset);
    // Gives the window's memory back.
    void Release();

private:
    bool InWindow(uint64_t offset, uint64_t length) const {
        return offset >= m_windowStart && offset - m_windowStart <= m_windowLength &&
               length <= m_windowLength - (offset - m_windowStart);
    }

    CFile& m_file;
    uint32_t m_windowSize;
    uint64_t m_fileLength = 0;
    LargeBuffer m_window;
    uint64_t m_windowStart = 0;
    uint32_t m_windowLength = 0;
    CStringA m_cause;
    bool m_outOfMemory = false;
};

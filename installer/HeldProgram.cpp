#include "HeldProgram.h"

#include "CFile.h"

#include <zlib.h>

#include <vector>

namespace {
const DWORD kReadChunk = 1 << 16;

// A reading handle that shares only reading: while it is open nobody can
// write, rename or delete the file, and it cannot be opened while anyone
// else has the file open for writing.
HANDLE OpenForReading(const CStringW& path, DWORD share) {
    return ::CreateFileW(path, GENERIC_READ, share, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
}
}  // namespace

bool HeldProgram::IsFor(const CStringW& target) const { return ::lstrcmpiW(target, m_target) == 0; }

bool HeldProgram::OpenForWriting(CFile& file) {
    Release();
    return file.Open(m_path, CFile::modeCreate | CFile::modeReadWrite | CFile::shareDenyWrite) != FALSE;
}

// The writing handle shares reading only. The second handle must share
// writing while the writing handle is open; once that one is closed, the
// third, which shares reading only, takes over; then the second goes.
bool HeldProgram::HoldWritten(CFile& file, uint32_t crc) {
    HANDLE bridge = OpenForReading(m_path, FILE_SHARE_READ | FILE_SHARE_WRITE);
    file.Close();
    if (bridge == INVALID_HANDLE_VALUE) return false;
    m_held = OpenForReading(m_path, FILE_SHARE_READ);
    ::CloseHandle(bridge);
    m_crc = crc;
    return IsHeld();
}

bool HeldProgram::IsUnchanged() const {
    if (!IsHeld() || ::SetFilePointer(m_held, 0, nullptr, FILE_BEGIN) == INVALID_SET_FILE_POINTER) return false;
    std::vector<unsigned char> chunk(kReadChunk);
    uLong crc = ::crc32(0L, Z_NULL, 0);
    DWORD read = 0;
    do {
        if (!::ReadFile(m_held, chunk.data(), kReadChunk, &read, nullptr)) return false;
        crc = ::crc32(crc, chunk.data(), read);
    } while (read > 0);
    return crc == m_crc;
}

void HeldProgram::Release() {
    if (!IsHeld()) return;
    ::CloseHandle(m_held);
    m_held = INVALID_HANDLE_VALUE;
}

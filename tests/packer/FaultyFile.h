#pragma once
// A file object that fails on demand, for the failure paths that a real disk
// rarely shows: a write that runs out of room part-way, a short read, a
// failed seek or open, a read error part-way, a length too large for the format.
#include "CFile.h"

#include <cstdint>

class FaultyFile : public CFile {
public:
    uint64_t writeLimit = UINT64_MAX;  // bytes that fit before the disk is full
    UINT readShortBy = 0;              // every read delivers this many bytes fewer
    uint64_t failReadsPast = UINT64_MAX;  // a read that would reach past this offset fails
    bool failSeek = false;
    bool failOpen = false;
    bool overrideLength = false;
    ULONGLONG length = 0;
    uint64_t bytesRead = 0;  // all that reads delivered

    using CFile::Open;
    BOOL Open(const char* fileName, UINT openFlags, CFileException* error = nullptr) override {
        if (failOpen) return FALSE;
        return CFile::Open(fileName, openFlags, error);
    }

    UINT Read(void* buffer, UINT count) override {
        if (failReadsPast != UINT64_MAX && CFile::Seek(0, CFile::current) + count > failReadsPast)
            throw new CFileException(CFileException::hardIO);
        UINT n = CFile::Read(buffer, count > readShortBy ? count - readShortBy : 0);
        bytesRead += n;
        return n;
    }

    void Write(const void* buffer, UINT count) override {
        if (m_written + count > writeLimit) {
            UINT fits = static_cast<UINT>(writeLimit - m_written);
            CFile::Write(buffer, fits);
            m_written += fits;
            throw new CFileException(CFileException::diskFull);
        }
        CFile::Write(buffer, count);
        m_written += count;
    }

    ULONGLONG Seek(LONGLONG offset, UINT from) override {
        if (failSeek) throw new CFileException(CFileException::badSeek);
        return CFile::Seek(offset, from);
    }

    ULONGLONG GetLength() const override { return overrideLength ? length : CFile::GetLength(); }

private:
    uint64_t m_written = 0;
};

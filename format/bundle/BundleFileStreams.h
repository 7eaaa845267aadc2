#pragma once
// A file as the stream that a bundle's body is read from or written to. A
// failure gives what failed, in the caller's words, and the system's cause.
#include "ByteStreams.h"
#include "CFile.h"

class FileByteSource : public ByteSource {
public:
    // failure: "the bundle could not be read", say.
    FileByteSource(CFile& file, const char* failure) : m_file(file), m_failure(failure) {}
    bool Read(unsigned char* to, size_t want, size_t& got, CStringA& reason) override;

private:
    CFile& m_file;
    const char* m_failure;
};

class FileByteSink : public ByteSink {
public:
    FileByteSink(CFile& file, const char* failure) : m_file(file), m_failure(failure) {}
    bool Write(const unsigned char* data, size_t size, CStringA& reason) override;

private:
    CFile& m_file;
    const char* m_failure;
};

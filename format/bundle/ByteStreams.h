#pragma once
// The streams that bundle containers of every family are decoded from and
// written to, a piece at a time, so that no body is held whole.
#include "CString.h"

#include <cstddef>
#include <vector>

class ByteSource {
public:
    virtual ~ByteSource() {}
    // Up to want bytes; got is zero at the end. False with the reason when reading failed.
    virtual bool Read(unsigned char* to, size_t want, size_t& got, CStringA& reason) = 0;
};

class ByteSink {
public:
    virtual ~ByteSink() {}
    virtual bool Write(const unsigned char* data, size_t size, CStringA& reason) = 0;
};

// Reads exactly want bytes unless the source ends first; got says how many
// came, and the caller names what a short read means.
bool ReadFull(ByteSource& source, unsigned char* to, size_t want, size_t& got, CStringA& reason);

// A sink that appends to a vector in memory: a block info, a whole body.
class VectorSink : public ByteSink {
public:
    explicit VectorSink(std::vector<unsigned char>& out) : m_out(out) {}
    bool Write(const unsigned char* data, size_t size, CStringA&) override {
        m_out.insert(m_out.end(), data, data + size);
        return true;
    }

private:
    std::vector<unsigned char>& m_out;
};

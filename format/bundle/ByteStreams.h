#pragma once
// The streams that bundle containers of every family are decoded from and
// written to, a piece at a time, so that no body is held whole.
#include "CString.h"

#include <cstddef>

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

#pragma once
// The bundle's body between its stored form (after the header) and its
// uncompressed form (the directory, then the inner files). A "UnityWeb" body
// is one LZMA stream in the "LZMA alone" framing with the real size recorded;
// a "UnityRaw" body is stored as it is. Both pass through in pieces, so a
// body is never held whole.
#include "BundleContainer.h"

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

// The largest dictionary the decoder accepts: the engine's bundles use 8 MiB
// or less, and a 32-bit process must still find the room.
enum : uint32_t { kMaxBundleDictionary = 128u << 20 };

// Decodes the stored body, which holds exactly the last level's compressed
// end of bytes, into body. Fails with the reason when the stream is damaged,
// ends before its recorded size, runs on after it, or its size disagrees with
// the header's.
bool DecodeBundleBody(const BundleHeader& header, ByteSource& stored, ByteSink& body, CStringA& reason);

#pragma once
// LZMA1 as both families of containers store it: the 5 property bytes (lc,
// lp, pb and the dictionary the engine sized its reader for), then a raw
// stream with no end marker; a "UnityWeb" body puts the uncompressed size, a
// little-endian uint64, between the two, as the "LZMA alone" framing does.
// One decoder start and one encoder serve both; what the families choose
// differently is the data in LzmaEncoding.
#include "ByteStreams.h"

#include <lzma.h>

#include <cstdint>
#include <vector>

// The decoder's largest dictionary: the engine writes 8 MiB or less, and a
// 32-bit process must still find the room.
enum : uint32_t { kMaxLzmaDictionary = 128u << 20 };

// A raw decoder, told the size it decodes to (the engine records it outside
// the stream); an end marker right at that size is accepted, as liblzma's own
// readers accept it.
struct LzmaDecoder {
    lzma_stream stream = LZMA_STREAM_INIT;
    lzma_options_lzma* options = nullptr;
    LzmaDecoder() {}
    ~LzmaDecoder();
    LzmaDecoder(const LzmaDecoder&) = delete;
    LzmaDecoder& operator=(const LzmaDecoder&) = delete;
};

// prefix opens each reason that names the stream ("block 3: ", or nothing).
bool StartLzmaDecoder(const unsigned char properties[5], uint64_t size, LzmaDecoder& decoder, const CStringA& prefix,
                      CStringA& reason);

// How a family's encoder writes: both start from preset 6 with the original's
// lc, lp, pb and dictionary. Binary trees take about 11.5 times the
// dictionary, hash chains about 7.5; a dictionary above
// largestBinaryTreeDictionary takes the hash chains.
struct LzmaEncoding {
    uint32_t largestBinaryTreeDictionary;
    bool recordsSize;   // the uncompressed size after the properties
    const char* what;   // "LZMA block", "body": names it in the reasons
};

// One LZMA stream written as its data is given in pieces.
class LzmaEncoder {
public:
    LzmaEncoder();
    ~LzmaEncoder();
    // properties: the five bytes of the stream it replaces.
    bool Start(const LzmaEncoding& encoding, const unsigned char properties[5], uint64_t size, ByteSink& stored,
               CStringA& reason);
    bool Write(const unsigned char* data, size_t size, CStringA& reason);
    // After exactly size bytes.
    bool Finish(CStringA& reason);
    uint64_t StoredSize() const { return m_storedSize; }

private:
    bool Code(int action, CStringA& reason);
    LzmaEncoder(const LzmaEncoder&) = delete;
    LzmaEncoder& operator=(const LzmaEncoder&) = delete;

    struct Stream;
    Stream* m_stream = nullptr;
    const char* m_what = "";
    ByteSink* m_stored = nullptr;
    uint64_t m_size = 0;
    uint64_t m_given = 0;
    uint64_t m_storedSize = 0;
};

#pragma once
// The bundle's body between its stored form (after the header) and its
// uncompressed form (the directory, then the inner files). A "UnityWeb" body
// is one LZMA stream in the "LZMA alone" framing with the real size recorded;
// a "UnityRaw" body is stored as it is. Both pass through in pieces, so a
// body is never held whole.
#include "BundleContainer.h"
#include "ByteStreams.h"
#include "LzmaCodec.h"

#include <cstddef>

// Decodes the stored body, which holds exactly the last level's compressed
// end of bytes, into body. Fails with the reason when the stream is damaged,
// ends before its recorded size, runs on after it, or its size disagrees with
// the header's.
bool DecodeBundleBody(const BundleHeader& header, ByteSource& stored, ByteSink& body, CStringA& reason);

// The body's first length bytes (length at most its size), decoded from the
// stored body and nothing after them: what a directory needs, without the
// inner files. Fails with the reason where the stream is damaged or ends
// before them.
bool DecodeBundleBodyStart(const BundleHeader& header, ByteSource& stored, uint64_t length,
                           std::vector<unsigned char>& start, CStringA& reason);

// Writes a body in its stored form as it is given in pieces: a "UnityWeb"
// one compressed into one LZMA stream with the real size recorded and no end
// marker, the form the engine writes, with the properties (lc, lp, pb, the
// dictionary) of the stream it replaces; a "UnityRaw" one as it is.
class BundleBodyWriter {
public:
    BundleBodyWriter();
    ~BundleBodyWriter();
    // lzmaProperties: the five property bytes of the original stream (Web only).
    bool Start(BundleKind kind, const unsigned char* lzmaProperties, uint64_t bodySize, ByteSink& stored,
               CStringA& reason);
    bool Write(const unsigned char* data, size_t size, CStringA& reason);
    // After exactly bodySize bytes: the rest of the stream.
    bool Finish(CStringA& reason);
    uint64_t StoredSize() const { return m_encoder ? m_encoder->StoredSize() : m_storedSize; }

private:
    BundleBodyWriter(const BundleBodyWriter&) = delete;
    BundleBodyWriter& operator=(const BundleBodyWriter&) = delete;

    LzmaEncoder* m_encoder = nullptr;
    BundleKind m_kind = BundleKind::Raw;
    ByteSink* m_stored = nullptr;
    uint64_t m_bodySize = 0;
    uint64_t m_given = 0;
    uint64_t m_storedSize = 0;
};

// The five property bytes of a stored "UnityWeb" body, read by the decoder's rules.
bool ReadLzmaProperties(ByteSource& stored, unsigned char properties[5], CStringA& reason);

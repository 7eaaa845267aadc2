#include "BundleBody.h"

#include <lzma.h>

#include <cstdlib>
#include <vector>

namespace {
const size_t kChunk = 64 * 1024;
const size_t kLzmaHeaderSize = 13;  // 5 property bytes, then the uncompressed size as a little-endian uint64

CStringA Number(uint64_t value) {
    CStringA text;
    text.Format("%llu", static_cast<unsigned long long>(value));
    return text;
}

bool Refuse(CStringA& reason, const CStringA& cause) {
    reason = cause;
    return false;
}

// Fills the buffer whole unless the source ends first.
bool ReadFull(ByteSource& source, unsigned char* to, size_t want, size_t& got, CStringA& reason) {
    got = 0;
    while (got < want) {
        size_t piece = 0;
        if (!source.Read(to + got, want - got, piece, reason)) return false;
        if (piece == 0) break;
        got += piece;
    }
    return true;
}

bool CopyBody(ByteSource& stored, ByteSink& body, uint64_t size, CStringA& reason) {
    std::vector<unsigned char> buffer(kChunk);
    uint64_t copied = 0;
    for (;;) {
        size_t got = 0;
        if (!stored.Read(buffer.data(), buffer.size(), got, reason)) return false;
        if (got == 0) break;
        copied += got;
        if (!body.Write(buffer.data(), got, reason)) return false;
    }
    if (copied != size)
        return Refuse(reason, "size mismatch: the body holds " + Number(copied) + " bytes, the header gives " +
                              Number(size));
    return true;
}

struct LzmaDecoder {
    lzma_stream stream = LZMA_STREAM_INIT;
    lzma_options_lzma* options = nullptr;
    ~LzmaDecoder() {
        lzma_end(&stream);
        free(options);
    }
};

// The engine writes no end marker; one right at the recorded size is harmless
// and accepted, as liblzma's own "alone" reader does.
bool StartDecoder(const unsigned char* lzmaHeader, LzmaDecoder& decoder, CStringA& reason) {
    lzma_filter filters[] = {{LZMA_FILTER_LZMA1EXT, nullptr}, {LZMA_VLI_UNKNOWN, nullptr}};
    if (lzma_properties_decode(&filters[0], nullptr, lzmaHeader, 5) != LZMA_OK)
        return Refuse(reason, "bad LZMA header: its properties are not ones the decoder takes");
    decoder.options = static_cast<lzma_options_lzma*>(filters[0].options);
    if (decoder.options->dict_size > kMaxBundleDictionary)
        return Refuse(reason, "bad LZMA header: a dictionary of " + Number(decoder.options->dict_size) +
                              " bytes, more than " + Number(kMaxBundleDictionary));
    uint64_t recorded = 0;
    for (int i = 0; i < 8; ++i) recorded |= uint64_t(lzmaHeader[5 + i]) << (8 * i);
    decoder.options->ext_flags = LZMA_LZMA1EXT_ALLOW_EOPM;
    lzma_set_ext_size(*decoder.options, recorded);
    lzma_ret ret = lzma_raw_decoder(&decoder.stream, filters);
    if (ret == LZMA_MEM_ERROR) return Refuse(reason, "out of memory for the LZMA decoder");
    if (ret != LZMA_OK) return Refuse(reason, "bad LZMA header: the decoder refuses its options");
    return true;
}

bool CheckRecordedSize(const unsigned char* lzmaHeader, uint64_t bodySize, CStringA& reason) {
    uint64_t recorded = 0;
    for (int i = 0; i < 8; ++i) recorded |= uint64_t(lzmaHeader[5 + i]) << (8 * i);
    if (recorded == UINT64_MAX) return Refuse(reason, "bad LZMA header: the uncompressed size is not recorded");
    if (recorded != bodySize)
        return Refuse(reason, "size mismatch: the LZMA stream records " + Number(recorded) +
                              " bytes, the level table gives " + Number(bodySize));
    return true;
}

const char* DecodeFailure(lzma_ret ret) {
    switch (ret) {
    case LZMA_MEM_ERROR: return "out of memory for the LZMA decoder";
    case LZMA_BUF_ERROR: return "the LZMA stream ends early, before its recorded size";
    default: return "the LZMA stream is damaged";
    }
}

bool Drain(LzmaDecoder& decoder, std::vector<unsigned char>& out, ByteSink& body, CStringA& reason) {
    size_t produced = out.size() - decoder.stream.avail_out;
    if (produced != 0 && !body.Write(out.data(), produced, reason)) return false;
    decoder.stream.next_out = out.data();
    decoder.stream.avail_out = out.size();
    return true;
}

// Anything after the stream's end is the stream running long.
bool CheckNothingAfter(LzmaDecoder& decoder, ByteSource& stored, CStringA& reason) {
    uint64_t left = decoder.stream.avail_in;
    unsigned char probe[4096];
    for (;;) {
        size_t got = 0;
        if (!stored.Read(probe, sizeof probe, got, reason)) return false;
        if (got == 0) break;
        left += got;
    }
    if (left != 0)
        return Refuse(reason, "the LZMA stream runs long: " + Number(left) + " bytes after its recorded size");
    return true;
}

bool DecodeLzmaBody(ByteSource& stored, ByteSink& body, uint64_t bodySize, CStringA& reason) {
    unsigned char lzmaHeader[kLzmaHeaderSize];
    size_t got = 0;
    if (!ReadFull(stored, lzmaHeader, sizeof lzmaHeader, got, reason)) return false;
    if (got < sizeof lzmaHeader) return Refuse(reason, "the LZMA stream ends early, inside its header");
    if (!CheckRecordedSize(lzmaHeader, bodySize, reason)) return false;
    LzmaDecoder decoder;
    if (!StartDecoder(lzmaHeader, decoder, reason)) return false;

    std::vector<unsigned char> in(kChunk), out(kChunk);
    decoder.stream.next_out = out.data();
    decoder.stream.avail_out = out.size();
    bool inputEnded = false;
    for (;;) {
        if (decoder.stream.avail_in == 0 && !inputEnded) {
            if (!stored.Read(in.data(), in.size(), got, reason)) return false;
            inputEnded = got == 0;
            decoder.stream.next_in = in.data();
            decoder.stream.avail_in = got;
        }
        lzma_ret ret = lzma_code(&decoder.stream, inputEnded ? LZMA_FINISH : LZMA_RUN);
        if (ret == LZMA_STREAM_END) break;
        if (ret != LZMA_OK) return Refuse(reason, DecodeFailure(ret));
        if (decoder.stream.avail_out == 0 && !Drain(decoder, out, body, reason)) return false;
    }
    if (!Drain(decoder, out, body, reason)) return false;
    if (decoder.stream.total_out != bodySize)
        return Refuse(reason, "size mismatch: the LZMA stream gives " + Number(decoder.stream.total_out) +
                              " bytes, the level table " + Number(bodySize));
    return CheckNothingAfter(decoder, stored, reason);
}
}  // namespace

bool DecodeBundleBody(const BundleHeader& header, ByteSource& stored, ByteSink& body, CStringA& reason) {
    if (header.kind == BundleKind::Raw) return CopyBody(stored, body, BundleBodySize(header), reason);
    return DecodeLzmaBody(stored, body, BundleBodySize(header), reason);
}

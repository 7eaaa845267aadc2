/*
 * Moves a bundle's body between its stored form and its plain bytes, in chunks, so the body is
 * never held whole in memory. Decoding copies a raw body or runs the LZMA stream, and checks the
 * length against the bundle header either way. Writing goes through BundleBodyWriter: Start fixes
 * the kind and the exact size and writes the LZMA header, Write feeds pieces in order, and Finish
 * checks the total and flushes the encoder. Failures return false with the reason filled in, and
 * by then part of the output may already be written.
 */
#include "BundleBody.h"

#include "DecimalText.h"
#include "Refusal.h"

#include <lzma.h>

#include <cstdlib>
#include <vector>

namespace {
const size_t kChunk = 64 * 1024;
const size_t kLzmaHeaderSize = 13;  // 5 property bytes, then the uncompressed size as a little-endian uint64

// Reads to the source's end instead of stopping at size, so a body that is too long is noticed as
// well as one that is too short.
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
        return Refuse(reason, "size mismatch: the body holds " + DecimalText(copied) + " bytes, the header gives " +
                              DecimalText(size));
    return true;
}

// Owns both the stream and the options. liblzma allocates the options with malloc when given no
// allocator, hence free; both calls are harmless if nothing was set up.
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
    // The extended LZMA1 filter lets a raw decoder be told the uncompressed size. The second entry
    // ends the filter chain.
    lzma_filter filters[] = {{LZMA_FILTER_LZMA1EXT, nullptr}, {LZMA_VLI_UNKNOWN, nullptr}};
    if (lzma_properties_decode(&filters[0], nullptr, lzmaHeader, 5) != LZMA_OK)
        return Refuse(reason, "bad LZMA header: its properties are not ones the decoder takes");
    decoder.options = static_cast<lzma_options_lzma*>(filters[0].options);
    // Tested before the decoder is created, since the dictionary size read from the file
    // determines how much memory it allocates.
    if (decoder.options->dict_size > kMaxBundleDictionary)
        return Refuse(reason, "bad LZMA header: a dictionary of " + DecimalText(decoder.options->dict_size) +
                              " bytes, more than " + DecimalText(kMaxBundleDictionary));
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
    // All bits set is the LZMA header's mark for an unknown size, which would leave nothing to
    // compare with the level table.
    if (recorded == UINT64_MAX) return Refuse(reason, "bad LZMA header: the uncompressed size is not recorded");
    if (recorded != bodySize)
        return Refuse(reason, "size mismatch: the LZMA stream records " + DecimalText(recorded) +
                              " bytes, the level table gives " + DecimalText(bodySize));
    return true;
}

const char* DecodeFailure(lzma_ret ret) {
    switch (ret) {
    case LZMA_MEM_ERROR: return "out of memory for the LZMA decoder";
    // liblzma reports this when it can make no progress: the input is over and the stream is not
    // complete.
    case LZMA_BUF_ERROR: return "the LZMA stream ends early, before its recorded size";
    default: return "the LZMA stream is damaged";
    }
}

// Writes what the decoder has produced and hands it the whole buffer again. With 1000 of 65536
// bytes still free, 64536 are written.
bool Drain(LzmaDecoder& decoder, std::vector<unsigned char>& out, ByteSink& body, CStringA& reason) {
    size_t produced = out.size() - decoder.stream.avail_out;
    if (produced != 0 && !body.Write(out.data(), produced, reason)) return false;
    decoder.stream.next_out = out.data();
    decoder.stream.avail_out = out.size();
    return true;
}

// Anything after the stream's end is the stream running long.
bool CheckNothingAfter(LzmaDecoder& decoder, ByteSource& stored, CStringA& reason) {
    // Input already read into the buffer but not used by the decoder counts too, not only what is
    // still in the source.
    uint64_t left = decoder.stream.avail_in;
    unsigned char probe[4096];
    for (;;) {
        size_t got = 0;
        if (!stored.Read(probe, sizeof probe, got, reason)) return false;
        if (got == 0) break;
        left += got;
    }
    if (left != 0)
        return Refuse(reason, "the LZMA stream runs long: " + DecimalText(left) + " bytes after its recorded size");
    return true;
}

bool DecodeLzmaBody(ByteSource& stored, ByteSink& body, uint64_t bodySize, CStringA& reason) {
    unsigned char lzmaHeader[kLzmaHeaderSize];
    size_t got = 0;
    if (!ReadFull(stored, lzmaHeader, sizeof lzmaHeader, got, reason)) return false;
    if (got < sizeof lzmaHeader) return Refuse(reason, "the LZMA stream ends early, inside its header");
    // The recorded size must agree with the bundle header before the decoder is set up with it.
    if (!CheckRecordedSize(lzmaHeader, bodySize, reason)) return false;
    LzmaDecoder decoder;
    if (!StartDecoder(lzmaHeader, decoder, reason)) return false;

    std::vector<unsigned char> in(kChunk), out(kChunk);
    decoder.stream.next_out = out.data();
    decoder.stream.avail_out = out.size();
    bool inputEnded = false;
    for (;;) {
        // Input is refilled only when used up, since reading earlier would overwrite bytes the
        // decoder has not seen. An empty read marks the end, and from then on LZMA_FINISH tells
        // the decoder that no more will come.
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
    // The last chunk rarely fills the buffer, so the loop has not written it yet.
    if (!Drain(decoder, out, body, reason)) return false;
    if (decoder.stream.total_out != bodySize)
        return Refuse(reason, "size mismatch: the LZMA stream gives " + DecimalText(decoder.stream.total_out) +
                              " bytes, the level table " + DecimalText(bodySize));
    return CheckNothingAfter(decoder, stored, reason);
}
}  // namespace

bool DecodeBundleBody(const BundleHeader& header, ByteSource& stored, ByteSink& body, CStringA& reason) {
    if (header.kind == BundleKind::Raw) return CopyBody(stored, body, BundleBodySize(header), reason);
    return DecodeLzmaBody(stored, body, BundleBodySize(header), reason);
}

namespace {
const uint32_t kEncoderPreset = 6;
}  // namespace

struct BundleBodyWriter::Encoder {
    lzma_stream stream = LZMA_STREAM_INIT;
    lzma_options_lzma options;
    std::vector<unsigned char> out = std::vector<unsigned char>(kChunk);
    ~Encoder() { lzma_end(&stream); }
};

BundleBodyWriter::BundleBodyWriter() {}
// Defined after Encoder, because delete needs the complete type to run its destructor. For a raw
// body the pointer is null and nothing happens.
BundleBodyWriter::~BundleBodyWriter() { delete m_encoder; }

bool BundleBodyWriter::Start(BundleKind kind, const unsigned char* lzmaProperties, uint64_t bodySize,
                             ByteSink& stored, CStringA& reason) {
    m_kind = kind;
    m_stored = &stored;
    m_bodySize = bodySize;
    // A raw body has no header and needs no encoder.
    if (kind == BundleKind::Raw) return true;
    m_encoder = new Encoder;
    lzma_options_lzma& options = m_encoder->options;
    if (lzma_lzma_preset(&options, kEncoderPreset)) return Refuse(reason, "the LZMA preset is not supported");
    // The original's literal and position bits and its dictionary, which the engine sized its reader for.
    unsigned props = lzmaProperties[0];
    // The byte packs three values as (pb * 5 + lp) * 9 + lc, so 224 is the largest. For 93: lc =
    // 93 % 9 = 3, lp = 10 % 5 = 0, pb = 93 / 45 = 2.
    if (props >= 9 * 5 * 5) return Refuse(reason, "bad LZMA header: its properties are not ones the decoder takes");
    options.lc = props % 9;
    options.lp = (props / 9) % 5;
    options.pb = props / 45;
    uint32_t dict = uint32_t(lzmaProperties[1]) | uint32_t(lzmaProperties[2]) << 8 | uint32_t(lzmaProperties[3]) << 16 |
                    uint32_t(lzmaProperties[4]) << 24;
    if (dict > kMaxBundleDictionary) return Refuse(reason, "bad LZMA header: its dictionary is too large");
    // The encoder takes no dictionary below liblzma's minimum of 4096 bytes, so a recorded 1000
    // becomes 4096.
    options.dict_size = dict < LZMA_DICT_SIZE_MIN ? LZMA_DICT_SIZE_MIN : dict;
    // The hash-chain match finder: its tables take about 7.5 times the
    // dictionary where the binary trees of the preset take 11.5 (94 MiB for
    // 8 MiB), which kept a 32-bit rebuild far from its memory goal; the stream
    // decodes the same way, a little larger.
    options.mf = LZMA_MF_HC4;
    // No end marker is written; the size in the header ends the stream.
    options.ext_flags = 0;
    lzma_set_ext_size(options, bodySize);
    lzma_filter filters[] = {{LZMA_FILTER_LZMA1EXT, &options}, {LZMA_VLI_UNKNOWN, nullptr}};
    lzma_ret ret = lzma_raw_encoder(&m_encoder->stream, filters);
    if (ret == LZMA_MEM_ERROR) return Refuse(reason, "out of memory for the LZMA encoder");
    if (ret != LZMA_OK) return Refuse(reason, "the LZMA encoder refuses the original stream's properties");
    unsigned char header[kLzmaHeaderSize];
    for (int i = 0; i < 5; ++i) header[i] = lzmaProperties[i];
    // The dictionary is written as the encoder uses it, not as given, because it may have been
    // raised above: 4096 gives the bytes 00 10 00 00. A header with the smaller value would
    // promise readers too small a window.
    header[1] = uint8_t(options.dict_size);
    header[2] = uint8_t(options.dict_size >> 8);
    header[3] = uint8_t(options.dict_size >> 16);
    header[4] = uint8_t(options.dict_size >> 24);
    for (int i = 0; i < 8; ++i) header[5 + i] = uint8_t(bodySize >> (8 * i));
    if (!stored.Write(header, sizeof header, reason)) return false;
    // The stored size includes the 13 header bytes.
    m_storedSize = sizeof header;
    return true;
}

// Runs the encoder until the input is used up (LZMA_RUN) or the stream is complete (LZMA_FINISH).
// Output is passed on after every step, so no bytes wait in the buffer between calls. Returning
// only when the input is consumed means the caller may reuse its data after Write.
bool BundleBodyWriter::Code(int action, CStringA& reason) {
    lzma_stream& s = m_encoder->stream;
    for (;;) {
        s.next_out = m_encoder->out.data();
        s.avail_out = m_encoder->out.size();
        lzma_ret ret = lzma_code(&s, static_cast<lzma_action>(action));
        size_t produced = m_encoder->out.size() - s.avail_out;
        if (produced != 0) {
            if (!m_stored->Write(m_encoder->out.data(), produced, reason)) return false;
            m_storedSize += produced;
        }
        if (ret == LZMA_STREAM_END) return true;
        if (ret != LZMA_OK) return Refuse(reason, ret == LZMA_MEM_ERROR ? "out of memory for the LZMA encoder"
                                                                        : "the LZMA encoder failed");
        if (action == LZMA_RUN && s.avail_in == 0) return true;
    }
}

bool BundleBodyWriter::Write(const unsigned char* data, size_t size, CStringA& reason) {
    // Counted before anything is written, so bytes beyond the size promised in the header never
    // reach the output. After such a refusal the count stays too high and Finish refuses as well.
    m_given += size;
    if (m_given > m_bodySize) return Refuse(reason, "the rebuilt body outgrew its size");
    if (m_kind == BundleKind::Raw) {
        if (!m_stored->Write(data, size, reason)) return false;
        m_storedSize += size;
        return true;
    }
    m_encoder->stream.next_in = data;
    m_encoder->stream.avail_in = size;
    return Code(LZMA_RUN, reason);
}

bool BundleBodyWriter::Finish(CStringA& reason) {
    // The header already carries the full size, so a short body must not be closed as if it were
    // complete.
    if (m_given != m_bodySize) return Refuse(reason, "the rebuilt body came short of its size");
    if (m_kind == BundleKind::Raw) return true;
    m_encoder->stream.next_in = nullptr;
    m_encoder->stream.avail_in = 0;
    // The encoder holds back input to search for matches; without this step the end of the stream
    // would be missing.
    return Code(LZMA_FINISH, reason);
}

// Takes the first five bytes of the stream, the properties byte and the dictionary size, in the
// layout that Start reads. The source is left just after them.
bool ReadLzmaProperties(ByteSource& stored, unsigned char properties[5], CStringA& reason) {
    size_t got = 0;
    if (!ReadFull(stored, properties, 5, got, reason)) return false;
    if (got < 5) return Refuse(reason, "the LZMA stream ends early, inside its header");
    return true;
}

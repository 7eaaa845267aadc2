#include "BlockCodec.h"

#include "DecimalText.h"
#include "Refusal.h"

#include <lz4.h>
#include <lz4hc.h>
#include <lzma.h>

#include <algorithm>
#include <cstdlib>

namespace {
const size_t kChunk = 64 * 1024;
// The decoder's largest dictionary: the engine writes 8 MiB or less, and a
// 32-bit process must still find the room.
const uint32_t kMaxDictionary = 128u << 20;
const uint32_t kLargestBinaryTreeDictionary = 4u << 20;

bool ReadStored(ByteSource& stored, uint64_t size, std::vector<unsigned char>& to, const CStringA& what,
                CStringA& reason) {
    to.resize(size_t(size));
    size_t got = 0;
    if (!ReadFull(stored, to.data(), to.size(), got, reason)) return false;
    if (got != size) return Refuse(reason, what + ": the bundle ends inside it");
    return true;
}

CStringA OtherSize(const CStringA& what, const char* gives, uint64_t size) {
    return what + " decodes to another size: " + gives + ", not the " + DecimalText(size) + " bytes recorded";
}

bool CopyPlain(ByteSource& stored, uint64_t storedSize, uint64_t size, ByteSink& out, const CStringA& what,
               CStringA& reason) {
    if (storedSize != size)
        return Refuse(reason, what + " is stored plain in " + DecimalText(storedSize) + " bytes, and records " +
                              DecimalText(size));
    std::vector<unsigned char> buffer(kChunk);
    for (uint64_t left = size; left > 0;) {
        size_t piece = size_t(std::min<uint64_t>(left, buffer.size())), got = 0;
        if (!ReadFull(stored, buffer.data(), piece, got, reason)) return false;
        if (got != piece) return Refuse(reason, what + ": the bundle ends inside it");
        if (!out.Write(buffer.data(), piece, reason)) return false;
        left -= piece;
    }
    return true;
}

bool DecodeLz4(ByteSource& stored, uint64_t storedSize, uint64_t size, ByteSink& out, const CStringA& what,
               CStringA& reason) {
    if (size > kMaxMemoryBlock || storedSize > kMaxMemoryBlock)
        return Refuse(reason, what + ": an LZ4 block of " + DecimalText(size) + " bytes, more than the " +
                              DecimalText(kMaxMemoryBlock) + " this reader takes");
    std::vector<unsigned char> in;
    std::vector<unsigned char> decoded(static_cast<size_t>(size));
    if (!ReadStored(stored, storedSize, in, what, reason)) return false;
    int n = LZ4_decompress_safe(reinterpret_cast<const char*>(in.data()), reinterpret_cast<char*>(decoded.data()),
                                int(in.size()), int(decoded.size()));
    if (n < 0) {
        // Damage, or more output than recorded: ask again with room to tell which.
        std::vector<unsigned char> larger(decoded.size() + 1);
        int m = LZ4_decompress_safe_partial(reinterpret_cast<const char*>(in.data()),
                                            reinterpret_cast<char*>(larger.data()), int(in.size()), int(larger.size()),
                                            int(larger.size()));
        if (m > int(size)) return Refuse(reason, OtherSize(what, "more", size));
        return Refuse(reason, what + ": the LZ4 data is damaged");
    }
    if (uint64_t(n) != size) return Refuse(reason, OtherSize(what, DecimalText(uint64_t(n)) + " bytes", size));
    return out.Write(decoded.data(), decoded.size(), reason);
}

// The properties, then the stream; the engine records the size in the block
// info only, so the decoder is told it, and an end marker right there is
// accepted as liblzma's own readers accept it.
struct LzmaDecoder {
    lzma_stream stream = LZMA_STREAM_INIT;
    lzma_options_lzma* options = nullptr;
    ~LzmaDecoder() {
        lzma_end(&stream);
        free(options);
    }
};

bool StartLzmaDecoder(const unsigned char properties[5], uint64_t size, LzmaDecoder& decoder, const CStringA& what,
                      CStringA& reason) {
    lzma_filter filters[] = {{LZMA_FILTER_LZMA1EXT, nullptr}, {LZMA_VLI_UNKNOWN, nullptr}};
    if (lzma_properties_decode(&filters[0], nullptr, properties, 5) != LZMA_OK)
        return Refuse(reason, what + ": bad LZMA header: its properties are not ones the decoder takes");
    decoder.options = static_cast<lzma_options_lzma*>(filters[0].options);
    if (decoder.options->dict_size > kMaxDictionary)
        return Refuse(reason, what + ": bad LZMA header: a dictionary of " + DecimalText(decoder.options->dict_size) +
                              " bytes, more than " + DecimalText(kMaxDictionary));
    decoder.options->ext_flags = LZMA_LZMA1EXT_ALLOW_EOPM;
    lzma_set_ext_size(*decoder.options, size);
    lzma_ret ret = lzma_raw_decoder(&decoder.stream, filters);
    if (ret == LZMA_MEM_ERROR) return Refuse(reason, "out of memory for the LZMA decoder");
    if (ret != LZMA_OK) return Refuse(reason, what + ": bad LZMA header: the decoder refuses its options");
    return true;
}

bool DecodeLzma(ByteSource& stored, uint64_t storedSize, uint64_t size, ByteSink& out, const CStringA& what,
                CStringA& reason) {
    unsigned char properties[5];
    size_t got = 0;
    if (storedSize < 5) return Refuse(reason, what + ": an LZMA block of " + DecimalText(storedSize) + " bytes");
    if (!ReadFull(stored, properties, 5, got, reason)) return false;
    if (got != 5) return Refuse(reason, what + ": the bundle ends inside it");
    LzmaDecoder decoder;
    if (!StartLzmaDecoder(properties, size, decoder, what, reason)) return false;
    std::vector<unsigned char> in(kChunk), decoded(kChunk);
    uint64_t inLeft = storedSize - 5;
    for (;;) {
        if (decoder.stream.avail_in == 0 && inLeft > 0) {
            size_t piece = size_t(std::min<uint64_t>(inLeft, in.size()));
            if (!ReadFull(stored, in.data(), piece, got, reason)) return false;
            if (got != piece) return Refuse(reason, what + ": the bundle ends inside it");
            inLeft -= piece;
            decoder.stream.next_in = in.data();
            decoder.stream.avail_in = piece;
        }
        decoder.stream.next_out = decoded.data();
        decoder.stream.avail_out = decoded.size();
        lzma_ret ret = lzma_code(&decoder.stream, inLeft == 0 ? LZMA_FINISH : LZMA_RUN);
        size_t produced = decoded.size() - decoder.stream.avail_out;
        if (produced != 0 && !out.Write(decoded.data(), produced, reason)) return false;
        if (ret == LZMA_STREAM_END) break;
        if (ret == LZMA_BUF_ERROR)
            return Refuse(reason, OtherSize(what, DecimalText(uint64_t(decoder.stream.total_out)) + " bytes", size));
        if (ret == LZMA_MEM_ERROR) return Refuse(reason, "out of memory for the LZMA decoder");
        if (ret != LZMA_OK) return Refuse(reason, what + ": the LZMA stream is damaged");
    }
    if (decoder.stream.avail_in != 0 || inLeft != 0)
        return Refuse(reason, what + ": the LZMA stream ends " + DecimalText(decoder.stream.avail_in + inLeft) +
                              " bytes before the block does");
    return true;
}
}  // namespace

CStringA BlockCompressionName(uint32_t kind) {
    static const char* const names[] = {"none", "LZMA", "LZ4", "LZ4HC", "LZHAM"};
    if (kind < sizeof names / sizeof names[0]) return names[kind];
    return "compression " + DecimalText(kind);
}

bool IsSupportedCompression(uint32_t kind) { return kind <= uint32_t(BlockCompression::Lz4Hc); }

bool DecodeBlock(BlockCompression kind, ByteSource& stored, uint64_t storedSize, uint64_t size, ByteSink& out,
                 const CStringA& what, CStringA& reason) {
    switch (kind) {
    case BlockCompression::None: return CopyPlain(stored, storedSize, size, out, what, reason);
    case BlockCompression::Lz4:
    case BlockCompression::Lz4Hc: return DecodeLz4(stored, storedSize, size, out, what, reason);
    case BlockCompression::Lzma: return DecodeLzma(stored, storedSize, size, out, what, reason);
    default: return Refuse(reason, what + ": compressed by " + BlockCompressionName(uint32_t(kind)) +
                                   ", which this reader does not decode");
    }
}

bool EncodeMemoryBlock(BlockCompression kind, const unsigned char* data, size_t size,
                       std::vector<unsigned char>& stored, CStringA& reason) {
    if (kind == BlockCompression::None) {
        stored.assign(data, data + size);
        return true;
    }
    if (kind != BlockCompression::Lz4 && kind != BlockCompression::Lz4Hc)
        return Refuse(reason, "a block of " + BlockCompressionName(uint32_t(kind)) + " is not encoded in memory");
    if (size > kMaxMemoryBlock) return Refuse(reason, "an LZ4 block of " + DecimalText(uint64_t(size)) + " bytes");
    stored.resize(size_t(LZ4_compressBound(int(size))));
    const char* from = reinterpret_cast<const char*>(data);
    char* to = reinterpret_cast<char*>(stored.data());
    int n = kind == BlockCompression::Lz4 ? LZ4_compress_default(from, to, int(size), int(stored.size()))
                                          : LZ4_compress_HC(from, to, int(size), int(stored.size()), kLz4HcLevel);
    if (n <= 0 && size != 0) return Refuse(reason, "the LZ4 encoder failed");
    stored.resize(size_t(n));
    return true;
}

struct LzmaBlockEncoder::Stream {
    lzma_stream stream = LZMA_STREAM_INIT;
    lzma_options_lzma options;
    std::vector<unsigned char> out = std::vector<unsigned char>(kChunk);
    ~Stream() { lzma_end(&stream); }
};

LzmaBlockEncoder::LzmaBlockEncoder() {}
LzmaBlockEncoder::~LzmaBlockEncoder() { delete m_stream; }

bool LzmaBlockEncoder::Start(const unsigned char properties[5], uint64_t size, ByteSink& stored, CStringA& reason) {
    m_stored = &stored;
    m_size = size;
    m_stream = new Stream;
    lzma_options_lzma& options = m_stream->options;
    if (lzma_lzma_preset(&options, 6)) return Refuse(reason, "the LZMA preset is not supported");
    unsigned props = properties[0];
    if (props >= 9 * 5 * 5) return Refuse(reason, "bad LZMA header: its properties are not ones the decoder takes");
    options.lc = props % 9;
    options.lp = (props / 9) % 5;
    options.pb = props / 45;
    uint32_t dict = uint32_t(properties[1]) | uint32_t(properties[2]) << 8 | uint32_t(properties[3]) << 16 |
                    uint32_t(properties[4]) << 24;
    if (dict > kMaxDictionary) return Refuse(reason, "bad LZMA header: its dictionary is too large");
    options.dict_size = std::max<uint32_t>(dict, LZMA_DICT_SIZE_MIN);
    // The preset's binary trees take about 11.5 times the dictionary: for the
    // engine's 512 KiB ones, 6 MiB, and the blocks come out near their
    // original sizes. A large dictionary takes the hash chains instead, near
    // 7.5 times, to stay inside the rebuild's memory.
    options.mf = options.dict_size <= kLargestBinaryTreeDictionary ? LZMA_MF_BT4 : LZMA_MF_HC4;
    options.ext_flags = 0;
    lzma_set_ext_size(options, size);
    lzma_filter filters[] = {{LZMA_FILTER_LZMA1EXT, &options}, {LZMA_VLI_UNKNOWN, nullptr}};
    lzma_ret ret = lzma_raw_encoder(&m_stream->stream, filters);
    if (ret == LZMA_MEM_ERROR) return Refuse(reason, "out of memory for the LZMA encoder");
    if (ret != LZMA_OK) return Refuse(reason, "the LZMA encoder refuses the original block's properties");
    unsigned char header[5] = {properties[0], uint8_t(options.dict_size), uint8_t(options.dict_size >> 8),
                               uint8_t(options.dict_size >> 16), uint8_t(options.dict_size >> 24)};
    if (!stored.Write(header, sizeof header, reason)) return false;
    m_storedSize = sizeof header;
    return true;
}

bool LzmaBlockEncoder::Code(int action, CStringA& reason) {
    lzma_stream& s = m_stream->stream;
    for (;;) {
        s.next_out = m_stream->out.data();
        s.avail_out = m_stream->out.size();
        lzma_ret ret = lzma_code(&s, static_cast<lzma_action>(action));
        size_t produced = m_stream->out.size() - s.avail_out;
        if (produced != 0) {
            if (!m_stored->Write(m_stream->out.data(), produced, reason)) return false;
            m_storedSize += produced;
        }
        if (ret == LZMA_STREAM_END) return true;
        if (ret != LZMA_OK)
            return Refuse(reason, ret == LZMA_MEM_ERROR ? "out of memory for the LZMA encoder" : "the LZMA encoder failed");
        if (action == LZMA_RUN && s.avail_in == 0) return true;
    }
}

bool LzmaBlockEncoder::Write(const unsigned char* data, size_t size, CStringA& reason) {
    m_given += size;
    if (m_given > m_size) return Refuse(reason, "the rebuilt LZMA block outgrew its size");
    m_stream->stream.next_in = data;
    m_stream->stream.avail_in = size;
    return Code(LZMA_RUN, reason);
}

bool LzmaBlockEncoder::Finish(CStringA& reason) {
    if (m_given != m_size) return Refuse(reason, "the rebuilt LZMA block came short of its size");
    m_stream->stream.next_in = nullptr;
    m_stream->stream.avail_in = 0;
    return Code(LZMA_FINISH, reason);
}

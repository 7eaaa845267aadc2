/*
 * Prepares liblzma's raw LZMA1 decoder from 5 property bytes, and encodes a new stream under an
 * original's properties. StartLzmaDecoder leaves the decoding calls to its caller. The encoder
 * takes one Start, then Write for each piece, then Finish, and the pieces must add up to the size
 * given to Start. It keeps a pointer to the sink, which must outlive it.
 */
#include "LzmaCodec.h"

#include "DecimalText.h"
#include "Refusal.h"

#include <algorithm>
#include <cstdlib>

namespace {
const size_t kChunk = 64 * 1024;
const uint32_t kEncoderPreset = 6;
}  // namespace

LzmaDecoder::~LzmaDecoder() {
    lzma_end(&stream);
    // lzma_properties_decode allocated the options with malloc, as it was given no allocator, and
    // lzma_end does not release them.
    free(options);
}

bool StartLzmaDecoder(const unsigned char properties[5], uint64_t size, LzmaDecoder& decoder, const CStringA& prefix,
                      CStringA& reason) {
    lzma_filter filters[] = {{LZMA_FILTER_LZMA1EXT, nullptr}, {LZMA_VLI_UNKNOWN, nullptr}};
    if (lzma_properties_decode(&filters[0], nullptr, properties, 5) != LZMA_OK)
        return Refuse(reason, prefix + "bad LZMA header: its properties are not ones the decoder takes");
    // Handed to the decoder before the checks that can refuse, so that its destructor frees them
    // on those paths too.
    decoder.options = static_cast<lzma_options_lzma*>(filters[0].options);
    // Checked before lzma_raw_decoder, which allocates the dictionary at the size that the header
    // asks for.
    if (decoder.options->dict_size > kMaxLzmaDictionary)
        return Refuse(reason, prefix + "bad LZMA header: a dictionary of " + DecimalText(decoder.options->dict_size) +
                              " bytes, more than " + DecimalText(kMaxLzmaDictionary));
    // A raw stream does not carry its size, so it is given here; an end marker is accepted too but
    // not required.
    decoder.options->ext_flags = LZMA_LZMA1EXT_ALLOW_EOPM;
    lzma_set_ext_size(*decoder.options, size);
    lzma_ret ret = lzma_raw_decoder(&decoder.stream, filters);
    if (ret == LZMA_MEM_ERROR) return Refuse(reason, "out of memory for the LZMA decoder");
    if (ret != LZMA_OK) return Refuse(reason, prefix + "bad LZMA header: the decoder refuses its options");
    return true;
}

struct LzmaEncoder::Stream {
    lzma_stream stream = LZMA_STREAM_INIT;
    lzma_options_lzma options;
    std::vector<unsigned char> out = std::vector<unsigned char>(kChunk);
    ~Stream() { lzma_end(&stream); }
};

LzmaEncoder::LzmaEncoder() {}
LzmaEncoder::~LzmaEncoder() { delete m_stream; }

bool LzmaEncoder::Start(const LzmaEncoding& encoding, const unsigned char properties[5], uint64_t size,
                        ByteSink& stored, CStringA& reason) {
    m_what = encoding.what;
    m_stored = &stored;
    m_size = size;
    m_stream = new Stream;
    lzma_options_lzma& options = m_stream->options;
    // Returns true when the preset is not supported.
    if (lzma_lzma_preset(&options, kEncoderPreset)) return Refuse(reason, "the LZMA preset is not supported");
    // The original's literal and position bits and its dictionary, which the engine sized its reader for.
    unsigned props = properties[0];
    // The byte packs (pb * 5 + lp) * 9 + lc. 93, for example, gives lc 3, lp 0 and pb 2; 225 is
    // the first value out of range.
    if (props >= 9 * 5 * 5) return Refuse(reason, "bad LZMA header: its properties are not ones the decoder takes");
    options.lc = props % 9;
    options.lp = (props / 9) % 5;
    options.pb = props / 45;
    uint32_t dict = uint32_t(properties[1]) | uint32_t(properties[2]) << 8 | uint32_t(properties[3]) << 16 |
                    uint32_t(properties[4]) << 24;
    if (dict > kMaxLzmaDictionary) return Refuse(reason, "bad LZMA header: its dictionary is too large");
    // The encoder takes no dictionary below 4096 bytes, so a smaller one is raised, and the header
    // below records the raised size.
    options.dict_size = std::max<uint32_t>(dict, LZMA_DICT_SIZE_MIN);
    // With a limit of 4 MiB, a dictionary of 512 KiB takes the binary trees and one of 8 MiB the
    // hash chains.
    options.mf = options.dict_size <= encoding.largestBinaryTreeDictionary ? LZMA_MF_BT4 : LZMA_MF_HC4;
    // No flag for an end marker: the stream stops at the size set next.
    options.ext_flags = 0;
    lzma_set_ext_size(options, size);
    lzma_filter filters[] = {{LZMA_FILTER_LZMA1EXT, &options}, {LZMA_VLI_UNKNOWN, nullptr}};
    lzma_ret ret = lzma_raw_encoder(&m_stream->stream, filters);
    if (ret == LZMA_MEM_ERROR) return Refuse(reason, "out of memory for the LZMA encoder");
    if (ret != LZMA_OK) return Refuse(reason, CStringA("the LZMA encoder refuses the original ") + m_what + "'s properties");
    unsigned char header[13] = {properties[0], uint8_t(options.dict_size), uint8_t(options.dict_size >> 8),
                                uint8_t(options.dict_size >> 16), uint8_t(options.dict_size >> 24)};
    size_t headerSize = 5;
    // The size goes in little-endian, low byte first, which makes the header 13 bytes instead of
    // 5.
    if (encoding.recordsSize)
        for (int i = 0; i < 8; ++i) header[headerSize++] = uint8_t(size >> (8 * i));
    if (!stored.Write(header, headerSize, reason)) return false;
    m_storedSize = headerSize;
    return true;
}

// Runs the encoder until it has taken the input or, with LZMA_FINISH, until the stream ends,
// passing on each buffer of output. A Write may give the sink nothing, as the encoder holds bytes
// back until later calls.
bool LzmaEncoder::Code(int action, CStringA& reason) {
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

bool LzmaEncoder::Write(const unsigned char* data, size_t size, CStringA& reason) {
    m_given += size;
    // Refused before encoding, since Start has already told the encoder the size and may have
    // written it in the header.
    if (m_given > m_size) return Refuse(reason, CStringA("the rebuilt ") + m_what + " outgrew its size");
    m_stream->stream.next_in = data;
    m_stream->stream.avail_in = size;
    return Code(LZMA_RUN, reason);
}

bool LzmaEncoder::Finish(CStringA& reason) {
    // A short body is refused for the same reason, before the stream is closed.
    if (m_given != m_size) return Refuse(reason, CStringA("the rebuilt ") + m_what + " came short of its size");
    m_stream->stream.next_in = nullptr;
    m_stream->stream.avail_in = 0;
    return Code(LZMA_FINISH, reason);
}

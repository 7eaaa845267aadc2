/*
 * Turns a bundle's body from its stored form into plain bytes and back, a piece at a time. A Raw
 * body is copied and counted; a Web body goes through the LZMA decoder, whose header is first
 * checked against the size from the level table. DecodeBundleBody decodes the whole body and
 * insists that nothing follows it, while DecodeBundleBodyStart stops once the requested prefix is
 * full; both share StartLzmaBody and DecodeStep. BundleBodyWriter goes the other way and needs
 * Start, then Write until exactly the promised size is given, then Finish.
 */
#include "BundleBody.h"

#include "DecimalText.h"
#include "Refusal.h"

#include <vector>

namespace {
const size_t kChunk = 64 * 1024;
const size_t kLzmaHeaderSize = 13;  // 5 property bytes, then the uncompressed size as a little-endian uint64

bool CopyBody(ByteSource& stored, ByteSink& body, uint64_t size, CStringA& reason) {
    std::vector<unsigned char> buffer(kChunk);
    uint64_t copied = 0;
    for (;;) {
        size_t got = 0;
        if (!stored.Read(buffer.data(), buffer.size(), got, reason)) return false;
        // A read of zero bytes is the end of the source; a short one is not, so the loop goes on.
        if (got == 0) break;
        copied += got;
        if (!body.Write(buffer.data(), got, reason)) return false;
    }
    // The size is compared only once the source has ended, so body has already received the bytes
    // when this refuses.
    if (copied != size)
        return Refuse(reason, "size mismatch: the body holds " + DecimalText(copied) + " bytes, the header gives " +
                              DecimalText(size));
    return true;
}

uint64_t RecordedSize(const unsigned char* lzmaHeader) {
    uint64_t recorded = 0;
    // The size follows the five property bytes, lowest byte first: 00 01 and six zeros give 256.
    for (int i = 0; i < 8; ++i) recorded |= uint64_t(lzmaHeader[5 + i]) << (8 * i);
    return recorded;
}

bool CheckRecordedSize(const unsigned char* lzmaHeader, uint64_t bodySize, CStringA& reason) {
    uint64_t recorded = RecordedSize(lzmaHeader);
    // All bits set is how the LZMA alone format says the size is unknown and an end marker closes
    // the stream. Such a stream gives nothing to check against the level table.
    if (recorded == UINT64_MAX) return Refuse(reason, "bad LZMA header: the uncompressed size is not recorded");
    if (recorded != bodySize)
        return Refuse(reason, "size mismatch: the LZMA stream records " + DecimalText(recorded) +
                              " bytes, the level table gives " + DecimalText(bodySize));
    return true;
}

const char* DecodeFailure(lzma_ret ret) {
    switch (ret) {
    case LZMA_MEM_ERROR: return "out of memory for the LZMA decoder";
    // liblzma returns this when it can make no progress, which happens here once the input has
    // ended and the stream still wants more.
    case LZMA_BUF_ERROR: return "the LZMA stream ends early, before its recorded size";
    default: return "the LZMA stream is damaged";
    }
}

// Passes on what the decoder has put in out and gives it the whole buffer again. With 65536 bytes
// and 1536 still free, 64000 are written. It relies on the output having started at out's first
// byte.
bool Drain(LzmaDecoder& decoder, std::vector<unsigned char>& out, ByteSink& body, CStringA& reason) {
    size_t produced = out.size() - decoder.stream.avail_out;
    if (produced != 0 && !body.Write(out.data(), produced, reason)) return false;
    decoder.stream.next_out = out.data();
    decoder.stream.avail_out = out.size();
    return true;
}

// Anything after the stream's end is the stream running long.
bool CheckNothingAfter(LzmaDecoder& decoder, ByteSource& stored, CStringA& reason) {
    // The decoder may stop in the middle of its input buffer, so bytes already read but not
    // consumed count as well as those still in the source.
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

// The stream's header read and checked against the body's size, the decoder started by it.
bool StartLzmaBody(ByteSource& stored, uint64_t bodySize, LzmaDecoder& decoder, CStringA& reason) {
    unsigned char lzmaHeader[kLzmaHeaderSize];
    size_t got = 0;
    if (!ReadFull(stored, lzmaHeader, sizeof lzmaHeader, got, reason)) return false;
    if (got < sizeof lzmaHeader) return Refuse(reason, "the LZMA stream ends early, inside its header");
    // The order matters: the decoder starts only after the recorded size is known to equal
    // bodySize.
    return CheckRecordedSize(lzmaHeader, bodySize, reason) &&
           StartLzmaDecoder(lzmaHeader, RecordedSize(lzmaHeader), decoder, "", reason);
}

// The stored stream's input, a piece at a time, as the decoder takes it.
struct LzmaInput {
    ByteSource& stored;
    // The decoder's next_in points into this buffer between steps, so the input must live as long
    // as decoding goes on.
    std::vector<unsigned char> buffer = std::vector<unsigned char>(kChunk);
    bool ended = false;
    explicit LzmaInput(ByteSource& source) : stored(source) {}
};

// One step of the decoder, its input refilled where it ran dry; streamEnd
// says whether the stream ended in it.
bool DecodeStep(LzmaDecoder& decoder, LzmaInput& input, bool& streamEnd, CStringA& reason) {
    // Refilled only when empty, since a read would overwrite bytes the decoder has not taken yet.
    if (decoder.stream.avail_in == 0 && !input.ended) {
        size_t got = 0;
        if (!input.stored.Read(input.buffer.data(), input.buffer.size(), got, reason)) return false;
        input.ended = got == 0;
        decoder.stream.next_in = input.buffer.data();
        decoder.stream.avail_in = got;
    }
    // With LZMA_FINISH the decoder knows that no input will follow, and a cut stream becomes an
    // error instead of an endless wait. ended is never reset, so the action does not go back to
    // LZMA_RUN, which liblzma would reject.
    lzma_ret ret = lzma_code(&decoder.stream, input.ended ? LZMA_FINISH : LZMA_RUN);
    streamEnd = ret == LZMA_STREAM_END;
    return streamEnd || ret == LZMA_OK || Refuse(reason, DecodeFailure(ret));
}

bool DecodeLzmaBody(ByteSource& stored, ByteSink& body, uint64_t bodySize, CStringA& reason) {
    LzmaDecoder decoder;
    if (!StartLzmaBody(stored, bodySize, decoder, reason)) return false;
    LzmaInput input(stored);
    std::vector<unsigned char> out(kChunk);
    decoder.stream.next_out = out.data();
    decoder.stream.avail_out = out.size();
    for (bool streamEnd = false; !streamEnd;) {
        if (!DecodeStep(decoder, input, streamEnd, reason)) return false;
        // Drained only when full. At the stream's end it is left to the call after the loop, which
        // also takes a partly filled buffer.
        if (!streamEnd && decoder.stream.avail_out == 0 && !Drain(decoder, out, body, reason)) return false;
    }
    if (!Drain(decoder, out, body, reason)) return false;
    if (decoder.stream.total_out != bodySize)
        return Refuse(reason, "size mismatch: the LZMA stream gives " + DecimalText(decoder.stream.total_out) +
                              " bytes, the level table " + DecimalText(bodySize));
    // Comes last, because it reads the source to its end to count what is left.
    return CheckNothingAfter(decoder, stored, reason);
}

// The stream decoded only until the output holds what was asked for.
bool DecodeLzmaStart(ByteSource& stored, uint64_t bodySize, std::vector<unsigned char>& start, CStringA& reason) {
    LzmaDecoder decoder;
    if (!StartLzmaBody(stored, bodySize, decoder, reason)) return false;
    LzmaInput input(stored);
    decoder.stream.next_out = start.data();
    // The output is exactly the requested length, so the decoder itself stops there. A length of 0
    // skips the loop and succeeds.
    decoder.stream.avail_out = start.size();
    for (bool streamEnd = false; !streamEnd && decoder.stream.avail_out != 0;)
        if (!DecodeStep(decoder, input, streamEnd, reason)) return false;
    // Space left over means the stream ended first; total_out tells how far it got.
    if (decoder.stream.avail_out != 0)
        return Refuse(reason, "the LZMA stream ends after " + DecimalText(decoder.stream.total_out) +
                              " bytes, before the directory's end");
    return true;
}
}  // namespace

bool DecodeBundleBodyStart(const BundleHeader& header, ByteSource& stored, uint64_t length,
                           std::vector<unsigned char>& start, CStringA& reason) {
    const uint64_t bodySize = BundleBodySize(header);
    // Tested before the buffer is allocated, so the length is bounded by the body's size.
    if (length > bodySize) return Refuse(reason, "the body's start asked for runs past its size");
    start.assign(static_cast<size_t>(length), 0);
    if (header.kind == BundleKind::Web) return DecodeLzmaStart(stored, bodySize, start, reason);
    size_t got = 0;
    if (!ReadFull(stored, start.data(), start.size(), got, reason)) return false;
    if (got < start.size())
        return Refuse(reason, "size mismatch: the body holds " + DecimalText(got) + " bytes, fewer than its directory's");
    return true;
}

bool DecodeBundleBody(const BundleHeader& header, ByteSource& stored, ByteSink& body, CStringA& reason) {
    if (header.kind == BundleKind::Raw) return CopyBody(stored, body, BundleBodySize(header), reason);
    return DecodeLzmaBody(stored, body, BundleBodySize(header), reason);
}

// The hash-chain match finder at every dictionary: its tables take about
// 7.5 times the dictionary where the binary trees of the preset take 11.5
// (94 MiB for 8 MiB), which kept a 32-bit rebuild far from its memory goal;
// the stream decodes the same way, a little larger.
const LzmaEncoding kWebBodyEncoding = {0, true, "body"};

BundleBodyWriter::BundleBodyWriter() {}
// m_encoder stays null for a Raw body, and deleting null does nothing.
BundleBodyWriter::~BundleBodyWriter() { delete m_encoder; }

bool BundleBodyWriter::Start(BundleKind kind, const unsigned char* lzmaProperties, uint64_t bodySize,
                             ByteSink& stored, CStringA& reason) {
    m_kind = kind;
    // Only the address is kept, so the sink must outlive the writer's last call.
    m_stored = &stored;
    m_bodySize = bodySize;
    if (kind == BundleKind::Raw) return true;
    m_encoder = new LzmaEncoder;
    return m_encoder->Start(kWebBodyEncoding, lzmaProperties, bodySize, stored, reason);
}

bool BundleBodyWriter::Write(const unsigned char* data, size_t size, CStringA& reason) {
    // Counted before anything is written, so a piece that would pass bodySize is refused whole and
    // none of it reaches the sink.
    m_given += size;
    if (m_given > m_bodySize) return Refuse(reason, "the rebuilt body outgrew its size");
    if (m_kind == BundleKind::Raw) {
        if (!m_stored->Write(data, size, reason)) return false;
        // Only a Raw body is counted here; for a Web body StoredSize asks the encoder instead.
        m_storedSize += size;
        return true;
    }
    return m_encoder->Write(data, size, reason);
}

bool BundleBodyWriter::Finish(CStringA& reason) {
    // The size was promised in Start and an LZMA stream already records it, so a shorter body
    // cannot be finished.
    if (m_given != m_bodySize) return Refuse(reason, "the rebuilt body came short of its size");
    if (m_kind == BundleKind::Raw) return true;
    return m_encoder->Finish(reason);
}

// Takes the five bytes from the source. Decoding the same body afterwards needs a source at its
// beginning again, as StartLzmaBody reads these bytes itself.
bool ReadLzmaProperties(ByteSource& stored, unsigned char properties[5], CStringA& reason) {
    size_t got = 0;
    if (!ReadFull(stored, properties, 5, got, reason)) return false;
    if (got < 5) return Refuse(reason, "the LZMA stream ends early, inside its header");
    return true;
}

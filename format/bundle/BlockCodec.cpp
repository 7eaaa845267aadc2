/*
 * Decodes a container's block from its stored form into a sink, and encodes or checks LZ4 and
 * plain blocks held in memory. DecodeBlock picks one of three routes: a plain copy and an LZMA
 * stream go through in 64 KiB pieces, an LZ4 block is decoded whole before its first byte is
 * written. The routes read from wherever the source stands and consume the block's stored bytes,
 * so blocks must be decoded in stored order. A refusal of a plain or LZMA block may come after
 * part of it has reached the sink.
 */
#include "BlockCodec.h"

#include "DecimalText.h"
#include "Refusal.h"

#include <lz4.h>
#include <lz4hc.h>

#include <algorithm>

namespace {
const size_t kChunk = 64 * 1024;

// ReadFull succeeds even when the source ends early, so the count is compared here to tell a cut
// bundle from a failed read.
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
    // Plain bytes are their own decoding, so unequal sizes are refused before anything is read.
    if (storedSize != size)
        return Refuse(reason, what + " is stored plain in " + DecimalText(storedSize) + " bytes, and records " +
                              DecimalText(size));
    std::vector<unsigned char> buffer(kChunk);
    // A block of 150000 bytes goes through as 65536, 65536 and 18928.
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
    // Both sizes are bounded before the buffers are allocated from them; the bound of 64 MiB also
    // keeps the casts to int below exact, as LZ4 counts in int.
    if (size > kMaxMemoryBlock || storedSize > kMaxMemoryBlock)
        return Refuse(reason, what + ": an LZ4 block of " + DecimalText(size) + " bytes, more than the " +
                              DecimalText(kMaxMemoryBlock) + " this reader takes");
    std::vector<unsigned char> in;
    std::vector<unsigned char> decoded(static_cast<size_t>(size));
    if (!ReadStored(stored, storedSize, in, what, reason)) return false;
    // LZ4 gives the number of bytes decoded, or a negative number both for malformed data and for
    // output that does not fit, which is why a negative result needs the second try below.
    int n = LZ4_decompress_safe(reinterpret_cast<const char*>(in.data()), reinterpret_cast<char*>(decoded.data()),
                                int(in.size()), int(decoded.size()));
    if (n < 0) {
        // Damage, or more output than recorded: ask again with room to tell which.
        std::vector<unsigned char> larger(decoded.size() + 1);
        // The room is one byte more than recorded. A block recorded as 100 bytes that really holds
        // 120 fills all 101, and 101 > 100 says "more"; damaged data gives a negative number or
        // stops at 100 or below.
        int m = LZ4_decompress_safe_partial(reinterpret_cast<const char*>(in.data()),
                                            reinterpret_cast<char*>(larger.data()), int(in.size()), int(larger.size()),
                                            int(larger.size()));
        if (m > int(size)) return Refuse(reason, OtherSize(what, "more", size));
        return Refuse(reason, what + ": the LZ4 data is damaged");
    }
    // Sound data can still end early: 90 bytes where 100 are recorded is refused here, before the
    // sink gets any.
    if (uint64_t(n) != size) return Refuse(reason, OtherSize(what, DecimalText(uint64_t(n)) + " bytes", size));
    return out.Write(decoded.data(), decoded.size(), reason);
}

bool DecodeLzma(ByteSource& stored, uint64_t storedSize, uint64_t size, ByteSink& out, const CStringA& what,
                CStringA& reason) {
    unsigned char properties[5];
    size_t got = 0;
    // The 5 property bytes count towards the stored size, so a smaller block cannot hold even
    // them, and the subtraction below cannot wrap.
    if (storedSize < 5) return Refuse(reason, what + ": an LZMA block of " + DecimalText(storedSize) + " bytes");
    if (!ReadFull(stored, properties, 5, got, reason)) return false;
    if (got != 5) return Refuse(reason, what + ": the bundle ends inside it");
    LzmaDecoder decoder;
    if (!StartLzmaDecoder(properties, size, decoder, what + ": ", reason)) return false;
    std::vector<unsigned char> in(kChunk), decoded(kChunk);
    uint64_t inLeft = storedSize - 5;
    for (;;) {
        // The buffer is refilled once the decoder has used up the last piece; sooner, the new
        // bytes would overwrite input it has not read.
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
        // LZMA_FINISH tells the decoder that no input follows what it now holds. A stream cut
        // short then comes to LZMA_BUF_ERROR instead of asking for more forever.
        lzma_ret ret = lzma_code(&decoder.stream, inLeft == 0 ? LZMA_FINISH : LZMA_RUN);
        size_t produced = decoded.size() - decoder.stream.avail_out;
        // Written before the result is looked at, because the call that returns LZMA_STREAM_END
        // may also have produced the last bytes.
        if (produced != 0 && !out.Write(decoded.data(), produced, reason)) return false;
        if (ret == LZMA_STREAM_END) break;
        // The output buffer is emptied on each turn, so being stuck means that the input ran out
        // before the recorded size was reached; total_out says how far it came.
        if (ret == LZMA_BUF_ERROR)
            return Refuse(reason, OtherSize(what, DecimalText(uint64_t(decoder.stream.total_out)) + " bytes", size));
        if (ret == LZMA_MEM_ERROR) return Refuse(reason, "out of memory for the LZMA decoder");
        if (ret != LZMA_OK) return Refuse(reason, what + ": the LZMA stream is damaged");
    }
    // What is left over is the part of the buffer not decoded plus the part of the block not yet
    // read. Bytes after the stream's end mean that the recorded stored size does not match it.
    if (decoder.stream.avail_in != 0 || inLeft != 0)
        return Refuse(reason, what + ": the LZMA stream ends " + DecimalText(decoder.stream.avail_in + inLeft) +
                              " bytes before the block does");
    return true;
}
}  // namespace

CStringA BlockCompressionName(uint32_t kind) {
    static const char* const names[] = {"none", "LZMA", "LZ4", "LZ4HC", "LZHAM"};
    // The table is indexed by the values of BlockCompression and must keep their order: 3 gives
    // "LZ4HC", while 9 lies past its end and gives "compression 9".
    if (kind < sizeof names / sizeof names[0]) return names[kind];
    return "compression " + DecimalText(kind);
}

// Relies on the supported kinds being numbered without a gap from 0 to Lz4Hc; a kind numbered
// above it counts as unsupported.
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
    // Checked before the casts to int below.
    if (size > kMaxMemoryBlock) return Refuse(reason, "an LZ4 block of " + DecimalText(uint64_t(size)) + " bytes");
    // LZ4_compressBound is the largest size that the input can encode to, more than the input
    // itself when it does not compress, so the encoder does not run out of room. The vector is cut
    // to the real length afterwards.
    stored.resize(size_t(LZ4_compressBound(int(size))));
    const char* from = reinterpret_cast<const char*>(data);
    char* to = reinterpret_cast<char*>(stored.data());
    int n = kind == BlockCompression::Lz4 ? LZ4_compress_default(from, to, int(size), int(stored.size()))
                                          : LZ4_compress_HC(from, to, int(size), int(stored.size()), kLz4HcLevel);
    if (n <= 0 && size != 0) return Refuse(reason, "the LZ4 encoder failed");
    stored.resize(size_t(n));
    return true;
}

bool MemoryBlockHolds(BlockCompression kind, const unsigned char* stored, size_t storedSize, const unsigned char* data,
                      size_t size) {
    if (kind != BlockCompression::Lz4 && kind != BlockCompression::Lz4Hc) return false;
    if (size > kMaxMemoryBlock || storedSize > kMaxMemoryBlock) return false;
    std::vector<unsigned char> decoded(size);
    int n = LZ4_decompress_safe(reinterpret_cast<const char*>(stored), reinterpret_cast<char*>(decoded.data()),
                                int(storedSize), int(size));
    // The length is compared first: after a shorter result the rest of decoded is still zeros,
    // which could match zeros in data. A block that holds more than size bytes gives a negative n
    // and does not match either.
    return n == int(size) && std::equal(decoded.begin(), decoded.end(), data);
}

// The preset's binary trees for the engine's 512 KiB dictionaries, near
// 6 MiB of tables, and the blocks come out near their original sizes; a
// large dictionary takes the hash chains instead, to stay inside the
// rebuild's memory.
const LzmaEncoding kLzmaBlockEncoding = {4u << 20, false, "LZMA block"};

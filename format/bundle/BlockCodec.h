#pragma once
// The compressions of a container's blocks behind one small interface: a
// block decoded from its stored bytes to exactly its recorded size, and
// encoded again in the same kind. LZ4 and LZ4HC blocks are raw LZ4 blocks (no
// frame) and pass through memory whole, as they are small; an LZMA block is
// one LZMA1 stream after its 5 property bytes, with no size field, and
// streams through in pieces however large it is.
#include "ByteStreams.h"
#include "LzmaCodec.h"

#include <cstdint>
#include <vector>

enum class BlockCompression : uint32_t { None = 0, Lzma = 1, Lz4 = 2, Lz4Hc = 3, Lzham = 4 };

// "LZ4HC", say, or "compression 9" for one no engine writes.
CStringA BlockCompressionName(uint32_t kind);
// Whether this reader decodes and writes the kind: every one but LZHAM.
bool IsSupportedCompression(uint32_t kind);

// The largest block passed through memory whole: the engine's LZ4 blocks
// hold 128 KiB; a block info of many thousands of blocks stays far below.
enum : uint32_t { kMaxMemoryBlock = 64u << 20 };

// Reads exactly storedSize bytes from stored and writes exactly size
// decoded bytes to out; a stream that gives fewer or more, or leaves stored
// bytes over, is refused as a block that decodes to another size. what
// names the block in the reason ("block 3", "the block info").
bool DecodeBlock(BlockCompression kind, ByteSource& stored, uint64_t storedSize, uint64_t size, ByteSink& out,
                 const CStringA& what, CStringA& reason);

// liblz4's LZ4HC at its highest level: the engine's blocks come back at
// their original sizes there, where the default level makes some larger.
enum : int { kLz4HcLevel = 12 };

// A block in memory encoded as kind (None, Lz4 or Lz4Hc) into stored.
bool EncodeMemoryBlock(BlockCompression kind, const unsigned char* data, size_t size,
                       std::vector<unsigned char>& stored, CStringA& reason);

// Whether stored, an LZ4 or LZ4HC block, decodes to exactly the size bytes
// at data: a rebuilt block that holds what the original's held is written as
// the original's stored bytes, which no encoder promises to give again.
bool MemoryBlockHolds(BlockCompression kind, const unsigned char* stored, size_t storedSize, const unsigned char* data,
                      size_t size);

// An LZMA block: the 5 property bytes of the block it replaces, then the
// stream with no end marker, written by LzmaEncoder with these settings.
extern const LzmaEncoding kLzmaBlockEncoding;

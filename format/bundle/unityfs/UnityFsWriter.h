#pragma once
// Writes a UnityFS bundle again around new data: the same signature,
// versions, flags, alignment and node order as the bundle it replaces; the
// data cut into blocks of the original's uncompressed size, each compressed
// in the kind of the original block at its place (LZ4HC at liblz4's highest
// level, LZMA as one stream with the original block's properties, plain
// stays plain); the block info compressed as it was. An LZ4 or LZ4HC block
// that holds what the original's at its place held is written as the
// original's stored bytes: the blocks before a bundle's first change cost no
// encoding, and come back as they were whatever the encoder. The blocks go to a
// scratch file first, as the block info that precedes them is known only
// once they are; memory holds a few blocks at a time.
#include "UnityFsReader.h"

#include "CFile.h"

// The blocks of the rebuilt data: the original's sizes and kinds, in order.
std::vector<UnityFsBlock> PlanUnityFsBlocks(const std::vector<UnityFsBlock>& original, uint64_t dataSize);

// The nodes at their new sizes (sizes given, in directory order) placed as
// the original's were: in the order of their offsets, the same gaps between
// them. False when the original's nodes overlap, which no stream can write.
bool LayOutUnityFsNodes(const std::vector<UnityFsNode>& original, std::vector<UnityFsNode>& rebuilt,
                        uint64_t originalDataSize, uint64_t& dataSize, CStringA& reason);

// Writes the bundle to out: data gives dataSize bytes; the original is read
// for its blocks' LZMA properties; scratchPath names the blocks' scratch file.
bool WriteUnityFs(StoredBytes& original, const UnityFsBundle& like, const std::vector<UnityFsNode>& nodes,
                  uint64_t dataSize, ByteSource& data, CFile& out, const CStringA& scratchPath, CStringA& reason);

// A bundle to write from nothing, as the tools do: its version, flags (the
// block info's compression among them), engine and the kind and size of its
// blocks. Its block kind must not be LZMA, whose properties come from an original.
UnityFsBundle NewUnityFsBundle(const UnityFsVersion& version, uint32_t flags, const char* engine,
                               BlockCompression blocks, uint32_t blockSize);

// How many threads encode LZ4 blocks: the machine's cores, at most 8.
unsigned Lz4EncoderThreads();

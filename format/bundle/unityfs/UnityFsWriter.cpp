/*
 * Rebuilds a UnityFS bundle in two passes: the data is cut into blocks and encoded into a scratch
 * file, then header, block info and the scratch file's contents are joined in the output.
 * WriteUnityFs drives this: PlanUnityFsBlocks fixes sizes and kinds, WriteBlocks reads the data
 * once from front to back and fills in the stored sizes, and only then can the block info be
 * serialised and the header completed. LZ4 kinds wait in MemoryBlocks for a threaded batch, while
 * LZMA and plain blocks stream straight through, so a waiting batch must be flushed before them.
 * LayOutUnityFsNodes yields the node offsets and data size that WriteUnityFs takes.
 */
#include "UnityFsWriter.h"

#include "BundleFileStreams.h"
#include "DecimalText.h"
#include "FileApi.h"
#include "FileSpanCopier.h"
#include "Refusal.h"

#include <algorithm>
#include <numeric>
#include <thread>

namespace {
// The rebuilt data gives every block whole: a short read is its fault.
bool ReadGiven(ByteSource& source, unsigned char* to, size_t want, CStringA& reason) {
    size_t got = 0;
    // A failed read makes ReadFull return false; an early end shows only in got, so it needs the
    // test of its own below.
    if (!ReadFull(source, to, want, got, reason)) return false;
    if (got != want) return Refuse(reason, "the rebuilt data came short of its size");
    return true;
}

// Where each of the original's blocks is stored in it.
std::vector<uint64_t> StoredOffsets(const UnityFsBundle& like) {
    std::vector<uint64_t> at;
    // Blocks lie back to back from dataOffset: with dataOffset 100 and stored sizes 40 and 60, the
    // offsets are 100 and 140.
    uint64_t offset = like.placement.dataOffset;
    for (const UnityFsBlock& block : like.info.blocks) {
        at.push_back(offset);
        offset += block.storedSize;
    }
    return at;
}

// The original block whose kind and properties a rebuilt block takes.
size_t OriginalIndex(const UnityFsBundle& like, size_t i) {
    // Blocks past the original's count follow its last one: with three originals, i = 5 gives 2.
    // The list must not be empty, or size() - 1 would wrap; WriteUnityFs refuses that case before
    // any block is written. PlanUnityFsBlocks picks by the same rule, and the two must agree.
    return std::min(i, like.info.blocks.size() - 1);
}

// Up to kBatch blocks at once, compressed on the threads, written in order.
class MemoryBlocks {
public:
    MemoryBlocks() : m_threads(Lz4EncoderThreads()) {}
    // original: the stored bytes of the original's block at the same place,
    // of the same size and kind, or none.
    bool Add(BlockCompression kind, std::vector<unsigned char>&& data, std::vector<unsigned char>&& original,
             UnityFsBlock& block, ByteSink& out, CStringA& reason) {
        // The entry keeps a pointer to block, so the caller's vector must not grow or move until
        // the flush. ok starts true because a block that reuses the original's bytes never reaches
        // the encoder that would set it.
        m_pending.push_back(Pending{kind, std::move(data), std::move(original), {}, &block, true, CStringA()});
        // A batch is four blocks per thread: with 8 threads, the 32nd Add flushes.
        return m_pending.size() < m_threads * 4 || Flush(out, reason);
    }
    // Encodes the batch, then writes it in the order of the Adds, whichever thread finished first.
    // Each block's storedSize is set here and not before. An empty batch writes nothing and
    // succeeds.
    bool Flush(ByteSink& out, CStringA& reason) {
        Encode();
        for (Pending& p : m_pending) {
            if (!p.ok) return Refuse(reason, p.reason);
            p.block->storedSize = uint32_t(p.stored.size());
            if (!out.Write(p.stored.data(), p.stored.size(), reason)) return false;
        }
        m_pending.clear();
        return true;
    }

private:
    struct Pending {
        BlockCompression kind;
        // data is the uncompressed block, original the stored bytes that may be reused, and stored
        // what goes to the file.
        std::vector<unsigned char> data, original, stored;
        UnityFsBlock* block;
        bool ok;
        CStringA reason;
    };
    // Takes every m_threads-th block from first: with 3 threads and 8 blocks, first = 1 takes 1, 4
    // and 7. No two threads touch the same entry, so no lock is needed.
    void EncodeEvery(size_t first) {
        for (size_t i = first; i < m_pending.size(); i += m_threads) {
            Pending& p = m_pending[i];
            if (!p.original.empty() &&
                MemoryBlockHolds(p.kind, p.original.data(), p.original.size(), p.data.data(), p.data.size())) {
                p.stored = std::move(p.original);
                continue;
            }
            // A worker has no caller to return a failure to, so it stays in the entry until Flush
            // meets it.
            p.ok = EncodeMemoryBlock(p.kind, p.data.data(), p.data.size(), p.stored, p.reason);
        }
    }
    void Encode() {
        if (m_pending.size() <= 1 || m_threads == 1) return EncodeEvery(0);
        std::vector<std::thread> workers;
        // Workers take the starts from 1 up and the calling thread takes 0. With fewer blocks than
        // threads, a start past the end simply does nothing.
        for (unsigned t = 1; t < m_threads; ++t) workers.emplace_back(&MemoryBlocks::EncodeEvery, this, size_t(t));
        EncodeEvery(0);
        // Flush reads the entries as soon as this returns, so the workers must have finished by
        // then.
        for (std::thread& w : workers) w.join();
    }
    // With m_threads threads, each takes every m_threads-th block.
    unsigned m_threads;
    std::vector<Pending> m_pending;
};

// An LZMA block with the five property bytes that open the original's
// block whose kind it takes, stored at propertiesAt.
bool WriteLzmaBlock(StoredBytes& original, uint64_t propertiesAt, UnityFsBlock& block, ByteSource& data, ByteSink& out,
                    CStringA& reason) {
    unsigned char properties[5];
    if (!original.ReadAt(propertiesAt, 5, properties, reason)) return false;
    LzmaEncoder encoder;
    // The block's whole size is given to the encoder up front; the loop below then feeds it
    // exactly that many bytes.
    if (!encoder.Start(kLzmaBlockEncoding, properties, block.size, out, reason)) return false;
    std::vector<unsigned char> piece(64 * 1024);
    for (uint64_t left = block.size; left > 0;) {
        size_t n = size_t(std::min<uint64_t>(left, piece.size()));
        if (!ReadGiven(data, piece.data(), n, reason) || !encoder.Write(piece.data(), n, reason)) return false;
        left -= n;
    }
    if (!encoder.Finish(reason)) return false;
    // The input fits 32 bits but the output need not, as data that does not compress grows a
    // little. The size is taken after Finish, which may still write the stream's tail.
    if (encoder.StoredSize() > UINT32_MAX) return Refuse(reason, "a rebuilt LZMA block outgrew its 32-bit size");
    block.storedSize = uint32_t(encoder.StoredSize());
    return true;
}

// A plain block passes through in pieces: one may hold a whole bundle.
bool WritePlainBlock(UnityFsBlock& block, ByteSource& data, ByteSink& out, CStringA& reason) {
    std::vector<unsigned char> piece(64 * 1024);
    for (uint64_t left = block.size; left > 0;) {
        size_t n = size_t(std::min<uint64_t>(left, piece.size()));
        if (!ReadGiven(data, piece.data(), n, reason) || !out.Write(piece.data(), n, reason)) return false;
        left -= n;
    }
    block.storedSize = block.size;
    return true;
}

// The stored bytes of the original's block at index where the rebuilt block
// there has its size and kind, for the rebuilt one to be compared with; none
// where it has not, or where they cannot be read (the block is encoded then).
std::vector<unsigned char> OriginalAtSamePlace(StoredBytes& original, const UnityFsBundle& like,
                                               const std::vector<uint64_t>& storedAt, size_t index,
                                               const UnityFsBlock& block) {
    std::vector<unsigned char> stored;
    // A rebuilt bundle with more blocks than the original has nothing to compare the extra ones
    // with. OriginalIndex would give the last block here, which is right for kinds and properties
    // but not for contents.
    if (index >= like.info.blocks.size()) return stored;
    const UnityFsBlock& was = like.info.blocks[index];
    // A last block of 5 KiB where the original's held 7 KiB fails on size alone, without a read.
    // The limit on storedSize bounds what is loaded for the comparison.
    if (was.size != block.size || was.Compression() != block.Compression() || was.storedSize > kMaxMemoryBlock)
        return stored;
    stored.resize(was.storedSize);
    CStringA ignored;
    if (!original.ReadAt(storedAt[index], stored.size(), stored.data(), ignored)) stored.clear();
    return stored;
}

// Every block into out (the scratch file), its stored size set in blocks.
bool WriteBlocks(StoredBytes& original, const UnityFsBundle& like, std::vector<UnityFsBlock>& blocks,
                 ByteSource& data, ByteSink& out, CStringA& reason) {
    MemoryBlocks memory;
    const std::vector<uint64_t> storedAt = StoredOffsets(like);
    for (size_t i = 0; i < blocks.size(); ++i) {
        UnityFsBlock& block = blocks[i];
        if (block.Compression() == BlockCompression::Lzma) {
            // The sink is sequential: LZ4 blocks still waiting come earlier in the bundle and must
            // be written before this one streams out.
            if (!memory.Flush(out, reason) ||
                !WriteLzmaBlock(original, storedAt[OriginalIndex(like, i)], block, data, out, reason))
                return false;
            continue;
        }
        if (block.Compression() == BlockCompression::None) {
            if (!memory.Flush(out, reason) || !WritePlainBlock(block, data, out, reason)) return false;
            continue;
        }
        if (block.size > kMaxMemoryBlock)
            return Refuse(reason, "a block of " + DecimalText(block.size) + " bytes, more than this writer holds");
        std::vector<unsigned char> bytes(block.size);
        // The data is read here, in block order, though its encoding may wait for the batch; the
        // source is never touched by the workers.
        if (!ReadGiven(data, bytes.data(), bytes.size(), reason)) return false;
        if (!memory.Add(block.Compression(), std::move(bytes), OriginalAtSamePlace(original, like, storedAt, i, block),
                        block, out, reason))
            return false;
    }
    // Writes the last, partly filled batch. Without it those blocks would be missing and keep the
    // stored sizes copied from the original.
    return memory.Flush(out, reason);
}

// The block info compressed as the original's was.
bool StoreBlockInfo(const UnityFsBundle& like, const std::vector<unsigned char>& info,
                    std::vector<unsigned char>& stored, CStringA& reason) {
    BlockCompression kind = BlockCompression(like.header.flags & kUnityFsCompressionMask);
    if (kind != BlockCompression::Lzma) return EncodeMemoryBlock(kind, info.data(), info.size(), stored, reason);
    // An LZMA block info opens with its five property bytes, which the new stream takes over.
    if (like.infoStored.size() < 5) return Refuse(reason, "the original block info has no LZMA properties");
    stored.clear();
    VectorSink sink(stored);
    LzmaEncoder encoder;
    return encoder.Start(kLzmaBlockEncoding, like.infoStored.data(), info.size(), sink, reason) &&
           encoder.Write(info.data(), info.size(), reason) && encoder.Finish(reason);
}

void WriteZeros(CFile& out, uint64_t count) {
    static const unsigned char zeros[16] = {0};
    // Writes at most 16 bytes a turn: 20 zeros go out as 16 and 4, and a count of 0 writes
    // nothing.
    for (; count > 0; count -= std::min<uint64_t>(count, 16)) out.Write(zeros, UINT(std::min<uint64_t>(count, 16)));
}

bool Assemble(const UnityFsHeader& header, const std::vector<unsigned char>& info, CFile& blocks, uint64_t stored,
              CFile& out, CStringA& reason) {
    // The placement comes from the same finished header that is serialised next, so the offsets
    // match the sizes it records.
    UnityFsPlacement at = PlaceUnityFs(header, stored);
    const std::vector<unsigned char> fields = UnityFsHeaderBytes(header);
    try {
        out.Write(fields.data(), UINT(fields.size()));
        const bool infoAtEnd = (header.flags & kUnityFsInfoAtEnd) != 0;
        if (!infoAtEnd) {
            // Gaps are filled up to the placed offsets: with 60 bytes of fields, info of 50 bytes
            // at 64 and data at 128, this writes 4 zeros and the call after the info 14.
            WriteZeros(out, at.infoOffset - fields.size());
            out.Write(info.data(), UINT(info.size()));
            WriteZeros(out, at.dataOffset - at.infoOffset - info.size());
        } else {
            WriteZeros(out, at.dataOffset - fields.size());
        }
        FileSpanCopier copier;
        if (!copier.Copy(blocks, 0, stored, out, reason)) return false;
        // Block info at the end follows the last block with no gap, as the totalSize set in
        // WriteUnityFs counts it.
        if (infoAtEnd) out.Write(info.data(), UINT(info.size()));
    } catch (CFileException* e) {
        reason = CStringA("it could not be written: ") + FileErrorText(*e);
        e->Delete();
        return false;
    }
    return true;
}
}  // namespace

UnityFsBundle NewUnityFsBundle(const UnityFsVersion& version, uint32_t flags, const char* engine,
                               BlockCompression blocks, uint32_t blockSize) {
    UnityFsBundle bundle;
    // The header keeps a pointer, so version must outlive the bundle.
    bundle.header.version = &version;
    bundle.header.playerVersion = "5.x.x";
    bundle.header.engineVersion = engine;
    bundle.header.flags = flags;
    // Measured after the strings and flags are set, since the strings decide how long the fields
    // are.
    bundle.header.fieldsEnd = UnityFsHeaderBytes(bundle.header).size();
    UnityFsBlock block;
    block.size = blockSize;
    block.flags = uint16_t(blocks);
    // Two alike, so that the data is cut at blockSize rather than kept in one.
    bundle.info.blocks = {block, block};
    return bundle;
}

unsigned Lz4EncoderThreads() {
    unsigned cores = std::thread::hardware_concurrency();
    // hardware_concurrency may return 0 when the count is unknown; the lower bound makes that 1,
    // which MemoryBlocks needs as its stride. 4 cores give 4 threads, 32 give 8.
    return std::max(1u, std::min(cores, 8u));
}

std::vector<UnityFsBlock> PlanUnityFsBlocks(const std::vector<UnityFsBlock>& original, uint64_t dataSize) {
    std::vector<UnityFsBlock> blocks;
    // An empty plan is right for no data; with data, WriteUnityFs refuses it.
    if (original.empty() || dataSize == 0) return blocks;
    // A lone block held the whole data, so the rebuilt one does too instead of being cut at the
    // old size.
    if (original.size() == 1) {
        UnityFsBlock one = original[0];
        one.size = uint32_t(dataSize);
        return {one};
    }
    // The first block's size is the step for the whole data. At least 1, or a recorded size of 0
    // would never advance the loop.
    const uint64_t step = std::max<uint32_t>(original[0].size, 1);
    for (uint64_t at = 0; at < dataSize; at += step) {
        // With originals of 100, 100 and 30 bytes, 420 bytes of data become 100, 100, 100, 100 and
        // 20, the last three taking the third block's flags. The copied storedSize is stale until
        // WriteBlocks replaces it.
        UnityFsBlock block = original[std::min(blocks.size(), original.size() - 1)];
        block.size = uint32_t(std::min(step, dataSize - at));
        blocks.push_back(block);
    }
    return blocks;
}

bool LayOutUnityFsNodes(const std::vector<UnityFsNode>& original, std::vector<UnityFsNode>& rebuilt,
                        uint64_t originalDataSize, uint64_t& dataSize, CStringA& reason) {
    // Indices are sorted rather than nodes, so the directory keeps its order. rebuilt must match
    // original entry for entry, with its sizes filled in; only its offsets are written here.
    std::vector<size_t> order(original.size());
    std::iota(order.begin(), order.end(), size_t(0));
    std::stable_sort(order.begin(), order.end(),
                     [&](size_t a, size_t b) { return original[a].offset < original[b].offset; });
    uint64_t originalEnd = 0, end = 0;
    for (size_t i : order) {
        if (original[i].offset < originalEnd)
            return Refuse(reason, "node \"" + original[i].path + "\" overlaps the one before it; it cannot be rebuilt");
        // Keeps the gap before the node. With A at 0 of 100 bytes and B at 112 of 50, A grown to
        // 130 puts B at 130 + 12 = 142.
        rebuilt[i].offset = end + (original[i].offset - originalEnd);
        originalEnd = original[i].offset + original[i].size;
        end = rebuilt[i].offset + rebuilt[i].size;
    }
    // Bytes after the last node are kept as well: in that example, original data of 170 bytes
    // leaves a tail of 170 - 162 = 8, so the new size is 192 + 8 = 200.
    dataSize = end + (originalDataSize - originalEnd);
    return true;
}

bool WriteUnityFs(StoredBytes& original, const UnityFsBundle& like, const std::vector<UnityFsNode>& nodes,
                  uint64_t dataSize, ByteSource& data, CFile& out, const CStringA& scratchPath, CStringA& reason) {
    UnityFsBlockInfo info = like.info;
    info.nodes = nodes;
    info.blocks = PlanUnityFsBlocks(like.info.blocks, dataSize);
    if (dataSize > 0 && info.blocks.empty()) return Refuse(reason, "the bundle has no block to give its data a kind");
    CFile scratch;
    CFileException error;
    if (!scratch.Open(scratchPath, CFile::modeCreate | CFile::modeReadWrite, &error))
        return Refuse(reason, CStringA("the scratch file for the bundle's blocks could not be created: ") +
                              FileErrorText(error) + " (" + scratchPath + ")");
    SetFileAttributesA(scratchPath, FILE_ATTRIBUTE_HIDDEN);
    // Removes the scratch file on every way out of the function. It is declared after scratch and
    // so destroyed before it, and the file is closed before its name is deleted.
    struct Remove {
        CFile& file;
        const CStringA& path;
        ~Remove() {
            file.Abort();
            DeleteFileA(path);
        }
    } remove{scratch, scratchPath};
    FileByteSink blocksOut(scratch, "the bundle's blocks could not be written to their scratch file");
    if (!WriteBlocks(original, like, info.blocks, data, blocksOut, reason)) return false;
    uint64_t stored = 0;
    for (const UnityFsBlock& block : info.blocks) stored += block.storedSize;

    // Serialised only now, because the block info holds the stored sizes that WriteBlocks has just
    // set.
    std::vector<unsigned char> infoBytes = UnityFsBlockInfoBytes(info), infoStored;
    if (!StoreBlockInfo(like, infoBytes, infoStored, reason)) return false;
    UnityFsHeader header = like.header;
    header.infoSize = uint32_t(infoBytes.size());
    header.infoStoredSize = uint32_t(infoStored.size());
    // Both info sizes must be in the header before it is placed. With dataEnd at 5000 and 80 bytes
    // of stored info, the total is 5080 when the info comes last and 5000 when it comes first.
    header.totalSize = PlaceUnityFs(header, stored).dataEnd + ((header.flags & kUnityFsInfoAtEnd) ? infoStored.size() : 0);
    // The first use of out: a failure while encoding leaves it untouched.
    return Assemble(header, infoStored, scratch, stored, out, reason);
}

// The pack of a UnityFS bundle: a pack that replaces nothing gives every node
// back byte for byte in the same container layout; a replacement changes its
// serialized file alone, every other node copied, the blocks cut and
// compressed as the original's; a damaged bundle is refused and left as it
// was, nothing written beside it.
#include "PackerRun.h"
#include "TempFolder.h"
#include "UnityFsBuilder.h"
#include "UnityFsReader.h"
#include "WholeFile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>

namespace fs = std::filesystem;

namespace {
// Runs the packer on bundles written to a temporary folder and judges what it leaves there. SpecOf
// turns a row of kLayouts into a builder's description; the built bundle is written as
// data.unity3d with a folder of replacements, ending in _unpak, beside it, and RunPacker rebuilds
// it in place. Decode then reads the result back through the reader, and ExpectSameContainer
// compares what must survive whatever the nodes hold. Where exact bytes are expected they come
// from the builder, from FsCompress, or from Rebuild applied directly to the serialized file.
const std::string kBom = "\xEF\xBB\xBF";

struct Decoded {
    UnityFsBundle bundle;
    Bytes data;
    Bytes Node(size_t i) const {
        const UnityFsNode& n = bundle.info.nodes[i];
        return Bytes(data.begin() + n.offset, data.begin() + n.offset + n.size);
    }
};

// A failed read is reported by EXPECT, since a fatal check can't be used in a function that
// returns a value; the caller then goes on with whatever was filled in.
Decoded Decode(const Bytes& bytes) {
    Decoded d;
    CStringA reason;
    EXPECT_TRUE(ReadUnityFsImage(ImageView(const_cast<uint8_t*>(bytes.data()), bytes.size()), 1u << 30, d.bundle,
                                 d.data, reason))
        << reason.GetString();
    return d;
}

// What a rebuild keeps of the container, whatever its nodes now hold.
void ExpectSameContainer(const Decoded& rebuilt, const Decoded& original) {
    const UnityFsHeader &a = rebuilt.bundle.header, &b = original.bundle.header;
    EXPECT_EQ(a.version, b.version);
    EXPECT_EQ(a.flags, b.flags);
    EXPECT_EQ(a.playerVersion, b.playerVersion);
    EXPECT_EQ(a.engineVersion, b.engineVersion);
    // The loop below indexes both node lists by the same number. A fatal failure here ends this
    // helper, not the test that called it.
    ASSERT_EQ(rebuilt.bundle.info.nodes.size(), original.bundle.info.nodes.size());
    for (size_t i = 0; i < rebuilt.bundle.info.nodes.size(); ++i) {
        EXPECT_EQ(rebuilt.bundle.info.nodes[i].path, original.bundle.info.nodes[i].path);
        EXPECT_EQ(rebuilt.bundle.info.nodes[i].flags, original.bundle.info.nodes[i].flags);
    }
    const std::vector<UnityFsBlock>&x = rebuilt.bundle.info.blocks, &y = original.bundle.info.blocks;
    ASSERT_FALSE(x.empty());
    for (size_t i = 0; i < x.size(); ++i) {
        // A rebuild whose data grew may have more blocks than the original, and the extra ones are
        // held to the original's last block: with three original blocks, rebuilt block 4 is
        // compared with block 2.
        const UnityFsBlock& like = y[std::min(i, y.size() - 1)];
        EXPECT_EQ(x[i].flags, like.flags) << "block " << i;
        // The last block takes what is left, so its size is free. Those before it must have the
        // size of the original's first block, and a rebuild of one block has nothing to check
        // here.
        if (i + 1 < x.size()) {
            EXPECT_EQ(x[i].size, y[0].size) << "block " << i;
        }
    }
}

struct Layout {
    const char* what;
    uint32_t container, flags, blockKind, blockSize;
    bool sameBytes;  // the builder's compressor is the rebuild's: the whole bundle comes back
    const char* signature;
};

// Tests pick rows by position: kLayouts[4] is the aligned LZ4HC row and kLayouts[5] the plain one,
// so a new row belongs at the end. The two rows that use LZMA, for the blocks or for the block
// info, have sameBytes off and are compared after decoding only.
const Layout kLayouts[] = {
    {"6, one LZMA block", 6, 0x43, kFsLzma, 1u << 30, false, "UnityFS"},
    {"6, LZ4HC blocks", 6, 0x43, kFsLz4Hc, 131072, true, "UnityFS"},
    {"7, LZ4 blocks", 7, 0x43, kFsLz4, 65536, true, "UnityFS"},
    {"7, block info at the end", 7, 0xC3, kFsLz4Hc, 65536, true, "UnityFS"},
    {"8, aligned, LZ4HC blocks", 8, 0x243, kFsLz4Hc, 65536, true, "UnityFS"},
    {"8, plain", 8, 0x240, kFsNone, 65536, true, "UnityFS"},
    {"8, LZMA block info, LZ4 blocks", 8, 0x241, kFsLz4, 65536, false, "UnityFS"},
    {"UnityWeb 6 of engine 5.2, LZ4HC", 6, 0x43, kFsLz4Hc, 65536, true, "UnityWeb"},
};

UnityFsSpec SpecOf(const Layout& l) {
    UnityFsSpec spec;
    spec.container = l.container;
    spec.flags = l.flags;
    spec.blockKind = l.blockKind;
    spec.blockSize = l.blockSize;
    spec.engine = l.container == 6 ? "2017.4.1f1" : l.container == 7 ? "2020.3.22f1" : "2021.3.44f1";
    spec.signature = l.signature;
    // Has to follow the choice by container, which has already given this container 6 bundle the
    // engine 2017.4.1f1.
    if (spec.signature == "UnityWeb") spec.engine = "5.2.3f1";
    spec.nodes = SeveralFsNodes();
    // Gaps make the rebuild responsible for the bytes between nodes as well as for the nodes.
    spec.nodeGap = 16;
    return spec;
}

TEST(UnityFsRebuild, ReplacingNothingGivesEveryNodeBackInTheSameLayout) {
    for (const Layout& l : kLayouts) {
        SCOPED_TRACE(l.what);
        TempFolder temp("ostrak-unityfs-rebuild");
        const std::string bundle = temp.File("data.unity3d");
        const BuiltUnityFs built = BuildUnityFs(SpecOf(l));
        WriteFileInFolders(bundle, built.bytes);
        // An empty folder: the pack runs in full but finds no replacement.
        fs::create_directories(bundle + "_unpak");
        PackerRun run = RunPacker({"-in", bundle});
        ASSERT_EQ(run.exitCode, 0) << run.console;
        const Bytes rebuiltBytes = ReadFileBytes(bundle);
        Decoded rebuilt = Decode(rebuiltBytes), original = Decode(built.bytes);
        ExpectSameContainer(rebuilt, original);
        EXPECT_EQ(rebuilt.data, original.data) << "every node and the bytes between them";
        // ExpectSameContainer allows for a different number of blocks; with unchanged data the
        // number must be the same too.
        EXPECT_EQ(rebuilt.bundle.info.blocks.size(), original.bundle.info.blocks.size());
        if (l.sameBytes) {
            EXPECT_EQ(rebuiltBytes, built.bytes);
        }
        EXPECT_EQ(ReadFileBytes(bundle + "_bak"), built.bytes);
    }
}

// An uncompressed bundle may be one block of all its data, larger than any
// block the writer holds in memory: it passes through in pieces.
TEST(UnityFsRebuild, APlainBlockLargerThanMemoryBlocksPassesThrough) {
    UnityFsSpec spec = SpecOf(kLayouts[5]);
    spec.blockSize = 1u << 30;
    // One byte over the limit in this node alone, so the single block that holds all nodes is over
    // it as well.
    spec.nodes.back().bytes.assign(kMaxMemoryBlock + 1, 0x3c);
    const BuiltUnityFs built = BuildUnityFs(spec);
    TempFolder temp("ostrak-unityfs-rebuild");
    const std::string bundle = temp.File("data.unity3d");
    WriteFileInFolders(bundle, built.bytes);
    fs::create_directories(bundle + "_unpak");
    PackerRun run = RunPacker({"-in", bundle});
    ASSERT_EQ(run.exitCode, 0) << run.console;
    EXPECT_EQ(ReadFileBytes(bundle), built.bytes);
}

TEST(UnityFsRebuild, AReplacementChangesItsSerializedFileAlone) {
    // With the three bytes of the mark the text has 70003 bytes, more than one block of 65536, so
    // blocks after it can't simply stay where they were. The number before the underscore is the
    // object's index in its own serialized file.
    const Replacements newText = {{"0_table.xml", ToBytes(kBom + std::string(70000, 'x'))}};
    const Replacements newFont = {{"1_Sans.font", Bytes(3000, 0x46)}};
    for (const Layout& l : kLayouts) {
        SCOPED_TRACE(l.what);
        TempFolder temp("ostrak-unityfs-rebuild");
        const std::string bundle = temp.File("data.unity3d");
        const UnityFsSpec spec = SpecOf(l);
        const BuiltUnityFs built = BuildUnityFs(spec);
        WriteFileInFolders(bundle, built.bytes);
        // Two serialized files inside: each has its folder named after it.
        for (const auto& file : newText) WriteFileInFolders(fs::path(bundle + "_unpak") / "CAB-4ad3e0" / file.first, file.second);
        for (const auto& file : newFont) WriteFileInFolders(fs::path(bundle + "_unpak") / "CAB-77f1aa" / file.first, file.second);
        PackerRun run = RunPacker({"-in", bundle});
        ASSERT_EQ(run.exitCode, 0) << run.console;
        Decoded rebuilt = Decode(ReadFileBytes(bundle)), original = Decode(built.bytes);
        ExpectSameContainer(rebuilt, original);
        // The expected nodes come from rebuilding each serialized file on its own with the same
        // replacements: being inside a bundle must make no difference to the result.
        RebuildResult first = Rebuild(spec.nodes[0].bytes, newText), second = Rebuild(spec.nodes[1].bytes, newFont);
        ASSERT_EQ(first.result, 0);
        ASSERT_EQ(second.result, 0);
        EXPECT_EQ(rebuilt.Node(0), first.output);
        EXPECT_EQ(rebuilt.Node(1), second.output);
        EXPECT_EQ(rebuilt.Node(2), spec.nodes[2].bytes) << "the .resS copied";
        // The same gaps between the nodes, as the original's.
        const std::vector<UnityFsNode>& nodes = rebuilt.bundle.info.nodes;
        EXPECT_EQ(nodes[0].offset, 0u);
        // Node 0 starts at 0, so its size is also its end. If it comes to 70100 bytes, node 1
        // starts at 70116 with the gap of 16; offsets kept from the original would be wrong.
        EXPECT_EQ(nodes[1].offset, nodes[0].size + spec.nodeGap);
        EXPECT_EQ(nodes[2].offset, nodes[1].offset + nodes[1].size + spec.nodeGap);
        // 0xEE is the builder's filler, so the gap has to be carried over and not written as
        // zeros.
        EXPECT_EQ(Bytes(rebuilt.data.begin() + nodes[0].size, rebuilt.data.begin() + nodes[1].offset),
                  Bytes(spec.nodeGap, 0xEE));
        // Only the bundle, its backup, the pack's record and the replacement folder may remain; a
        // working file left behind by the pack fails here.
        for (const auto& item : fs::directory_iterator(temp.Path())) {
            const std::string name = item.path().filename().string();
            EXPECT_TRUE(name == "data.unity3d" || name == "data.unity3d_bak" || name == "data.unity3d_packed" ||
                        name == "data.unity3d_unpak")
                << name << " left beside the bundle";
        }
    }
}

// The stored bytes of each block of a bundle, in order.
std::vector<Bytes> StoredBlocks(const Bytes& bytes, const UnityFsBundle& bundle) {
    std::vector<Bytes> blocks;
    // Blocks lie back to back without padding, so a block starts after the stored sizes before it:
    // after blocks of 300 and 200 bytes the third is at dataOffset + 500.
    uint64_t at = bundle.placement.dataOffset;
    for (const UnityFsBlock& block : bundle.info.blocks) {
        blocks.emplace_back(bytes.begin() + at, bytes.begin() + at + block.storedSize);
        at += block.storedSize;
    }
    return blocks;
}

// The engine's encoder is not ours: a block whose data the pack leaves as it
// was comes back as it was stored, and one whose data changed is encoded anew.
TEST(UnityFsRebuild, BlocksThatHoldWhatTheyHeldComeBackAsStored) {
    UnityFsSpec spec = SpecOf(kLayouts[4]);
    spec.blockSize = 16384;
    // The stream goes first, so that the text to be replaced lies behind many blocks the change
    // can't reach.
    spec.nodes = {{"CAB-4ad3e0.resS", Bytes(200000, 0x5a), 0}, SeveralFsNodes()[0], SeveralFsNodes()[1]};
    for (size_t i = 0; i < spec.nodes[0].bytes.size(); ++i) spec.nodes[0].bytes[i] = uint8_t(i * 7 / 3);
    const BuiltUnityFs built = BuildUnityFs(spec);
    // Stored as another encoder stores them: LZ4's fast mode, flagged LZ4HC still.
    std::vector<FsBlock> blocks = built.blocks;
    std::vector<Bytes> stored;
    size_t at = 0;
    for (FsBlock& block : blocks) {
        // The blocks are cut exactly as the builder cut them; only the stored bytes and their
        // lengths differ. LZ4 and LZ4HC share one format, so the LZ4HC flag still decodes them.
        stored.push_back(FsCompress(kFsLz4, Bytes(built.data.begin() + at, built.data.begin() + at + block.size)));
        block.storedSize = uint32_t(stored.back().size());
        at += block.size;
    }
    // If both encoders gave the same bytes, a block copied and a block encoded anew could not be
    // told apart and the test would prove nothing.
    ASSERT_NE(stored, built.storedBlocks) << "the fast mode stores other bytes than the highest level";
    const Bytes original = AssembleUnityFs(spec, FsBlockInfo(blocks, built.nodes), stored);

    struct Case {
        const char* what;
        Replacements text;
    } cases[] = {{"nothing replaced", {}}, {"the text after the stream replaced", {{"0_table.xml", ToBytes(kBom + "new")}}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder temp("ostrak-unityfs-rebuild");
        const std::string bundle = temp.File("data.unity3d");
        WriteFileInFolders(bundle, original);
        fs::create_directories(bundle + "_unpak");
        for (const auto& file : c.text) WriteFileInFolders(fs::path(bundle + "_unpak") / "CAB-4ad3e0" / file.first, file.second);
        PackerRun run = RunPacker({"-in", bundle});
        ASSERT_EQ(run.exitCode, 0) << run.console;
        const Bytes rebuiltBytes = ReadFileBytes(bundle);
        if (c.text.empty()) {
            EXPECT_EQ(rebuiltBytes, original);
            continue;
        }
        const Decoded rebuilt = Decode(rebuiltBytes);
        const std::vector<Bytes> now = StoredBlocks(rebuiltBytes, rebuilt.bundle);
        // Node 1 is the replaced file. The stream before it keeps its size, so this offset is the
        // same in the original, and decoded data below it is unchanged.
        const uint64_t changedFrom = rebuilt.bundle.info.nodes[1].offset;
        size_t kept = 0;
        uint64_t start = 0;
        for (size_t i = 0; i < now.size(); ++i) {
            const UnityFsBlock& block = rebuilt.bundle.info.blocks[i];
            const Bytes data(rebuilt.data.begin() + start, rebuilt.data.begin() + start + block.size);
            // Only a block that ends at or before the change must be kept. The stream's 200000
            // bytes and the gap of 16 put the change at 200016: blocks 0 to 11 end by 196608 and
            // are kept, while block 12 reaches across the change and is encoded anew.
            if (start + block.size <= changedFrom) {
                EXPECT_EQ(now[i], stored[i]) << "block " << i << " holds what it held";
                ++kept;
            } else {
                EXPECT_EQ(now[i], FsCompress(kFsLz4Hc, data)) << "block " << i << " encoded anew";
            }
            start += block.size;
        }
        // Guards against a loop that compared too few kept blocks; by the sizes above there are
        // twelve.
        EXPECT_GE(kept, 10u) << "the stream's blocks lie before the change";
    }
}

TEST(UnityFsRebuild, RefusesADamagedBundleAndLeavesItAsItWas) {
    // This layout has flags 0x243, so the bit set for the encrypted case makes 0x643.
    UnityFsSpec spec = SpecOf(kLayouts[4]);
    const BuiltUnityFs built = BuildUnityFs(spec);
    struct Damage {
        const char* what;
        Bytes bytes;
    } damages[] = {
        {"cut short", Bytes(built.bytes.begin(), built.bytes.end() - 10)},
        {"a damaged block", built.bytes},
        {"encrypted", built.bytes},
    };
    damages[1].bytes[built.dataAt + 5] ^= 0xFF;
    // The first byte of the first stored block, where LZ4 keeps its first token.
    damages[1].bytes[built.dataAt] = 0xFF;
    // The flags' third byte, after the signature, version, two strings and three sizes: flag 0x400.
    damages[2].bytes[sizeof "UnityFS" + 4 + sizeof "5.x.x" + spec.engine.size() + 1 + 16 + 2] |= 0x04;
    for (const Damage& d : damages) {
        SCOPED_TRACE(d.what);
        TempFolder temp("ostrak-unityfs-rebuild");
        const std::string bundle = temp.File("data.unity3d");
        WriteFileInFolders(bundle, d.bytes);
        // A real replacement is waiting, so a pack that overlooked the damage would have something
        // to write.
        WriteFileInFolders(fs::path(bundle + "_unpak") / "CAB-4ad3e0" / "0_table.xml", ToBytes(kBom + "x"));
        EXPECT_EQ(RunPacker({"-in", bundle}).exitCode, 1);
        EXPECT_EQ(ReadFileBytes(bundle), d.bytes);
        size_t files = 0;
        // The replacement folder is a directory and is not counted; the one file left is the
        // bundle itself.
        for (const auto& item : fs::directory_iterator(temp.Path())) files += item.is_regular_file();
        EXPECT_EQ(files, 1u) << "nothing written beside the bundle";
    }
}

// Without its record the pack still tells its own rebuild of a UnityFS
// bundle from a newer one by what a rebuild keeps.
TEST(UnityFsRebuild, TellsItsOwnRebuildFromANewerBundle) {
    for (bool update : {false, true}) {
        SCOPED_TRACE(update ? "an update" : "its own rebuild");
        TempFolder temp("ostrak-unityfs-rebuild");
        const std::string bundle = temp.File("data.unity3d");
        UnityFsSpec spec = SpecOf(kLayouts[4]);
        const Bytes first = BuildUnityFs(spec).bytes;
        // One bit changes and no size does, so the update can be recognised only by the content of
        // a node that a rebuild copies.
        spec.nodes[2].bytes[7] ^= 1;  // the update changes the .resS alone
        const Bytes newer = BuildUnityFs(spec).bytes;
        WriteFileInFolders(bundle, first);
        WriteFileInFolders(fs::path(bundle + "_unpak") / "CAB-4ad3e0" / "0_table.xml", ToBytes(kBom + "ID;EN\r\nx\r\n"));
        ASSERT_EQ(RunPacker({"-in", bundle}).exitCode, 0);
        // Without this record the second run has to judge by the bundle and its backup.
        fs::remove(bundle + "_packed");
        if (update) WriteFileInFolders(bundle, newer);
        ASSERT_EQ(RunPacker({"-in", bundle}).exitCode, 0);
        // After the pack's own rebuild the backup must still be the first bundle, or the original
        // would be lost under a packed one; after an update it must be the newer bundle, or the
        // next pack would start from old data.
        EXPECT_EQ(ReadFileBytes(bundle + "_bak"), update ? newer : first);
    }
}
}  // namespace

// The UnityFS container read back: every version, flag and compression gives
// its nodes byte for byte; every damage is refused with its own reason.
#include "UnityFsBuilder.h"
#include "UnityFsReader.h"

#include <gtest/gtest.h>

#include <string>

namespace {
// Bundles are built in memory with BuildUnityFs, read through ReadUnityFsImage and compared with
// what the builder reports it put in. Spec gives the base description; GoodCases varies it for
// bundles that must be read, while Refusals changes a built bundle's bytes, or its tables through
// WithInfo, so that a chosen check fails. Both tables go through ReadBytes, which gathers the
// bundle, the decoded data and the reason in one Read. Each table is walked inside a single test,
// with the case's name as the trace. kLimit, 64 MiB, is the limit handed to these reads.
const uint64_t kLimit = 64u << 20;

struct Read {
    bool ok;
    UnityFsBundle bundle;
    Bytes data;
    CStringA reason;
};

Read ReadBytes(const Bytes& bytes) {
    Read r;
    // The view is made from a pointer to writable bytes, so the constant buffer needs the cast.
    ImageView view(const_cast<uint8_t*>(bytes.data()), bytes.size());
    r.ok = ReadUnityFsImage(view, kLimit, r.bundle, r.data, r.reason);
    return r;
}

// The engine string goes with the container because the meaning of flag 0x200 depends on it: 0x243
// with 2021.3.44f1 is read as aligned data, with 2019.4.40f1 it is refused as encrypted. A
// blockSize of 1u << 30 is larger than the test data and so gives one block.
UnityFsSpec Spec(uint32_t container, uint32_t flags, uint32_t blockKind, uint32_t blockSize = 131072) {
    UnityFsSpec spec;
    spec.container = container;
    spec.flags = flags;
    spec.blockKind = blockKind;
    spec.blockSize = blockSize;
    spec.engine = container == 6 ? "2017.4.1f1" : container == 7 ? "2020.3.22f1" : "2021.3.44f1";
    spec.nodes = SeveralFsNodes();
    return spec;
}

struct GoodCase {
    const char* what;
    UnityFsSpec spec;
};

// The low bits of the flags choose the compression of the block info alone: 0x240 plain, 0x241
// LZMA, 0x242 LZ4, 0x243 LZ4HC. Adding 0x80 moves the info to the end (0x43 becomes 0xC3) and
// 0x200 aligns the data (0x43 becomes 0x243). The blocks' own compression comes from blockKind, so
// the two can differ.
std::vector<GoodCase> GoodCases() {
    std::vector<GoodCase> cases = {
        {"6, LZ4HC info, one LZMA block", Spec(6, 0x43, kFsLzma, 1u << 30)},
        {"6, LZ4HC info, LZ4HC blocks", Spec(6, 0x43, kFsLz4Hc)},
        {"7, LZ4HC info, LZ4 blocks", Spec(7, 0x43, kFsLz4)},
        {"7, LZ4HC info, LZMA", Spec(7, 0x43, kFsLzma, 1u << 30)},
        {"8, data aligned, LZ4HC blocks", Spec(8, 0x243, kFsLz4Hc)},
        {"8, data aligned, one block", Spec(8, 0x243, kFsLz4Hc, 1u << 30)},
        {"8, plain info, plain blocks", Spec(8, 0x240, kFsNone)},
        {"8, LZMA info", Spec(8, 0x241, kFsLz4Hc)},
        {"8, LZ4 info", Spec(8, 0x242, kFsLz4)},
        {"7, block info at the end", Spec(7, 0xC3, kFsLz4Hc)},
        {"6, block info at the end, plain", Spec(6, 0xC0, kFsNone)},
        {"8, blocks of 4 KiB", Spec(8, 0x243, kFsLz4Hc, 4096)},
    };
    GoodCase streamed{"6, streamed LZMA block", Spec(6, 0x43, kFsLzma, 1u << 30)};
    streamed.spec.blockFlags = 0x40;
    cases.push_back(streamed);
    GoodCase web{"UnityWeb 6 of engine 5.2", Spec(6, 0x43, kFsLzma, 1u << 30)};
    web.spec.signature = "UnityWeb";
    web.spec.engine = "5.2.3f1";
    cases.push_back(web);
    // With gaps a node's start is no longer the sum of the sizes before it, so a reader that
    // ignored the stored offsets would fail here.
    GoodCase gaps{"8, padding between nodes", Spec(8, 0x243, kFsLz4Hc)};
    gaps.spec.nodeGap = 12;
    cases.push_back(gaps);
    return cases;
}

TEST(UnityFsReader, GivesEveryNodeBack) {
    for (const GoodCase& c : GoodCases()) {
        SCOPED_TRACE(c.what);
        BuiltUnityFs built = BuildUnityFs(c.spec);
        Read r = ReadBytes(built.bytes);
        // Fatal, because the checks below dereference header.version, which a refused bundle need
        // not have set.
        ASSERT_TRUE(r.ok) << r.reason.GetString();
        EXPECT_EQ(r.bundle.header.version->container, c.spec.container);
        EXPECT_EQ(r.bundle.header.flags, c.spec.flags);
        EXPECT_EQ(r.bundle.header.engineVersion, c.spec.engine.c_str());
        EXPECT_EQ(r.bundle.placement.dataOffset, built.dataAt);
        EXPECT_EQ(r.data, built.data);
        // The counts are asserted before the loops, which index both lists by the same number.
        ASSERT_EQ(r.bundle.info.blocks.size(), built.blocks.size());
        for (size_t i = 0; i < built.blocks.size(); ++i) EXPECT_EQ(r.bundle.info.blocks[i].flags, built.blocks[i].flags);
        ASSERT_EQ(r.bundle.info.nodes.size(), c.spec.nodes.size());
        for (size_t i = 0; i < c.spec.nodes.size(); ++i) {
            const UnityFsNode& node = r.bundle.info.nodes[i];
            EXPECT_EQ(node.path, c.spec.nodes[i].path.c_str());
            EXPECT_EQ(node.flags, c.spec.nodes[i].flags);
            // Node offsets count from the start of the decoded data, not from the start of the
            // file.
            EXPECT_EQ(Bytes(r.data.begin() + node.offset, r.data.begin() + node.offset + node.size), c.spec.nodes[i].bytes);
        }
    }
}

TEST(UnityFsReader, TellsItsFamilyByItsFirstBytes) {
    Bytes fs = BuildUnityFs(Spec(8, 0x243, kFsLz4Hc)).bytes;
    UnityFsSpec web5 = Spec(6, 0x43, kFsLzma);
    web5.signature = "UnityWeb";
    Bytes web = BuildUnityFs(web5).bytes;
    // The signature, its closing zero and a big-endian version 3: the same signature as the bundle
    // above, so the version has to decide.
    Bytes oldWeb = {'U', 'n', 'i', 't', 'y', 'W', 'e', 'b', 0, 0, 0, 0, 3};
    EXPECT_TRUE(LooksLikeUnityFs(ImageView(fs.data(), fs.size())));
    EXPECT_TRUE(LooksLikeUnityFs(ImageView(web.data(), web.size())));
    EXPECT_FALSE(LooksLikeUnityFs(ImageView(oldWeb.data(), oldWeb.size())));
    // Four bytes hold only "Unit", too few for the signature; the check has to say no without
    // reading on.
    EXPECT_FALSE(LooksLikeUnityFs(ImageView(fs.data(), 4)));
}

// A bundle around a changed block info or stored blocks.
Bytes WithInfo(const UnityFsSpec& spec, const BuiltUnityFs&, std::vector<FsBlock> blocks,
               std::vector<FsNode> nodes, std::vector<Bytes> stored) {
    // The tables are encoded from the lists given and the stored bytes are passed on unchanged, so
    // the two can be made to contradict each other.
    return AssembleUnityFs(spec, FsBlockInfo(blocks, nodes), stored);
}

struct Refusal {
    const char* what;
    Bytes bytes;
    std::string reason;
};

std::vector<Refusal> Refusals() {
    const UnityFsSpec spec = Spec(8, 0x243, kFsLz4Hc, 65536);
    const BuiltUnityFs built = BuildUnityFs(spec);
    std::vector<Refusal> cases;

    // The reason must name both sizes: the header still gives the full length, and the file is 100
    // bytes shorter.
    Bytes cut(built.bytes.begin(), built.bytes.end() - 100);
    cases.push_back({"a cut file", cut, "size mismatch: the header gives the bundle " +
                                            std::to_string(built.bytes.size()) + " bytes, the file holds " +
                                            std::to_string(cut.size())});
    Bytes longer = built.bytes;
    longer.push_back(0);
    cases.push_back({"a byte after the end", longer, "size mismatch: the header gives the bundle"});

    std::vector<FsBlock> blocks = built.blocks;
    blocks[1].storedSize += 1;
    cases.push_back({"stored sizes that do not add up", WithInfo(spec, built, blocks, built.nodes, built.storedBlocks),
                     "size mismatch: the blocks hold"});

    blocks = built.blocks;
    // Only the claimed decoded size grows. The stored sizes still add up and the nodes still fit,
    // so the fault shows only when block 0 is decoded.
    blocks[0].size += 1;
    cases.push_back({"a block that decodes to less", WithInfo(spec, built, blocks, built.nodes, built.storedBlocks),
                     "block 0 decodes to another size"});
    blocks = built.blocks;
    blocks[2].size -= 1;
    std::vector<FsNode> shorter = built.nodes;
    shorter.back().size -= 1;  // so that the nodes still fit
    cases.push_back({"a block that decodes to more", WithInfo(spec, built, blocks, shorter, built.storedBlocks),
                     "block 2 decodes to another size"});

    UnityFsSpec lzma = Spec(7, 0x43, kFsLzma, 1u << 30);
    BuiltUnityFs lzmaBuilt = BuildUnityFs(lzma);
    blocks = lzmaBuilt.blocks;
    blocks[0].size += 10;
    cases.push_back({"an LZMA block that decodes to less",
                     WithInfo(lzma, lzmaBuilt, blocks, lzmaBuilt.nodes, lzmaBuilt.storedBlocks),
                     "block 0 decodes to another size"});

    std::vector<FsNode> nodes = built.nodes;
    nodes.back().size += 1;
    cases.push_back({"a node past the data", WithInfo(spec, built, built.blocks, nodes, built.storedBlocks),
                     "node \"CAB-4ad3e0.resS\" (offset"});
    nodes = built.nodes;
    // 18446744073709551613 is three below 2^64. With a size of 100 the end would wrap round to 97
    // and look as if it lay inside the data, so a plain comparison of offset plus size is not
    // enough.
    nodes[0].offset = UINT64_MAX - 2;
    cases.push_back({"a node whose end wraps", WithInfo(spec, built, built.blocks, nodes, built.storedBlocks),
                     "node \"CAB-4ad3e0\" (offset 18446744073709551613"});

    std::vector<Bytes> stored = built.storedBlocks;
    stored[1][stored[1].size() / 2] ^= 0xff;
    // As an LZ4 token 0xff announces long literals and a long match, with further length bytes
    // taken from what follows. The expected reason names the block only, since the damage may show
    // in more than one way.
    stored[1][0] = 0xff;
    cases.push_back({"a damaged LZ4 block", WithInfo(spec, built, built.blocks, built.nodes, stored), "block 1"});

    // 0x643 is 0x243 with 0x400 added, 0x1243 is 0x243 with 0x1000 added; either bit alone must be
    // enough for the refusal.
    for (uint32_t flags : {0x643u, 0x1243u}) {
        UnityFsSpec encrypted = spec;
        encrypted.flags = flags;
        cases.push_back({"encrypted", BuildUnityFs(encrypted).bytes, "the bundle is encrypted"});
    }
    UnityFsSpec regional = Spec(6, 0x243, kFsLz4Hc);
    regional.engine = "2019.4.40f1";
    cases.push_back({"0x200 of an engine before it aligned", BuildUnityFs(regional).bytes,
                     "the bundle is encrypted (flags 0x243 of engine 2019.4.40f1)"});

    UnityFsSpec lzham = spec;
    // The blocks are stored plain and only the kind in the table is changed, so the refusal rests
    // on the flag and not on bytes that fail to decode.
    lzham.blockKind = kFsNone;
    BuiltUnityFs lzhamBuilt = BuildUnityFs(lzham);
    blocks = lzhamBuilt.blocks;
    blocks[0].flags = kFsLzham;
    cases.push_back({"an LZHAM block", WithInfo(lzham, lzhamBuilt, blocks, lzhamBuilt.nodes, lzhamBuilt.storedBlocks),
                     "block 0 is compressed by LZHAM, which this reader does not decode"});
    blocks[0].flags = 0;
    blocks[0].storedSize -= 1;
    cases.push_back({"a plain block of another size",
                     WithInfo(lzham, lzhamBuilt, blocks, lzhamBuilt.nodes, lzhamBuilt.storedBlocks),
                     "size mismatch: the blocks hold"});

    Bytes version = built.bytes;
    // The signature and its zero take bytes 0 to 7 and the big-endian version bytes 8 to 11, so
    // byte 11 is the version's lowest: 8 becomes 5.
    version[11] = 5;
    cases.push_back({"container version 5", version, "bad bundle header: UnityFS container version 5, not one of 6, 7 and 8"});
    // Thirty bytes are signature (8), version (4), "5.x.x" (6) and "2021.3.44f1" (12), each string
    // with its zero; the cut falls just before the sizes and flags.
    Bytes headerOnly(built.bytes.begin(), built.bytes.begin() + 30);
    cases.push_back({"cut inside the header", headerOnly, "bad bundle header: it ends before its flags"});
    Bytes info = built.bytes;
    info[built.infoAt + 3] ^= 0x55;
    cases.push_back({"a damaged block info", info, "the block info"});
    return cases;
}

TEST(UnityFsReader, RefusesEachDamageWithItsReason) {
    for (const Refusal& c : Refusals()) {
        SCOPED_TRACE(c.what);
        Read r = ReadBytes(c.bytes);
        EXPECT_FALSE(r.ok);
        // The expected text is a part of the reason, so a case may leave out numbers that depend
        // on the test data.
        EXPECT_NE(std::string(r.reason.GetString()).find(c.reason), std::string::npos) << r.reason.GetString();
    }
}
}  // namespace

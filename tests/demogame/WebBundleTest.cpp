// Reads the web bundles back with liblzma's own decoders and checks every
// header field against the body, the big-endian directory, then the
// serialized file inside.
#include "AssetReading.h"
#include "BigEndianReader.h"
#include "DemoGame.h"
#include "FontBundle.h"
#include "LzmaAlone.h"
#include "TypeTrees.h"
#include "WebBundle.h"

#include <gtest/gtest.h>

#include <lzma.h>

#include <set>
#include <stdexcept>

namespace {
struct BundleHeader {
    std::string signature, playerVersion, engineVersion;
    uint32_t format = 0, minimumStreamed = 0, headerSize = 0, levelsBeforeStreaming = 0, levelCount = 0;
    uint32_t compressedEnd = 0, uncompressedEnd = 0, completeSize = 0, directorySize = 0;
};

// The reader moves on with each call, so the calls must stay in the order of the fields in the
// file. The end it reports is where the padding starts: with the values expected below, 9 + 4 + 6
// + 8 bytes up to the engine version, each string with its NUL, and eight words of 4 bytes make
// 59, which leaves one padding byte before a header size of 60.
BundleHeader ReadHeader(const Bytes& bundle, size_t& end) {
    BigEndianReader r(bundle);
    BundleHeader h;
    h.signature = r.String();
    h.format = r.U32();
    h.playerVersion = r.String();
    h.engineVersion = r.String();
    h.minimumStreamed = r.U32();
    h.headerSize = r.U32();
    h.levelsBeforeStreaming = r.U32();
    h.levelCount = r.U32();
    h.compressedEnd = r.U32();
    h.uncompressedEnd = r.U32();
    h.completeSize = r.U32();
    h.directorySize = r.U32();
    end = r.At();
    return h;
}

// The size is stored lowest byte first, so bytes 0 and 1 followed by zeros mean 256. Each byte is
// widened before the shift, as shifts of up to 56 bits do not fit an int. A stream too short to
// hold the field makes at() throw.
uint64_t RecordedSize(const Bytes& stream) {
    uint64_t recorded = 0;
    for (int i = 0; i < 8; ++i) recorded |= uint64_t(stream.at(kLzmaAloneSizeOffset + i)) << (8 * i);
    return recorded;
}

// Decodes the "LZMA alone" stream as readers of the framing do; the recorded
// size must be the real one and nothing may follow the data.
Bytes Decompress(const Bytes& stream) {
    uint64_t recorded = RecordedSize(stream);
    lzma_stream s = LZMA_STREAM_INIT;
    if (lzma_alone_decoder(&s, UINT64_MAX) != LZMA_OK) throw std::runtime_error("decoder set-up");
    // One byte more than recorded, so there is room to notice output beyond the recorded size, and
    // the buffer is not empty when that size is 0.
    Bytes out(size_t(recorded) + 1);
    s.next_in = stream.data();
    s.avail_in = stream.size();
    s.next_out = out.data();
    s.avail_out = out.size();
    // One call is enough, since it gets the whole input and all of the output space; any result
    // but LZMA_STREAM_END means that the data is damaged or cut short.
    lzma_ret ret = lzma_code(&s, LZMA_FINISH);
    // The counts are taken and the decoder is released before the checks, so that none of the
    // throws below leaks its memory.
    size_t produced = out.size() - s.avail_out, left = s.avail_in;
    lzma_end(&s);
    if (ret != LZMA_STREAM_END) throw std::runtime_error("LZMA stream did not end: " + std::to_string(ret));
    if (produced != recorded) throw std::runtime_error("recorded size differs from the decoded size");
    if (left != 0) throw std::runtime_error(std::to_string(left) + " bytes after the LZMA stream");
    out.resize(produced);
    return out;
}

// liblzma's "alone" decoder accepts an end marker after the recorded size; the
// raw decoder told the size and given no flags refuses one, as the engine's
// reader may.
bool HasNoEndMarker(const Bytes& stream) {
    // The LZMA1EXT variant takes the uncompressed size and the end-marker rule as options, which a
    // raw stream has no header to supply. The second entry ends the filter list.
    lzma_filter filters[] = {{LZMA_FILTER_LZMA1EXT, nullptr}, {LZMA_VLI_UNKNOWN, nullptr}};
    // The first five bytes of the stream are the LZMA properties. Decoding them allocates the
    // options with malloc, as no allocator is given, hence the free at the end; after a failure
    // there is nothing to release.
    if (lzma_properties_decode(&filters[0], nullptr, stream.data(), 5) != LZMA_OK) return false;
    lzma_options_lzma* options = static_cast<lzma_options_lzma*>(filters[0].options);
    options->ext_flags = 0;
    lzma_set_ext_size(*options, RecordedSize(stream));
    lzma_stream s = LZMA_STREAM_INIT;
    lzma_ret ret = lzma_raw_decoder(&s, filters);
    Bytes out(size_t(RecordedSize(stream)) + 1);
    // A failed set-up skips the decoding but not the clean-up: its code stays in ret, makes the
    // result false, and lzma_end also accepts a stream that was only initialized.
    if (ret == LZMA_OK) {
        s.next_in = stream.data() + kLzmaAloneHeaderSize;
        s.avail_in = stream.size() - kLzmaAloneHeaderSize;
        s.next_out = out.data();
        s.avail_out = out.size();
        ret = lzma_code(&s, LZMA_FINISH);
    }
    // Both conditions are needed: the decoder must reach the recorded size without an error, and
    // no input, such as a marker, may be left after it.
    bool clean = ret == LZMA_STREAM_END && s.avail_in == 0;
    lzma_end(&s);
    free(options);
    return clean;
}

// The offset counts from the start of the decoded body, not of the bundle.
struct BundleFile {
    std::string name;
    uint32_t offset;
    Bytes bytes;
};

// Checks the header against the body and returns the body's one file.
BundleFile CheckBundle(const Bytes& bundle) {
    size_t headerEnd = 0;
    BundleHeader h = ReadHeader(bundle, headerEnd);
    EXPECT_EQ(h.signature, "UnityWeb");
    EXPECT_EQ(h.format, 3u);
    EXPECT_EQ(h.playerVersion, "3.x.x");
    EXPECT_EQ(h.engineVersion, "3.5.0f5");
    EXPECT_EQ(h.headerSize, 60u);
    EXPECT_LE(headerEnd, h.headerSize);
    // With a header end of 59 this checks the single byte at 59.
    for (size_t i = headerEnd; i < h.headerSize; ++i) EXPECT_EQ(bundle.at(i), 0) << "padding at " << i;
    EXPECT_EQ(h.levelsBeforeStreaming, 1u);
    EXPECT_EQ(h.levelCount, 1u);
    EXPECT_EQ(h.completeSize, bundle.size());
    // Counted without the header, so it is 60 less than completeSize for a header of 60 bytes.
    EXPECT_EQ(h.compressedEnd, bundle.size() - h.headerSize);
    EXPECT_LE(h.minimumStreamed, h.completeSize);

    // The compressed stream starts at headerSize, after the padding, and not where the last field
    // ended.
    Bytes stream(bundle.begin() + h.headerSize, bundle.end());
    EXPECT_TRUE(HasNoEndMarker(stream));
    Bytes body = Decompress(stream);
    EXPECT_EQ(h.uncompressedEnd, body.size());
    // The directory is the file count, then the name with its NUL, the data offset and the size,
    // with big-endian numbers.
    EXPECT_EQ(ReadU32BE(body, 0), 1u) << "file count";
    BigEndianReader names(body);
    names.U32();
    BundleFile file;
    file.name = names.String();
    // For a name of 36 characters the entry starts at 4 + 37 = 41, its size field at 45, and the
    // directory ends at 49, so file data at 64 lies beyond it.
    size_t entry = names.At();
    file.offset = ReadU32BE(body, entry);
    uint32_t size = ReadU32BE(body, entry + 4);
    EXPECT_EQ(file.offset % 4, 0u);
    EXPECT_GE(file.offset, entry + 8);
    // With a single file, the directory with its padding reaches exactly to that file's data.
    EXPECT_EQ(h.directorySize, file.offset);
    // Added in 64 bits, because a 32-bit sum of damaged values could wrap around to the right
    // size. The data must run to the end of the body, which lets the next line take everything
    // from the offset on.
    EXPECT_EQ(uint64_t(file.offset) + size, body.size());
    file.bytes.assign(body.begin() + file.offset, body.end());
    return file;
}

// Noise does not compress: the compressor's output outgrows its first buffer.
Bytes FileContents(size_t size, bool noise) {
    Bytes file(size);
    // This generator must start from a value other than 0, from which it would not move. The fixed
    // start gives the same noise in every run.
    uint32_t state = 2463534242u;
    for (size_t i = 0; i < file.size(); ++i) {
        state ^= state << 13; state ^= state >> 17; state ^= state << 5;
        file[i] = noise ? uint8_t(state) : uint8_t(i * 31 + i / 7);
    }
    return file;
}

// The cases cover an empty file, odd sizes, and names of 1 to 100 characters, which shift the
// file's offset: for 100 characters the directory takes 4 + 101 + 8 = 113 bytes, so data aligned
// to 4 cannot start before 116.
TEST(WebBundleTest, RoundTripsFilesOfAnySizeAndName) {
    struct Case { std::string name; size_t size; bool noise; };
    const Case cases[] = {
        {"CAB-0123456789abcdef0123456789abcdef", 0, false},
        {"x", 5, false},
        {std::string(100, 'n'), 70001, false},
        {"noise", 300000, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes file = FileContents(c.size, c.noise);
        BundleFile read = CheckBundle(WriteWebBundle(c.name, file));
        EXPECT_EQ(read.name, c.name);
        EXPECT_EQ(read.bytes, file);
    }
}

// A NUL ends the name in the directory, so "a\0b" would be read back as "a" and its last letter
// taken as part of the offset. The length 3 keeps the NUL in the string passed.
TEST(WebBundleTest, RefusesANameWithANulByte) {
    EXPECT_THROW(WriteWebBundle(std::string("a\0b", 3), Bytes(4)), std::runtime_error);
}

TEST(WebBundleTest, DemoFontBundleHoldsAVersion9FileWithThreeTypeTrees) {
    BundleFile file = CheckBundle(FontBundle(kDemoFontLabel));
    EXPECT_EQ(file.name, FontBundleFileName(kDemoFontLabel));
    EXPECT_EQ(file.name.size(), 36u);
    EXPECT_EQ(file.offset, 64u);

    ParsedAssets assets(file.bytes);
    const SerializedFileHeader& header = assets.File().Header();
    EXPECT_EQ(header.version, 9u);
    EXPECT_EQ(header.fileSize, file.bytes.size());
    EXPECT_EQ(header.dataOffset, 4096u);
    EXPECT_EQ(header.endianness, 0);

    // Walk the type trees by their child counts, as the repacker does.
    uint64_t offset = 20;
    CStringA engine;
    ASSERT_TRUE(assets.File().ReadNulString(offset, engine));
    EXPECT_STREQ(engine.GetString(), "3.5.0f5");
    // Past the version string, its NUL and one further 4-byte field: 20 + 7 + 1 + 4 = 32, where
    // the number of type trees is stored.
    offset += engine.GetLength() + 1 + 4;
    ASSERT_EQ(ReadU32LE(file.bytes, size_t(offset)), 3u);
    offset += 4;
    const std::pair<int32_t, uint32_t> expected[] = {
        {kClassTexture2D, 24}, {kClassTextAsset, 13}, {kClassAssetBundle, 54}};
    for (const auto& type : expected) {
        EXPECT_EQ(int32_t(ReadU32LE(file.bytes, size_t(offset))), type.first);
        offset += 4;
        // A tree is complete once it has one node more than the child counts add up to. A root
        // with two leaves gives 1 node and 2 children, then 2 and 2, then 3 and 2, which ends the
        // loop. ReadTypeTreeNode moves the offset, so a wrong count would also misplace the class
        // id of the next tree.
        uint32_t nodes = 0, children = 0;
        do {
            TypeTree node;
            ASSERT_TRUE(assets.File().ReadTypeTreeNode(offset, node));
            EXPECT_EQ(node.index, int32_t(nodes));
            if (nodes == 0) {
                EXPECT_STREQ(node.name.GetString(), "Base");
            }
            children += node.childCount;
            ++nodes;
        } while (nodes <= children);
        EXPECT_EQ(nodes, type.second) << "class " << type.first;
    }

    ASSERT_EQ(assets.Count(), 3u);
    std::set<int32_t> classes;
    for (uint32_t i = 0; i < assets.Count(); ++i) {
        classes.insert(assets.Info(i).typeId);
        EXPECT_EQ(assets.Info(i).byteStart % 8, 0u);
    }
    // Three objects and three different classes together mean exactly one object of each class.
    EXPECT_EQ(classes, (std::set<int32_t>{kClassTexture2D, kClassTextAsset, kClassAssetBundle}));
}

// Both the bytes of the bundle and the name of the file inside must depend on the label.
TEST(WebBundleTest, FontBundlesDifferByLabel) {
    EXPECT_NE(FontBundle("GameFont"), FontBundle("PatchFont"));
    EXPECT_NE(FontBundleFileName("GameFont"), FontBundleFileName("PatchFont"));
}
}  // namespace

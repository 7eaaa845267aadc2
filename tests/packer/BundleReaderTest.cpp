// The bundle container read back: good bundles of both kinds give their inner
// files byte for byte; every damage is refused with its own reason.
#include "BundleBuilder.h"
#include "BundleImage.h"
#include "InnerFileContainer.h"
#include "TempFolder.h"
#include "WholeFile.h"
#include "SerializedFileBuilder.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

namespace {
// Bundles are built in memory, read back with ReadBundleImage and compared with what went in. The
// damage tests take a good bundle, run a function from their table over it and match the start of
// the refusal, so a refusal for some other reason fails the test too. Damage to the stored bytes
// may need the header's sizes mended after it; damage to the decoded body is wrapped into a new
// bundle instead. The last test also writes the bundle to disk and reads its inner names through
// the open file, before the same bytes are decoded whole.
const uint64_t kLimit = 64u << 20;

Bytes Filler(size_t size, uint8_t seed) {
    Bytes bytes(size);
    // The sum wraps at 256. Since i * 7 alone would repeat every 256 bytes, i / 13 shifts the
    // pattern, and a block read from the wrong place shows up. With seed 1, byte 0 is 1, byte 1 is
    // 8 and byte 13 is 1 + 91 + 1 = 93.
    for (size_t i = 0; i < size; ++i) bytes[i] = uint8_t(seed + i * 7 + i / 13);
    return bytes;
}

// The order matters: the damage cases reach the first two entries as entryAt[0] and entryAt[1] and
// expect their names in the refusals. The last two files try the smallest sizes, one byte and
// none.
std::vector<InnerFile> SeveralFiles() {
    return {{"CAB-4ad3e0", Filler(300, 1)}, {"Assembly-CSharp.dll", Filler(77, 2)},
            {"resources/unity_builtin_extra", Filler(1, 3)}, {"empty", {}}};
}

bool Read(const Bytes& bytes, BundleImage& bundle, CStringA& reason) {
    ImageView view(const_cast<uint8_t*>(bytes.data()), bytes.size());
    // kLimit is 64 MiB, far above the largest body built here, about 300000 bytes, so good bundles
    // do not run into it.
    return ReadBundleImage(view, kLimit, bundle, reason);
}

struct GoodCase {
    const char* what;
    BuiltBundleKind kind;
    std::vector<InnerFile> files;
};

TEST(BundleReader, GivesEveryInnerFileBack) {
    const GoodCase cases[] = {
        {"web, one file", BuiltBundleKind::Web, {{"CAB-1", Filler(5000, 9)}}},
        {"web, several", BuiltBundleKind::Web, SeveralFiles()},
        {"raw, one file", BuiltBundleKind::Raw, {{"CAB-1", Filler(5000, 9)}}},
        {"raw, several", BuiltBundleKind::Raw, SeveralFiles()},
        // More than one decoder buffer each way.
        {"web, large", BuiltBundleKind::Web, {{"big", Filler(300000, 4)}}},
    };
    for (const GoodCase& c : cases) {
        SCOPED_TRACE(c.what);
        BuiltBundle built = BuildBundle(c.kind, c.files);
        BundleImage bundle;
        CStringA reason;
        ASSERT_TRUE(Read(built.bytes, bundle, reason)) << reason.GetString();
        // The builder and the reader have separate enums, so the two are compared by whether each
        // says Web.
        EXPECT_EQ(bundle.header.kind == BundleKind::Web, c.kind == BuiltBundleKind::Web);
        EXPECT_EQ(bundle.header.playerVersion, "3.x.x");
        EXPECT_EQ(bundle.header.engineVersion, "3.5.0f5");
        EXPECT_EQ(bundle.header.headerSize, built.headerSize);
        EXPECT_EQ(bundle.body, built.body);
        // The loop below indexes the entries by the position of the input files, so a differing
        // count has to stop the test here.
        ASSERT_EQ(bundle.entries.size(), c.files.size());
        for (size_t i = 0; i < c.files.size(); ++i) {
            EXPECT_EQ(bundle.entries[i].name, c.files[i].name.c_str());
            ImageView inner = bundle.File(bundle.entries[i]);
            // For the file without bytes both ends of the range are the same, which gives an empty
            // Bytes to compare.
            EXPECT_EQ(Bytes(inner.At(0), inner.At(0) + inner.Size()), c.files[i].bytes);
        }
    }
}

TEST(BundleReader, OnlyBundlesLookLikeBundles) {
    Bytes web = BuildBundle(BuiltBundleKind::Web, SeveralFiles()).bytes;
    Bytes raw = BuildBundle(BuiltBundleKind::Raw, SeveralFiles()).bytes;
    Bytes asset(64, 0);
    EXPECT_TRUE(LooksLikeBundle(ImageView(web.data(), web.size())));
    EXPECT_TRUE(LooksLikeBundle(ImageView(raw.data(), raw.size())));
    EXPECT_FALSE(LooksLikeBundle(ImageView(asset.data(), asset.size())));
    // Five bytes are fewer than the eight letters of "UnityWeb", so a view this short must be
    // turned down although what it holds is right.
    EXPECT_FALSE(LooksLikeBundle(ImageView(web.data(), 5)));
}

// Big-endian, the order PutBundleU32 writes in, so a case can read a field, add to it and put it
// back.
uint32_t U32At(const Bytes& bytes, size_t at) { return ReadU32BE(bytes, at); }

// A bundle whose complete size and last level are made to fit its new length,
// so that only the damage under test is left.
void FitSizes(BuiltBundle& b) {
    // With a header of 60 bytes and a bundle cut to 1000, the complete size becomes 1000 and the
    // last level's end 940, as levels are counted from the end of the header. The level's second
    // number, at lastLevelAt + 4, is the uncompressed size and stays as it was.
    PutBundleU32(b.bytes, b.completeSizeAt, uint32_t(b.bytes.size()));
    PutBundleU32(b.bytes, b.lastLevelAt, uint32_t(b.bytes.size() - b.headerSize));
}

struct Fault {
    const char* what;
    BuiltBundleKind kind;
    // It may change the bytes in place or put a whole new bundle in place of the old one.
    std::function<void(BuiltBundle&)> damage;
    const char* reason;  // the start of the refusal
};

TEST(BundleReader, RefusesEveryDamageWithItsReason) {
    // The LZMA header takes 13 bytes: one of properties, four of dictionary size, eight of
    // uncompressed size. So a cut at headerSize + 7 falls inside it, and damage from headerSize +
    // 13 on spares it. The dictionary size is little-endian while PutBundleU32 writes big-endian:
    // 0x00000080 is stored as 00 00 00 80 and read as 0x80000000, 2 GiB.
    const Fault faults[] = {
        {"no signature", BuiltBundleKind::Web, [](BuiltBundle& b) { b.bytes[4] = 'X'; },
         "bad bundle header: no \"UnityWeb\""},
        {"cut inside the header", BuiltBundleKind::Web, [](BuiltBundle& b) { b.bytes.resize(30); },
         "bad bundle header: it ends"},
        {"another container format", BuiltBundleKind::Raw, [](BuiltBundle& b) { PutBundleU32(b.bytes, 9, 5); },
         "bad bundle header: container format 5"},
        {"header size past the file", BuiltBundleKind::Web,
         [](BuiltBundle& b) { PutBundleU32(b.bytes, 31, uint32_t(b.bytes.size() + 1)); },
         "bad bundle header: header size"},
        {"no levels", BuiltBundleKind::Web, [](BuiltBundle& b) { PutBundleU32(b.bytes, b.lastLevelAt - 4, 0); },
         "bad bundle header: level count 0"},
        {"complete size differs", BuiltBundleKind::Web,
         [](BuiltBundle& b) { PutBundleU32(b.bytes, b.completeSizeAt, uint32_t(b.bytes.size() + 8)); },
         "size mismatch: the header gives the bundle"},
        {"cut body", BuiltBundleKind::Web,
         [](BuiltBundle& b) { b.bytes.resize(b.bytes.size() - 1); PutBundleU32(b.bytes, b.completeSizeAt, uint32_t(b.bytes.size())); },
         "size mismatch: the last level ends"},
        {"LZMA stream ends early", BuiltBundleKind::Web,
         [](BuiltBundle& b) { b.bytes.resize(b.bytes.size() - 20); FitSizes(b); },
         "the LZMA stream ends early"},
        {"LZMA stream cut inside its header", BuiltBundleKind::Web,
         [](BuiltBundle& b) { b.bytes.resize(b.headerSize + 7); FitSizes(b); },
         "the LZMA stream ends early, inside its header"},
        {"LZMA stream runs long", BuiltBundleKind::Web,
         [](BuiltBundle& b) { b.bytes.insert(b.bytes.end(), 16, 0x5a); FitSizes(b); },
         "the LZMA stream runs long: 16 bytes"},
        {"recorded size differs from the level table", BuiltBundleKind::Web,
         [](BuiltBundle& b) { PutBundleU32(b.bytes, b.lastLevelAt + 4, U32At(b.bytes, b.lastLevelAt + 4) + 1); },
         "size mismatch: the LZMA stream records"},
        {"huge dictionary", BuiltBundleKind::Web,
         [](BuiltBundle& b) { PutBundleU32(b.bytes, b.headerSize + 1, 0x00000080); },  // 2 GiB, little-endian
         "bad LZMA header: a dictionary of"},
        {"damaged LZMA data", BuiltBundleKind::Web,
         [](BuiltBundle& b) { for (size_t i = b.headerSize + 13; i < b.bytes.size(); ++i) b.bytes[i] ^= 0xA5; },
         "the LZMA stream"},
        {"raw body shorter than its level", BuiltBundleKind::Raw,
         [](BuiltBundle& b) { PutBundleU32(b.bytes, b.lastLevelAt + 4, U32At(b.bytes, b.lastLevelAt + 4) + 4); },
         "size mismatch: the uncompressed bundle's last level"},
        {"entry past the data", BuiltBundleKind::Raw,
         [](BuiltBundle& b) {
             Bytes body = b.body;
             // An entry holds its offset and, four bytes on, its size. The inner files have 300 +
             // 77 + 1 = 378 bytes in all, so a size of 1000 reaches past the body.
             PutBundleU32(body, b.entryAt[1] + 4, 1000);
             // The new bundle is built around the changed body, so its header and stream fit and
             // only the directory is wrong.
             b = RewrapBundle(BuiltBundleKind::Raw, body, b.entryAt);
         },
         "directory entry \"Assembly-CSharp.dll\""},
        {"entry inside the directory", BuiltBundleKind::Web,
         [](BuiltBundle& b) {
             Bytes body = b.body;
             // Offsets count from the start of the body, where the directory itself begins, so 0
             // would make the file overlap it.
             PutBundleU32(body, b.entryAt[0], 0);
             b = RewrapBundle(BuiltBundleKind::Web, body, b.entryAt);
         },
         "directory entry \"CAB-4ad3e0\""},
        {"more files than the body holds", BuiltBundleKind::Web,
         [](BuiltBundle& b) {
             Bytes body = b.body;
             // The body starts with the file count; 0x10000000 is the 268435456 named in the
             // refusal.
             PutBundleU32(body, 0, 0x10000000);
             b = RewrapBundle(BuiltBundleKind::Web, body, b.entryAt);
         },
         "bundle directory: 268435456 files"},
        {"directory cut", BuiltBundleKind::Raw,
         [](BuiltBundle& b) {
             // The count still says four files, but their names alone take 10 + 19 + 29 + 5 = 63
             // characters, so 40 bytes end within the directory.
             Bytes body(b.body.begin(), b.body.begin() + 40);
             b = RewrapBundle(BuiltBundleKind::Raw, body, b.entryAt);
         },
         "bundle directory: it ends inside its entries"},
    };
    for (const Fault& f : faults) {
        SCOPED_TRACE(f.what);
        // Built anew for each fault, as the damage changes the bundle it is given.
        BuiltBundle built = BuildBundle(f.kind, SeveralFiles());
        f.damage(built);
        BundleImage bundle;
        CStringA reason;
        ASSERT_FALSE(Read(built.bytes, bundle, reason));
        // rfind from position 0 gives 0 only if the text begins with the expected reason; what
        // follows it is left open.
        EXPECT_EQ(std::string(reason.GetString()).rfind(f.reason, 0), 0u) << reason.GetString();
    }
}

TEST(BundleReader, RefusesABodyOverItsLimit) {
    // The file alone has 5000 bytes against a limit of 1000; the bundle is otherwise good, so
    // nothing but the limit can refuse it.
    BuiltBundle built = BuildBundle(BuiltBundleKind::Web, {{"big", Filler(5000, 1)}});
    BundleImage bundle;
    CStringA reason;
    ImageView view(built.bytes.data(), built.bytes.size());
    EXPECT_FALSE(ReadBundleImage(view, 1000, bundle, reason));
    EXPECT_NE(std::string(reason.GetString()).find("larger than the 1000"), std::string::npos) << reason.GetString();
}
// A web bundle's inner names come from its directory alone: an LZMA body is
// decoded only as far as the directory, so damage after it leaves the names
// readable (and the whole bundle refused), and damage in it is refused.
struct NamesCase {
    const char* what;
    BuiltBundleKind kind;
    std::function<void(BuiltBundle&)> damage;
    const char* namesRefusal;   // empty: the names read
    const char* decodeRefusal;  // empty: the whole bundle decodes
};

TEST(BundleReader, InnerNamesComeFromTheDirectoryAlone) {
    // The good cases need a function that does nothing, because the loop calls damage unchecked
    // and an empty std::function would throw.
    const auto none = [](BuiltBundle&) {};
    // The two LZMA damages differ in where they fall. The cut takes 20 bytes off the end, which
    // only a full decode reaches; the other changes the stream from its first data byte, so the
    // directory at the start of the body is hit as well and both reads must fail.
    const NamesCase cases[] = {
        {"web bundle", BuiltBundleKind::Web, none, "", ""},
        {"raw bundle", BuiltBundleKind::Raw, none, "", ""},
        {"LZMA stream cut after the directory", BuiltBundleKind::Web,
         [](BuiltBundle& b) { b.bytes.resize(b.bytes.size() - 20); FitSizes(b); }, "", "the LZMA stream ends early"},
        {"damaged LZMA data", BuiltBundleKind::Web,
         [](BuiltBundle& b) { for (size_t i = b.headerSize + 13; i < b.bytes.size(); ++i) b.bytes[i] ^= 0xA5; },
         "the LZMA stream", "the LZMA stream"},
        {"more files than the body holds", BuiltBundleKind::Web,
         [](BuiltBundle& b) {
             Bytes body = b.body;
             PutBundleU32(body, 0, 0x10000000);
             b = RewrapBundle(BuiltBundleKind::Web, body, b.entryAt);
         },
         "bundle directory: 268435456 files", "bundle directory: 268435456 files"},
        {"directory cut", BuiltBundleKind::Raw,
         [](BuiltBundle& b) {
             Bytes body(b.body.begin(), b.body.begin() + 40);
             b = RewrapBundle(BuiltBundleKind::Raw, body, b.entryAt);
         },
         "bundle directory: ", "bundle directory: "},
    };
    std::vector<InnerFile> files = SeveralFiles();
    files.push_back({"CAB-large", Filler(256 * 1024, 9)});  // the stream's end lies far past the directory
    for (const NamesCase& c : cases) {
        SCOPED_TRACE(c.what);
        BuiltBundle built = BuildBundle(c.kind, files);
        c.damage(built);
        TempFolder temp("ostrak-bundle-names");
        const std::string path = temp.File("shared.unity3d");
        WriteFileBytes(path, built.bytes);
        CFile file;
        ASSERT_TRUE(file.Open(path.c_str(), CFile::modeRead | CFile::shareDenyWrite));
        std::unique_ptr<InnerFileContainer> container = ContainerFor(file);
        // Damaged or not, each case must still be taken for a bundle: the refusal has to come from
        // reading the names, not from finding no container.
        ASSERT_TRUE(container);
        std::vector<CStringA> names;
        CStringA reason;
        const bool read = container->ReadInnerNames(file, names, reason);
        if (*c.namesRefusal) {
            EXPECT_FALSE(read);
            EXPECT_EQ(std::string(reason.GetString()).rfind(c.namesRefusal, 0), 0u) << reason.GetString();
        } else {
            ASSERT_TRUE(read) << reason.GetString();
            // Guards the indexing of names below.
            ASSERT_EQ(names.size(), files.size());
            for (size_t i = 0; i < files.size(); ++i) EXPECT_EQ(names[i].GetString(), files[i].name);
        }
        BundleImage bundle;
        // Decodes the same bytes from memory. It reuses reason, so the names' refusal has to be
        // checked before this call.
        const bool decoded = Read(built.bytes, bundle, reason);
        EXPECT_EQ(decoded, !*c.decodeRefusal);
        if (!decoded) EXPECT_EQ(std::string(reason.GetString()).rfind(c.decodeRefusal, 0), 0u) << reason.GetString();
    }
}
}  // namespace

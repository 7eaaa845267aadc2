// The pack of a bundle: each serialized file inside with a replacement comes
// out as its plain rebuild would, every other inner file byte for byte, the container's fields
// consistent with what it now holds; a damaged bundle is refused and left as
// it was.
#include "BundleBuilder.h"
#include "BundleImage.h"
#include "PackerRun.h"
#include "TempFolder.h"
#include "WholeFile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>

namespace fs = std::filesystem;

namespace {
// The UTF-8 byte order mark, put in front of each text replacement in these tests.
const std::string kBom = "\xEF\xBB\xBF";

// Every field that the rebuild sets follows from the bundle it wrote.
void ExpectConsistent(const BundleImage& rebuilt, const BundleImage& original, uint64_t fileSize) {
    const BundleHeader& h = rebuilt.header;
    // The kind, versions, header size and level counts must be carried over from the original,
    // while the sizes checked after them are measured on the new file.
    EXPECT_EQ(h.kind, original.header.kind);
    EXPECT_EQ(h.playerVersion, original.header.playerVersion);
    EXPECT_EQ(h.engineVersion, original.header.engineVersion);
    EXPECT_EQ(h.headerSize, original.header.headerSize);
    EXPECT_EQ(h.levelsBeforeStreaming, original.header.levelsBeforeStreaming);
    EXPECT_EQ(h.levels.size(), original.header.levels.size());
    EXPECT_EQ(h.completeSize, fileSize);
    EXPECT_EQ(h.minimumStreamed, fileSize);
    // All levels, not just the last, must give the ends of the whole bundle: the compressed end
    // counted from the end of the header, the uncompressed end equal to the size of the plain
    // body.
    for (const BundleLevel& level : h.levels) {
        EXPECT_EQ(level.compressedEnd, fileSize - h.headerSize);
        EXPECT_EQ(level.uncompressedEnd, rebuilt.body.size());
    }
    ASSERT_EQ(rebuilt.entries.size(), original.entries.size());
    for (size_t i = 0; i < rebuilt.entries.size(); ++i) {
        EXPECT_EQ(rebuilt.entries[i].name, original.entries[i].name);
        // Inner files start on multiples of four, so there may be a gap after the previous file.
        // The check below therefore asks only that the files keep their order and do not overlap.
        EXPECT_EQ(rebuilt.entries[i].offset % 4, 0u);
        if (i > 0) {
            EXPECT_GE(rebuilt.entries[i].offset, rebuilt.entries[i - 1].offset + rebuilt.entries[i - 1].size);
        }
    }
}

struct Case {
    const char* what;
    BuiltBundleKind kind;
    std::vector<InnerFile> files;
    // Replacement files by inner file name, as the plain rebuild of that file takes them.
    std::map<std::string, Replacements> replacements;
};

TEST(BundleRebuild, GivesEachSerializedFileItsPlainRebuild) {
    // Ending where their last object does, as the engine writes them: a
    // rebuild would pad them to a multiple of 8.
    const Bytes a = UnpaddedTableAndFontFile("ID;EN\r\none\r\n"), b = UnpaddedTableAndFontFile("ID;EN\r\ntwo\r\n");
    const Bytes dll(41, 0x4d);
    const Replacements newText = {{"0_table.xml", ToBytes(kBom + "ID;EN\r\na longer translated line\r\n")}};
    const Replacements newFont = {{"1_Sans.font", Bytes(3000, 0x46)}};
    const Case cases[] = {
        {"web, one serialized file, nothing replaced", BuiltBundleKind::Web, {{"CAB-a", a}, {"Boo.Lang.dll", dll}}, {}},
        {"web, one serialized file, a font replaced", BuiltBundleKind::Web, {{"Boo.Lang.dll", dll}, {"CAB-a", a}},
         {{"CAB-a", newFont}}},
        {"raw, one serialized file, text replaced", BuiltBundleKind::Raw, {{"CAB-a", a}}, {{"CAB-a", newText}}},
        {"web, several, nothing replaced", BuiltBundleKind::Web, {{"CAB-a", a}, {"x.dll", dll}, {"CAB-b", b}}, {}},
        {"web, several, each its own", BuiltBundleKind::Web, {{"CAB-a", a}, {"x.dll", dll}, {"CAB-b", b}},
         {{"CAB-a", newText}, {"CAB-b", newFont}}},
        {"raw, several, one replaced", BuiltBundleKind::Raw, {{"CAB-a", a}, {"CAB-b", b}, {"x.dll", dll}},
         {{"CAB-b", newText}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        size_t serialized = 0;
        for (const InnerFile& file : c.files) serialized += file.name.rfind("CAB-", 0) == 0;
        TempFolder temp("ostrak-bundle-rebuild");
        const std::string bundle = temp.File("Fonts.assetbundle");
        const Bytes originalBytes = BuildBundle(c.kind, c.files).bytes;
        WriteFileInFolders(bundle, originalBytes);
        for (const auto& inner : c.replacements)
            for (const auto& file : inner.second)
                WriteFileInFolders(fs::path(bundle + "_unpak") / (serialized > 1 ? inner.first : "") / file.first, file.second);

        ASSERT_EQ(RunPacker({"-in", bundle}).exitCode, 0);
        EXPECT_EQ(ReadFileBytes(bundle + "_bak"), originalBytes);

        const Bytes rebuiltBytes = ReadFileBytes(bundle);
        BundleImage original, rebuilt;
        CStringA reason;
        ASSERT_TRUE(ReadBundleImage(ImageView(const_cast<uint8_t*>(originalBytes.data()), originalBytes.size()),
                                    1u << 30, original, reason));
        ASSERT_TRUE(ReadBundleImage(ImageView(const_cast<uint8_t*>(rebuiltBytes.data()), rebuiltBytes.size()),
                                    1u << 30, rebuilt, reason))
            << reason.GetString();
        ExpectConsistent(rebuilt, original, rebuiltBytes.size());
        for (size_t i = 0; i < c.files.size() && i < rebuilt.entries.size(); ++i) {
            SCOPED_TRACE(c.files[i].name);
            ImageView inner = rebuilt.File(rebuilt.entries[i]);
            const Bytes got(inner.At(0), inner.At(0) + inner.Size());
            if (c.files[i].name.rfind("CAB-", 0) != 0) {
                EXPECT_EQ(got, c.files[i].bytes) << "copied unchanged";
                continue;
            }
            auto given = c.replacements.find(c.files[i].name);
            if (given == c.replacements.end()) {
                EXPECT_EQ(got, c.files[i].bytes) << "nothing replaced, copied byte for byte";
                continue;
            }
            RebuildResult plain = Rebuild(c.files[i].bytes, given->second);
            ASSERT_EQ(plain.result, 0);
            EXPECT_EQ(got, plain.output);
        }
        for (const auto& item : fs::directory_iterator(temp.Path())) {
            const std::string name = item.path().filename().string();
            EXPECT_TRUE(name == "Fonts.assetbundle" || name == "Fonts.assetbundle_bak" ||
                        name == "Fonts.assetbundle_packed" || name == "Fonts.assetbundle_unpak")
                << name << " left beside the bundle";
        }
    }
}

// When both numbers are 0, the bundle is cut to its first 30 bytes instead.
struct Fault {
    const char* what;
    size_t cut;      // bytes cut off the end
    size_t flipAt;   // from the end, 0 for none
};

TEST(BundleRebuild, RefusesADamagedBundleAndLeavesItAsItWas) {
    const Fault faults[] = {
        {"cut short", 10, 0},
        {"damaged LZMA data", 0, 12},
        {"cut inside its header", 0, 0},
    };
    for (const Fault& f : faults) {
        SCOPED_TRACE(f.what);
        TempFolder temp("ostrak-bundle-rebuild");
        const std::string bundle = temp.File("Fonts.assetbundle");
        Bytes bytes = BuildBundle(BuiltBundleKind::Web, {{"CAB-a", TableAndFontFile("ID;EN\r\none\r\n")}}).bytes;
        if (f.cut) bytes.resize(bytes.size() - f.cut);
        if (f.flipAt) bytes[bytes.size() - f.flipAt] ^= 0xFF;
        if (!f.cut && !f.flipAt) bytes.resize(30);
        WriteFileInFolders(bundle, bytes);
        WriteFileInFolders(fs::path(bundle + "_unpak") / "0_table.xml", ToBytes(kBom + "ID;EN\r\nx\r\n"));
        EXPECT_EQ(RunPacker({"-in", bundle}).exitCode, 1);
        EXPECT_EQ(ReadFileBytes(bundle), bytes);
        size_t files = 0;
        for (const auto& item : fs::directory_iterator(temp.Path())) files += item.is_regular_file();
        EXPECT_EQ(files, 1u) << "nothing written beside the bundle";
    }
}
}  // namespace

namespace {
// The fields describe what happens between two packs of the same path, and which bytes the backup
// must hold after the second.
struct Origin {
    const char* what;
    bool recordKept;     // the record of the first pack stays
    bool update;         // a newer bundle is put in place of the rebuild
    bool fromOriginal;   // the second pack's backup is the first original
};

// Without its record the pack still tells its own rebuild of a bundle from a
// newer one (a game update) by what a rebuild keeps.
TEST(BundleRebuild, TellsItsOwnRebuildFromANewerBundle) {
    const Origin origins[] = {
        {"its own rebuild, the record kept", true, false, true},
        {"its own rebuild, the record gone", false, false, true},
        {"an update, the record kept", true, true, false},
        {"an update, the record gone", false, true, false},
    };
    for (const Origin& o : origins) {
        SCOPED_TRACE(o.what);
        TempFolder temp("ostrak-bundle-rebuild");
        const std::string bundle = temp.File("Fonts.assetbundle");
        const Bytes first = BuildBundle(BuiltBundleKind::Web, {{"CAB-a", TableAndFontFile("ID;EN\r\none\r\n")}}).bytes;
        const Bytes update = BuildBundle(BuiltBundleKind::Web, {{"CAB-a", TableAndFontFile("ID;EN\r\none\r\n")},
                                                                {"Assembly-CSharp.dll", Bytes(30, 1)}}).bytes;
        WriteFileInFolders(bundle, first);
        WriteFileInFolders(fs::path(bundle + "_unpak") / "0_table.xml", ToBytes(kBom + "ID;EN\r\nx\r\n"));
        ASSERT_EQ(RunPacker({"-in", bundle}).exitCode, 0);
        if (!o.recordKept) fs::remove(bundle + "_packed");
        if (o.update) WriteFileInFolders(bundle, update);
        ASSERT_EQ(RunPacker({"-in", bundle}).exitCode, 0);
        EXPECT_EQ(ReadFileBytes(bundle + "_bak"), o.fromOriginal ? first : update);
    }
}
}  // namespace

namespace {
// A serialized file may begin with any bytes, a bundle's signature among
// them (its first two size fields, which the reader does not hold it to): it
// still packs as the asset file it is.
TEST(BundleRebuild, PacksASerializedFileThatBeginsLikeABundle) {
    Bytes asset = TableAndFontFile("ID;EN\r\none\r\n");
    const std::string signature = "UnityWeb";
    std::copy(signature.begin(), signature.end(), asset.begin());
    const Replacements files = {{"0_table.xml", ToBytes(kBom + "ID;EN\r\nx\r\n")}};
    RebuildResult plain = Rebuild(asset, files);
    ASSERT_EQ(plain.result, 0) << plain.error;
    TempFolder temp("ostrak-bundle-rebuild");
    const std::string path = temp.File("resources.assets");
    WriteFileInFolders(path, asset);
    WriteFileInFolders(fs::path(path + "_unpak") / "0_table.xml", files[0].second);
    ASSERT_EQ(RunPacker({"-in", path}).exitCode, 0);
    EXPECT_EQ(ReadFileBytes(path), plain.output);
}
}  // namespace

namespace {
// The rebuilt inner file goes into the container from its scratch file: one
// that cannot be opened again fails the pack, never becomes an empty inner
// file of a bundle reported as packed.
bool FailReopenOfFirstInnerFile(const char* name, UINT flags, CFileException& error) {
    const std::string path(name), scratch = "_new_0";
    if ((flags & (CFile::modeWrite | CFile::modeReadWrite)) != 0 || path.size() < scratch.size() ||
        path.compare(path.size() - scratch.size(), scratch.size(), scratch) != 0)
        return false;
    error = CFileException(CFileException::sharingViolation);
    return true;
}

TEST(BundleRebuild, FailsWhereARebuiltInnerFileCannotBeOpenedAgain) {
    TempFolder temp("ostrak-bundle-rebuild");
    const std::string bundle = temp.File("Fonts.assetbundle");
    const Bytes original = BuildBundle(BuiltBundleKind::Web, {{"CAB-a", TableAndFontFile("ID;EN\r\none\r\n")}}).bytes;
    WriteFileInFolders(bundle, original);
    WriteFileInFolders(fs::path(bundle + "_unpak") / "0_table.xml", ToBytes(kBom + "ID;EN\r\nx\r\n"));
    testing::internal::CaptureStderr();
    SetOpenFaultForTests(FailReopenOfFirstInnerFile);
    const int exitCode = RunPacker({"-in", bundle}).exitCode;
    SetOpenFaultForTests(nullptr);
    const std::string errors = testing::internal::GetCapturedStderr();
    EXPECT_EQ(exitCode, 1);
    EXPECT_NE(errors.find("could not be opened again"), std::string::npos) << errors;
    EXPECT_EQ(ReadFileBytes(bundle), original);
    for (const auto& item : fs::directory_iterator(temp.Path())) {
        const std::string name = item.path().filename().string();
        EXPECT_TRUE(name == "Fonts.assetbundle" || name == "Fonts.assetbundle_unpak") << name << " left beside the bundle";
    }
}
}  // namespace

namespace {
// The seam fails the given open of the bundle's own name, counting from 1; 0 only counts.
int g_failBundleOpen = 0;
int g_bundleOpens = 0;
bool FailOneBundleOpen(const char* name, UINT, CFileException& error) {
    const std::string path(name), own = "Fonts.assetbundle";
    if (path.size() < own.size() || path.compare(path.size() - own.size(), own.size(), own) != 0) return false;
    if (++g_bundleOpens != g_failBundleOpen) return false;
    error = CFileException(CFileException::sharingViolation);
    return true;
}

// A newer bundle (a game update) in place of the rebuild, held by a scanner
// at one of the opens by which the pack judges it, each in turn, with the
// record and without: the pack fails with the cause, the update in place, or
// takes the update for the backup; never is the update rebuilt away.
TEST(BundleRebuild, AHeldUpdateIsNeverRebuiltAway) {
    const Bytes first = BuildBundle(BuiltBundleKind::Web, {{"CAB-a", TableAndFontFile("ID;EN\r\none\r\n")}}).bytes;
    const Bytes update = BuildBundle(BuiltBundleKind::Web, {{"CAB-a", TableAndFontFile("ID;EN\r\none\r\n")},
                                                            {"Assembly-CSharp.dll", Bytes(30, 1)}}).bytes;
    for (bool recordKept : {true, false}) {
        int opens = 0;
        for (int number = 0; number == 0 || number <= opens; ++number) {
            SCOPED_TRACE(std::string(recordKept ? "record kept" : "record gone") + ", the open that fails: " +
                         std::to_string(number));
            TempFolder temp("ostrak-bundle-rebuild");
            const std::string bundle = temp.File("Fonts.assetbundle");
            WriteFileInFolders(bundle, first);
            WriteFileInFolders(fs::path(bundle + "_unpak") / "0_table.xml", ToBytes(kBom + "ID;EN\r\nx\r\n"));
            ASSERT_EQ(RunPacker({"-in", bundle}).exitCode, 0);
            if (!recordKept) fs::remove(bundle + "_packed");
            WriteFileInFolders(bundle, update);
            g_failBundleOpen = number;
            g_bundleOpens = 0;
            testing::internal::CaptureStderr();
            SetOpenFaultForTests(FailOneBundleOpen);
            const int exitCode = RunPacker({"-in", bundle}).exitCode;
            SetOpenFaultForTests(nullptr);
            const std::string errors = testing::internal::GetCapturedStderr();
            if (number == 0) {
                ASSERT_EQ(exitCode, 0) << errors;
                opens = g_bundleOpens;
                ASSERT_GT(opens, 0);
            } else if (exitCode != 0) {
                EXPECT_EQ(ReadFileBytes(bundle), update) << "a failed pack changed the update";
                EXPECT_NE(errors.find("another program holds the file"), std::string::npos) << errors;
            }
            EXPECT_FALSE(fs::exists(bundle + "_new"));
            EXPECT_TRUE(exitCode != 0 || ReadFileBytes(bundle + "_bak") == update) << "the update was rebuilt away";
            ASSERT_EQ(RunPacker({"-in", bundle}).exitCode, 0);
            EXPECT_EQ(ReadFileBytes(bundle + "_bak"), update) << "the pack after the fault lost the update";
        }
    }
}
}  // namespace

// The patch description: a table of patch.ini texts with their refusals (the
// line and the reason) and its plain form read back to the same values; a
// described patch folder packed, listed, extracted and packed again; what
// qimbal-pack refuses of such a folder; and the built-in payload, byte for
// byte what it always was.
#include "ArchiveReader.h"
#include "PackFixture.h"
#include "PatchDescription.h"
#include "PayloadResource.h"
#include "PayloadWriter.h"
#include "PeImage.h"

#include <zlib.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <map>

namespace fs = std::filesystem;

namespace {
// The text covers what the reader has to cope with at once: a byte order mark, CRLF, both comment
// signs, both kinds of slash, an indented line and a value with a literal backslash and n. Adding
// or removing a line shifts the line number that the first test expects.
const char kExample[] =
    "\xEF\xBB\xBF; the description of a patch\r\n"
    "[patch]\r\n"
    "title = Ludum Thirty          ; the game's display title\r\n"
    "version = 1.2\r\n"
    "marker = WindowsPlayer_Data\\mainData    # proves the game folder\r\n"
    "web_page = https://example.org/patch#top\r\n"
    "caption = \xE6\x9F\x90\xE6\x9F\x90\xE6\xB1\x89\xE5\x8C\x96\xE7\xBB\x84\r\n"
    "credits = a\\nb\r\n"
    "\r\n"
    "[rebuild]\r\n"
    "WindowsPlayer_Data/mainData\r\n"
    "  WindowsPlayer_Data\\sharedassets0.assets  ; fonts\r\n";

TEST(PatchDescription, ReadsTheKeysAndTheAssetFilesInOrder) {
    PatchDescription d;
    std::string error;
    ASSERT_TRUE(ReadPatchDescription(kExample, d, error)) << error;
    // The comment and the blanks before it are cut off, although the comment holds an apostrophe
    // and further words.
    EXPECT_EQ(d.title.value, "Ludum Thirty");
    EXPECT_EQ(d.version.value, "1.2");
    // Backslashes are turned into slashes, so both spellings name the same archive entry.
    EXPECT_EQ(d.marker.value, "WindowsPlayer_Data/mainData");
    // A '#' inside a value, with no blank before it, belongs to the value; the one after the
    // marker follows blanks and starts a comment.
    EXPECT_EQ(d.webPage.value, "https://example.org/patch#top");
    EXPECT_EQ(d.caption.value, "\xE6\x9F\x90\xE6\x9F\x90\xE6\xB1\x89\xE5\x8C\x96\xE7\xBB\x84");
    // The value keeps the two characters backslash and n as written; CreditsText turns them into a
    // CRLF line end.
    EXPECT_EQ(CreditsText(d), "a\r\nb");
    // An optional key that is not in the text is told by Given().
    EXPECT_FALSE(d.background.Given());
    ASSERT_EQ(d.rebuild.size(), 2u);
    EXPECT_EQ(d.rebuild[0].value, "WindowsPlayer_Data/mainData");
    EXPECT_EQ(d.rebuild[1].value, "WindowsPlayer_Data/sharedassets0.assets");
    EXPECT_EQ(d.rebuild[1].line, 12);
    // The repacker's folder is taken from the first asset file, so the order of the [rebuild]
    // lines matters.
    EXPECT_EQ(RepackerEntryName(d), "WindowsPlayer_Data/Ostrak.exe");

    // The plain form reads back to the same values and writes the same text.
    std::string plain = WritePatchDescription(d);
    PatchDescription again;
    ASSERT_TRUE(ReadPatchDescription(plain, again, error)) << error;
    // The plain form has to be stable: reading and writing it once more changes nothing. Comparing
    // texts covers all that the writer puts out, and the two values below are those whose spelling
    // is most easily changed, a path with slashes and an escaped line end.
    EXPECT_EQ(WritePatchDescription(again), plain);
    EXPECT_EQ(again.marker.value, d.marker.value);
    EXPECT_EQ(again.credits.value, d.credits.value);
}

TEST(PatchDescription, RefusesWithTheLineAndTheReason) {
    const std::string head = "[patch]\ntitle = T\nversion = 1\nmarker = D/m\n";  // lines 1-4
    const std::string tail = "[rebuild]\nD/a.assets\n";                           // lines 5-6
    // Each text has one fault. A missing key is reported at the last line, as it is known only
    // once the text has ended. In the two cases that are not UTF-8, the message names neither a
    // line nor the unknown key title2: the whole text is checked before its lines are read. Paths
    // are quoted with slashes even when given with backslashes, so C:\m appears as "C:/m".
    const struct {
        const char* what;
        std::string text;
        const char* refusal;  // the whole start of the message
    } cases[] = {
        {"an unknown key", head + "titel = x\n" + tail, "line 5: unknown key \"titel\""},
        {"a key twice", head + "title = U\n" + tail, "line 5: the key title comes twice (first on line 2)"},
        {"a key without a value", head + "caption =\n" + tail, "line 5: the key caption has no value"},
        {"a line that is no key", head + "just words\n" + tail, "line 5: \"just words\" is no key = value line"},
        {"an unknown section", head + "[files]\n" + tail, "line 5: unknown section [files]"},
        {"a section twice", head + tail + "[patch]\n", "line 7: the section [patch] comes twice"},
        {"a line before any section", "title = T\n" + head + tail, "line 1: \"title = T\" stands before any section"},
        {"a missing title", "[patch]\nversion = 1\nmarker = D/m\n" + tail,
         "line 5 (the end): [patch] has no title = line"},
        {"a missing marker", "[patch]\ntitle = T\nversion = 1\n" + tail, "line 5 (the end): [patch] has no marker"},
        {"no [patch] section", tail, "line 2 (the end): no [patch] section"},
        {"no asset file", head + "[rebuild]\n; none yet\n", "line 6 (the end): no asset file to rebuild"},
        {"a marker outside the game folder", "[patch]\ntitle = T\nversion = 1\nmarker = ../m\n" + tail,
         "line 4: \"../m\": the name climbs out of the game folder"},
        {"a marker with a drive", "[patch]\ntitle = T\nversion = 1\nmarker = C:\\m\n" + tail,
         "line 4: \"C:/m\": the name holds ':'"},
        {"an asset file that is a folder", head + "[rebuild]\nD/\n", "line 6: \"D/\" names a folder"},
        {"an asset file twice", head + tail + "d/A.assets\n", "line 7: \"D/a.assets\" and \"d/A.assets\" differ only in case"},
        {"an asset file with a non-ASCII name", head + "[rebuild]\nD/\xE4\xB8\x80.assets\n",
         "line 6: \"D/\xE4\xB8\x80.assets\": the name holds a byte outside printable ASCII"},
        {"a control character", head + "credits = a\tb\x01\n" + tail, "line 5: the value of credits holds a control"},
        {"text that is not UTF-8", head + "title2 = \xFF\n" + tail, "the text is not UTF-8"},
        {"a surrogate", head + "title2 = \xED\xA0\x80\n" + tail, "the text is not UTF-8"},
        // The payload adds to an asset file's path: "_unpak/", and the repacker beside the first.
        {"a replacement folder past the limit", head + "[rebuild]\nD/" + std::string(251, 'a') + "\n",
         "line 6: \"D/aaaa"},
        {"a repacker past the limit", head + "[rebuild]\n" + std::string(249, 'd') + "/a\n", "line 6: \"dddd"},
    };
    for (const auto& c : cases) {
        // A fresh description for each case keeps values of the one before from filling a missing
        // key.
        PatchDescription d;
        std::string error;
        EXPECT_FALSE(ReadPatchDescription(c.text, d, error)) << c.what;
        // Comparing from position 0 over the refusal's length tests the start of the message, so
        // the wording behind it may change freely.
        EXPECT_EQ(error.compare(0, std::strlen(c.refusal), c.refusal), 0) << c.what << ": " << error;
    }
    PatchDescription d;
    std::string error;
    // "D/" and 251 letters are 253 bytes, and "_unpak/" adds 7 to make 260, one past the limit.
    // The asset path alone would fit; it is the folder made from it that does not.
    EXPECT_FALSE(ReadPatchDescription(head + "[rebuild]\nD/" + std::string(251, 'a') + "\n", d, error));
    EXPECT_NE(error.find("its replacement folder \"D/" + std::string(251, 'a') + "_unpak/\""), std::string::npos) << error;
    EXPECT_NE(error.find("260 bytes long; the installer reads at most 259"), std::string::npos) << error;
    // Here the replacement folder fits with 249 + 2 + 7 = 258 bytes, but the repacker's path, 249
    // + 11 for "/Ostrak.exe", comes to 260.
    EXPECT_FALSE(ReadPatchDescription(head + "[rebuild]\n" + std::string(249, 'd') + "/a\n", d, error));
    EXPECT_NE(error.find("the repacker beside it \"" + std::string(249, 'd') + "/Ostrak.exe\""), std::string::npos) << error;
    // The longest paths that fit are taken.
    EXPECT_TRUE(ReadPatchDescription(head + "[rebuild]\nD/" + std::string(250, 'a') + "\n" + std::string(248, 'd') + "/a\n",
                                     d, error))
        << error;
}

// Values that start with a comment's sign, given right after the '=', are
// written so that they read back the same.
TEST(PatchDescription, ValuesThatStartWithACommentSignReadBack) {
    PatchDescription d;
    std::string error;
    ASSERT_TRUE(ReadPatchDescription("[patch]\ntitle =#1 Fan Translation\nversion =;2\nmarker = D/m\n"
                                     "credits =# a\n[rebuild]\nD/a.assets\n",
                                     d, error))
        << error;
    // A sign straight after '=' is part of the value, while one after a blank would start a
    // comment. A writer that put a blank after '=' would thus lose the whole value when it is read
    // again.
    EXPECT_EQ(d.title.value, "#1 Fan Translation");
    PatchDescription again;
    ASSERT_TRUE(ReadPatchDescription(WritePatchDescription(d), again, error)) << error;
    EXPECT_EQ(again.title.value, "#1 Fan Translation");
    EXPECT_EQ(again.version.value, ";2");
    // The blank inside the value is kept as well, although a sign stands before it.
    EXPECT_EQ(again.credits.value, "# a");
}

// A fixed stand-in for the repacker, so that the payload's bytes are fixed too.
class DescribedPackTest : public PackTest {
protected:
    void SetUp() override {
        // The base class comes first, as it sets the work folder that described lies in.
        PackTest::SetUp();
        described = work + "/described";
        Put("patch.ini",
            "[patch]\ntitle = Ludum Thirty\nversion = 1.2\nmarker = Ld30_Data/mainData\n"
            "[rebuild]\nLd30_Data/mainData\nLd30_Data/sharedassets0.assets\nLd30_Data/level1\n");
        Put("Ld30_Data/mainData_unpak/2_texts.xml", "ID;EN\r\n");
        Put("Ld30_Data/sharedassets0.assets_unpak/3_font.font", "font");
        Put("Ld30_Data/level1_unpak/1_tex.dds", "dds");
        Put("Ld30_Data/level1_unpak/4_type_114", "object");
        // This file and .DS_Store are clutter that the packer has to leave out and mention; they
        // must not turn up among the entries, not even inside a replacement folder.
        Put("Ld30_Data/level1_unpak/Thumbs.db", "thumbnails");
        Put("Ld30_Data/StreamingAssets/intro.txt", "plain");
        Put(".DS_Store", "finder");
    }
    void Put(const std::string& name, const std::string& text) {
        fs::path path = described + "/" + name;
        // Parent folders are made on the way, and a file that exists is overwritten, which lets a
        // test swap the whole patch.ini after SetUp.
        fs::create_directories(path.parent_path());
        WriteFileBytes(path.string(), Bytes(text.begin(), text.end()));
    }
    int PackDescribed(const std::string& folder, const std::string& target) {
        // The result is the program's exit code, 0 or 1 in these tests; its messages are left in
        // out and err.
        return Run({folder, "-o", target, "--installer", installer, "--repacker", repacker});
    }
    Bytes PayloadOf(const std::string& program) {
        PeImage image;
        Bytes payload;
        std::string error;
        // EXPECT is used because ASSERT needs a function that returns void. The && skips the
        // resource when the program itself could not be read, and the payload then comes back
        // empty.
        EXPECT_TRUE(image.Read(ReadFileBytes(program), error) && ReadPayloadResource(image, payload, error)) << error;
        return payload;
    }

    std::string described;
};

TEST_F(DescribedPackTest, PacksListsAndExtractsForPackingAgain) {
    ASSERT_EQ(PackDescribed(described, output), 0) << err;
    EXPECT_NE(out.find("Thumbs.db: left out: a file that file managers leave"), std::string::npos) << out;
    EXPECT_NE(out.find(".DS_Store: left out"), std::string::npos) << out;

    Bytes payload = PayloadOf(output);
    std::vector<ArchiveEntry> entries;
    std::string error;
    ASSERT_TRUE(ReadArchiveEntries(payload, entries, error)) << error;
    // The attributes are the Windows bits: 0x10 folder, 0x20 archive, 0x02 hidden. Replacement
    // folders are thus 0x12 and their files 0x22, while a plain file stays visible with 0x20. The
    // description comes first and the repacker last; between them names go in byte order, which
    // puts "StreamingAssets" before "level1_unpak" since capitals sort before small letters.
    const std::pair<const char*, unsigned> expected[] = {
        {"patch.ini", 0x22},
        {"Ld30_Data/", 0x10},
        {"Ld30_Data/StreamingAssets/", 0x10},
        {"Ld30_Data/StreamingAssets/intro.txt", 0x20},
        {"Ld30_Data/level1_unpak/", 0x12},
        {"Ld30_Data/level1_unpak/1_tex.dds", 0x22},
        {"Ld30_Data/level1_unpak/4_type_114", 0x22},
        {"Ld30_Data/mainData_unpak/", 0x12},
        {"Ld30_Data/mainData_unpak/2_texts.xml", 0x22},
        {"Ld30_Data/sharedassets0.assets_unpak/", 0x12},
        {"Ld30_Data/sharedassets0.assets_unpak/3_font.font", 0x22},
        {"Ld30_Data/Ostrak.exe", 0x22},
    };
    // The sizes must agree before the loop, which uses one index for both lists.
    ASSERT_EQ(entries.size(), std::size(expected));
    for (size_t i = 0; i < entries.size(); ++i) {
        EXPECT_EQ(entries[i].name, expected[i].first);
        EXPECT_EQ(entries[i].attributes, expected[i].second) << entries[i].name;
    }

    // SetUp's patch.ini is already in the plain form, so listing and extracting must give exactly
    // its text.
    const std::string plain = "[patch]\ntitle = Ludum Thirty\nversion = 1.2\nmarker = Ld30_Data/mainData\n"
                              "[rebuild]\nLd30_Data/mainData\nLd30_Data/sharedassets0.assets\nLd30_Data/level1\n";
    ASSERT_EQ(Run({"--list", output}), 0) << err;
    EXPECT_NE(out.find("\npatch.ini:\n" + plain), std::string::npos) << out;

    std::string extracted = work + "/extracted";
    ASSERT_EQ(Run({"--extract", output, extracted}), 0) << err;
    Bytes ini = ReadFileBytes(extracted + "/patch.ini");
    EXPECT_EQ(std::string(ini.begin(), ini.end()), plain);
    // The repacker is not extracted because the packer adds it itself and refuses a patch folder
    // that holds a file in its place.
    EXPECT_FALSE(fs::exists(extracted + "/Ld30_Data/Ostrak.exe"));
    ASSERT_EQ(PackDescribed(extracted, work + "/out/again.exe"), 0) << err;
    // The same payload after a full round shows that neither extraction nor the second packing
    // loses names, attributes or contents. EXPECT_TRUE keeps a failure from printing both payloads
    // in full.
    EXPECT_TRUE(PayloadOf(work + "/out/again.exe") == payload);
}

TEST_F(DescribedPackTest, RefusesWithTheLineAndTheReasonWritingNothing) {
    // Each edit makes one change to the folder that SetUp lays out. The edits are stored as
    // functions because they may run only after that folder has been made anew for their case.
    const struct {
        const char* what;
        std::function<void()> edit;
        const char* refusal;
    } cases[] = {
        {"an asset file without its replacement folder",
         [&] { fs::remove_all(described + "/Ld30_Data/level1_unpak"); },
         "patch.ini: line 8: Ld30_Data/level1 has no replacement folder Ld30_Data/level1_unpak/"},
        {"a replacement folder that no line names", [&] { Put("Ld30_Data/level2_unpak/1_x.dds", "x"); },
         "patch.ini: line 5: the folder Ld30_Data/level2_unpak/ is the replacement folder of Ld30_Data/level2, "
         "which no [rebuild] line names"},
        {"the asset file itself", [&] { Put("Ld30_Data/mainData", "x"); },
         "patch.ini: line 6: Ld30_Data/mainData is rebuilt by the repacker"},
        {"a folder inside a bundle's inner-file folder",
         [&] { Put("Ld30_Data/mainData_unpak/CAB-a/more/1_x.xml", "x"); },
         "mainData_unpak/CAB-a/more: a folder inside the folder of a bundle's inner file"},
        {"a file at the repacker's place", [&] { Put("Ld30_Data/Ostrak.exe", "x"); },
         "Ostrak.exe: the payload puts the repacker there"},
        // Copied along with the game's data folder, where Windows hides them: the
        // installer would write them over the player's backup, the only original.
        {"the repacker's backup of an asset file", [&] { Put("Ld30_Data/level1_bak", "x"); },
         "level1_bak: the repacker keeps its own file beside Ld30_Data/level1 under this name (\"_bak\""},
        {"the repacker's record, in another case", [&] { Put("Ld30_Data/MainData_Packed", "x"); },
         "MainData_Packed: the repacker keeps its own file beside Ld30_Data/mainData"},
        {"a rebuild in the making", [&] { Put("Ld30_Data/sharedassets0.assets_bak_new", "x"); }, "(\"_bak_new\""},
        {"a bundle's scratch file", [&] { Put("Ld30_Data/level1_3", "x"); }, "(\"_3\""},
        {"an installer's aside", [&] { Put("Ld30_Data/StreamingAssets/intro.txt.qimbal-kept2", "x"); },
         "intro.txt.qimbal-kept2: the installer keeps a game file's original under such a name"},
        // The installer reads names in the player's code page: the refusal says how to name the file instead.
        {"a plain file with a Chinese name", [&] { Put("\xE6\xB1\x89\xE5\x8C\x96\xE8\xAF\xB4\xE6\x98\x8E.txt", "x"); },
         "name the file with ASCII letters, digits and punctuation, such as \"readme.txt\""},
        {"an installer's second name", [&] { Put("Ld30_Data/level1_bak.qimbal-link", "x"); },
         "the installer keeps a game file's original under such a name"},
        {"a missing background",
         [&] { Put("patch.ini", "[patch]\ntitle = T\nversion = 1\nmarker = m\nbackground = art.bmp\n"
                                "[rebuild]\nLd30_Data/mainData\nLd30_Data/sharedassets0.assets\nLd30_Data/level1\n"); },
         "patch.ini: line 5: the background art.bmp is not a file of the patch folder"},
        {"an unknown key", [&] { Put("patch.ini", "[patch]\nname = T\n"); }, "patch.ini: line 2: unknown key \"name\""},
    };
    for (const auto& c : cases) {
        // The framework has already called SetUp before the first case and calls TearDown once
        // more after the last, so both have to bear being called repeatedly. Without the fresh
        // folder, the faults of earlier cases would pile up and the first one found would hide the
        // others.
        SetUp();
        c.edit();
        EXPECT_EQ(PackDescribed(described, output), 1) << c.what << ": " << out;
        EXPECT_NE(err.find(c.refusal), std::string::npos) << c.what << ": " << err;
        // A refusal must come before anything is written; a program left behind could be taken for
        // a finished one.
        EXPECT_FALSE(fs::exists(output)) << c.what;
        TearDown();
    }
}

// A bundle of several serialized files has a folder for each inside its
// replacement folder, which the repacker reads as that inner file's: carried
// hidden, as the replacement folder and its files are, and extracted back.
TEST_F(DescribedPackTest, CarriesTheFoldersOfABundlesInnerFiles) {
    // One folder level below the replacement folder is allowed, for the inner files. A further
    // level is refused, as the case with CAB-a/more shows.
    Put("Ld30_Data/level1_unpak/CAB-level/2_type_-2", "script");
    Put("Ld30_Data/level1_unpak/CAB-shared/1_common.xml", "text");
    ASSERT_EQ(PackDescribed(described, output), 0) << err;
    std::vector<ArchiveEntry> entries;
    std::string error;
    ASSERT_TRUE(ReadArchiveEntries(PayloadOf(output), entries, error)) << error;
    // A map is enough because order is not at issue here. A missing entry reads as 0, which
    // matches none of the expected values, so it fails the test too.
    std::map<std::string, unsigned> attributes;
    for (const ArchiveEntry& entry : entries) attributes[entry.name] = entry.attributes;
    EXPECT_EQ(attributes["Ld30_Data/level1_unpak/CAB-level/"], 0x12u);
    EXPECT_EQ(attributes["Ld30_Data/level1_unpak/CAB-level/2_type_-2"], 0x22u);
    EXPECT_EQ(attributes["Ld30_Data/level1_unpak/CAB-shared/"], 0x12u);
    EXPECT_EQ(attributes["Ld30_Data/level1_unpak/CAB-shared/1_common.xml"], 0x22u);
    std::string extracted = work + "/extracted";
    ASSERT_EQ(Run({"--extract", output, extracted}), 0) << err;
    EXPECT_TRUE(ReadFileBytes(extracted + "/Ld30_Data/level1_unpak/CAB-level/2_type_-2") == Bytes({'s', 'c', 'r', 'i', 'p', 't'}));
}

// A BMP file: 14 + 40 bytes of headers, then rows of 3 bytes a pixel padded to 4.
Bytes Bmp(int32_t width, int32_t height, uint16_t bits = 24, uint32_t compression = 0, uint32_t infoSize = 40) {
    // A row is rounded up to a multiple of 4: 390 pixels of 24 bits are 1170 bytes, stored as
    // 1172, and 440 rows make 515680. A negative height, which stands for rows from the top down,
    // counts by its absolute value here but is written as it is.
    const uint32_t row = (uint32_t(width) * bits / 8 + 3) & ~3u, pixels = row * uint32_t(height < 0 ? -height : height);
    Bytes bmp = {'B', 'M'};
    // BMP numbers are little-endian; shifting the bytes out gives that order on any machine.
    auto u32 = [&bmp](uint32_t v) { for (int i = 0; i < 4; ++i) bmp.push_back(uint8_t(v >> (8 * i))); };
    auto u16 = [&bmp](uint16_t v) { bmp.push_back(uint8_t(v)); bmp.push_back(uint8_t(v >> 8)); };
    u32(54 + pixels); u32(0); u32(54);
    // infoSize is merely written into the header, which stays 40 bytes long whatever it says. That
    // makes a file that claims a newer header without having one.
    u32(infoSize); u32(uint32_t(width)); u32(uint32_t(height)); u16(1); u16(bits); u32(compression);
    u32(pixels); u32(2835); u32(2835); u32(0); u32(0);
    // The pattern changes from byte to byte, so shifted or cut pixels do not compare equal as they
    // would in a plain colour.
    for (uint32_t i = 0; i < pixels; ++i) bmp.push_back(uint8_t(i * 7));
    return bmp;
}

const Bytes* BitmapOf(const std::vector<FlatResource>& resources) {
    // Type 2 is the bitmap type of Windows resources, and 133 is the number of the window's
    // picture. The pointer leads into the caller's list, so that list must stay alive and
    // unchanged while it is used; null means there is no such picture.
    for (const FlatResource& r : resources)
        if (r.type.isNumber && r.type.number == 2 && r.name.isNumber && r.name.number == 133) return &r.data;
    return nullptr;
}

TEST_F(DescribedPackTest, TheBackgroundReplacesTheWindowsPictureAndComesBackOnExtract) {
    Put("patch.ini", "[patch]\ntitle = T\nversion = 1\nmarker = m\nbackground = art/window.bmp\n"
                     "[rebuild]\nLd30_Data/mainData\nLd30_Data/sharedassets0.assets\nLd30_Data/level1\n");
    Bytes bmp = Bmp(390, 440);
    fs::create_directories(described + "/art");
    WriteFileBytes(described + "/art/window.bmp", bmp);
    ASSERT_EQ(PackDescribed(described, output), 0) << err;
    // Both lists are kept in variables because the pointers from BitmapOf point into them.
    std::vector<FlatResource> packed = ProgramResources(output), unpacked = ProgramResources(installer);
    const Bytes* bitmap = BitmapOf(packed);
    ASSERT_NE(bitmap, nullptr);
    // A resource holds the bitmap without the 14 bytes of the file header, so the comparison
    // starts behind them.
    EXPECT_TRUE(*bitmap == Bytes(bmp.begin() + 14, bmp.end()));  // as resource compilers keep a bitmap
    const Bytes* original = BitmapOf(unpacked);
    ASSERT_NE(original, nullptr);
    // The installer's own picture must differ from the test's, or the check above would also pass
    // if nothing had been replaced.
    EXPECT_FALSE(*original == *bitmap);

    std::string extracted = work + "/extracted";
    ASSERT_EQ(Run({"--extract", output, extracted}), 0) << err;
    // Extraction has to put the 14 header bytes back in front, to the byte, for the file to be
    // usable as a background again.
    EXPECT_TRUE(ReadFileBytes(extracted + "/art/window.bmp") == bmp);
    ASSERT_EQ(PackDescribed(extracted, work + "/out/again.exe"), 0) << err;
    std::vector<FlatResource> first = ProgramResources(output), again = ProgramResources(work + "/out/again.exe");
    ASSERT_EQ(first.size(), again.size());
    // Here every resource is compared, not just the payload, since the background changes the
    // program outside the payload as well.
    for (size_t i = 0; i < first.size(); ++i) EXPECT_TRUE(first[i].data == again[i].data) << i;
}

TEST_F(DescribedPackTest, RefusesABackgroundThatIsNotTheWindowsPicture) {
    Bytes cut = Bmp(390, 440);
    // One byte less than the header announces is the smallest cut, 515679 bytes of pixels instead
    // of 515680.
    cut.resize(cut.size() - 1);
    // Apart from the file that is no BMP, each picture differs in one point from the accepted one,
    // 390 x 440 with 24 bits, so the reason in the message can be traced to that point.
    const struct {
        const char* what;
        Bytes bmp;
        const char* reason;
    } cases[] = {
        {"not a BMP", Bytes{'G', 'I', 'F', '8', '9', 'a'}, "not a BMP file"},
        {"another size", Bmp(400, 300), "it is 400 x 300 pixels; the window's picture is 390 x 440"},
        {"32 bits", Bmp(390, 440, 32), "it has 32 bits per pixel"},
        {"compressed", Bmp(390, 440, 24, 1), "it is compressed"},
        {"a newer header", Bmp(390, 440, 24, 0, 124), "its BMP header is of 124 bytes"},
        {"cut short", cut, "the file ends before its 515680 bytes of pixels"},
        {"rows top-down", Bmp(390, -440), "its rows are stored top-down"},
    };
    for (const auto& c : cases) {
        SetUp();
        Put("patch.ini", "[patch]\ntitle = T\nversion = 1\nmarker = m\nbackground = art.bmp\n"
                         "[rebuild]\nLd30_Data/mainData\nLd30_Data/sharedassets0.assets\nLd30_Data/level1\n");
        WriteFileBytes(described + "/art.bmp", c.bmp);
        EXPECT_EQ(PackDescribed(described, output), 1) << c.what;
        EXPECT_NE(err.find("patch.ini: line 5: the background is refused: "), std::string::npos) << c.what << ": " << err;
        EXPECT_NE(err.find(c.reason), std::string::npos) << c.what << ": " << err;
        EXPECT_FALSE(fs::exists(output)) << c.what;
        TearDown();
    }
}

// The payload of the sample patch data, with a fixed stand-in for the
// repacker (1,000 bytes of 'r'), as the packer wrote it before patches could
// be described (ostrak-payload of commit 658c273). A change of the sample
// data changes these figures too.
const size_t kBuiltInPayloadSize = 8756;
// The size and the checksum are a pair: a new size points to entries or contents added or lost,
// while the same size with another checksum means bytes changed in place.
const uLong kBuiltInPayloadCrc = 0x374ab9e4;

TEST_F(PackTest, BuiltInPayloadIsTheSameBytesAsBefore) {
    std::string stand_in = work + "/stand-in.exe";
    // The repacker is part of the payload, so its contents must be fixed for the figures to hold.
    WriteFileBytes(stand_in, Bytes(1000, 'r'));
    // The clutter is added on purpose: if it were packed, both figures would change, and leaving
    // it out must be reported in the notes.
    WriteFileBytes(patch + "/External/Thumbs.db", Bytes{1, 2});
    Bytes archive;
    std::string error;
    std::vector<std::string> notes;
    ASSERT_TRUE(BuildPayload(PayloadSources{patch, stand_in}, archive, error, &notes)) << error;
    EXPECT_EQ(archive.size(), kBuiltInPayloadSize);
    // The running checksum starts from 0, as zlib expects for the first block, and here the whole
    // archive is one block.
    EXPECT_EQ(crc32(0, archive.data(), uInt(archive.size())), kBuiltInPayloadCrc);
    // Exactly one note also shows that nothing else of the sample data was left out.
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_NE(notes[0].find("External/Thumbs.db: left out"), std::string::npos) << notes[0];
}
}  // namespace

// The demo game as the patch meets it: the text tables where the payload
// expects them, a class mix that exercises every rule's dispatch, and a file
// the repacker rebuilds faithfully.
#include "AssetPacker.h"
#include "AssetReading.h"
#include "DemoGame.h"
#include "DemoObjects.h"
#include "DemoReport.h"
#include "ResourcesAssets.h"
#include "TempFolder.h"
#include "TextTables.h"
#include "TypeTrees.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <set>
#include <sstream>
#include <vector>

namespace fs = std::filesystem;

namespace {
// Counts the ID column too: the header row checked below has ID and 13 languages.
const size_t kLanguageColumns = 14;

// Only CR LF ends a line, so a lone LF stays inside it. A last piece without CR LF gets a marker
// that makes comparisons fail: "a\r\nb" gives "a" and "b<no CR LF>". A text that ends in CR LF
// yields no empty last line, and an empty text yields no lines.
std::vector<std::string> SplitLines(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find("\r\n", start);
        if (end == std::string::npos) {
            lines.push_back(text.substr(start) + "<no CR LF>");
            break;
        }
        lines.push_back(text.substr(start, end - start));
        start = end + 2;
    }
    return lines;
}

// getline yields nothing after a final separator, so "a;b;" gives two columns while "a;;b" gives
// three. A row whose last language is empty therefore comes out one column short and fails the
// column count below.
std::vector<std::string> SplitColumns(const std::string& line) {
    std::vector<std::string> columns;
    std::stringstream in(line);
    std::string column;
    while (std::getline(in, column, ';')) columns.push_back(column);
    return columns;
}

// The table with its EN column replaced, as a translated payload table is made.
std::string TranslatedTable(const std::string& original) {
    std::string out;
    std::vector<std::string> lines = SplitLines(original);
    for (size_t i = 0; i < lines.size(); ++i) {
        std::vector<std::string> columns = SplitColumns(lines[i]);
        // Row 0 is the header and stays as it is. Every other row needs at least two columns,
        // since columns[1] is written without a check. Putting the id into the text makes each
        // row's translation different, so a mixed-up row would show; the spaces and non-ASCII
        // characters test that the bytes pass through unchanged.
        if (i > 0) columns[1] = "译 文 " + columns[0];
        for (size_t c = 0; c < columns.size(); ++c) out += (c ? ";" : "") + columns[c];
        out += "\r\n";
    }
    return out;
}

// Each test gets its own fixture object and SetUp writes the game again, so a test that repacks
// the asset file does not hand its result to the next one. A fatal failure in SetUp keeps the test
// body from running on a half-written game.
class DemoGameTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_folder = m_temp.Path();
        std::string error;
        ASSERT_TRUE(WriteDemoGame(m_folder.string(), error)) << error;
    }

    std::string Path(const char* relative) const { return (m_folder / relative).string(); }

    // Runs the repacker's pack command on the game's asset file, in this process.
    int Pack() {
        // The argument list points into this string, so it has to outlive the packer; being
        // declared first, it is destroyed last. It is not const because argv takes char*.
        std::string assets = Path(kDemoResourcesPath);
        std::vector<char*> argv = {const_cast<char*>("ostrak"), const_cast<char*>("-in"), &assets[0]};
        CAssetPacker packer(int(argv.size()), argv.data());
        return packer.ExitCode();
    }

    TempFolder m_temp{"ostrak-demogame"};
    fs::path m_folder;
};

TEST_F(DemoGameTest, WritesTheThreeFilesThePatchTouches) {
    EXPECT_GT(fs::file_size(Path(kDemoLangsPath)), 0u);
    Bytes fonts = ReadFileBytes(Path(kDemoFontsPath));
    // Stops the test here on a shorter file, because the next line reads nine bytes without a
    // check. The explicit length 9 keeps the NUL after "UnityWeb" in the expected string; without
    // it the literal would end at the NUL.
    ASSERT_GE(fonts.size(), 9u);
    EXPECT_EQ(std::string(fonts.begin(), fonts.begin() + 9), std::string("UnityWeb\0", 9));
    EXPECT_EQ(ReadFileBytes(Path(kDemoResourcesPath)), ResourcesAssetsFile());
}

TEST_F(DemoGameTest, SameBytesOnEveryRun) {
    // The second game goes into a subfolder of the first, so both sets of files exist side by side
    // and can be compared under the same relative paths.
    fs::path second = m_folder / "again";
    std::string error;
    ASSERT_TRUE(WriteDemoGame(second.string(), error)) << error;
    for (const char* file : {kDemoLangsPath, kDemoFontsPath, kDemoResourcesPath})
        EXPECT_EQ(ReadFileBytes(Path(file)), ReadFileBytes((second / file).string())) << file;
}

TEST_F(DemoGameTest, TextTablesSitAtTheirPositionsInThePayloadLayout) {
    ParsedAssets assets(ReadFileBytes(Path(kDemoResourcesPath)));
    // The keys are positions in the object table, the values the names stored in the objects
    // there. The size check below makes sure that a table added to TextTables() is added here too.
    const std::map<int, std::string> expected = {{372, "common"}, {382, "Texts"}, {391, "succes"}, {395, "Tutos"}};
    ASSERT_EQ(TextTables().size(), expected.size());
    for (const auto& position : expected) {
        SCOPED_TRACE(position.second);
        EXPECT_EQ(assets.Info(position.first).typeId, kClassTextAsset);
        Bytes object = assets.Object(position.first);
        // AlignedStringAt moves the offset past each string and its padding. A text asset is read
        // as name, text and an empty third string; the offset must then equal the object's size,
        // so leftover bytes fail the test.
        size_t offset = 0;
        EXPECT_EQ(AlignedStringAt(object, offset), position.second);
        std::string text = AlignedStringAt(object, offset);
        EXPECT_EQ(AlignedStringAt(object, offset), "");
        EXPECT_EQ(offset, object.size());

        EXPECT_NE(text.substr(0, 3), "\xEF\xBB\xBF") << "no byte-order mark";
        std::vector<std::string> lines = SplitLines(text);
        // Fatal, because lines[0] is read next; it also asks for at least one row after the
        // header, as the row loop would otherwise check nothing.
        ASSERT_GT(lines.size(), 1u);
        EXPECT_EQ(lines[0], "ID;EN;FR;GE;IT;SP;NL;PO;SW;RU;CN;JP;KR;PL");
        std::set<std::string> ids;
        for (size_t i = 1; i < lines.size(); ++i) {
            std::vector<std::string> columns = SplitColumns(lines[i]);
            ASSERT_EQ(columns.size(), kLanguageColumns) << lines[i];
            // insert reports false in second when the id is already in the set.
            EXPECT_TRUE(ids.insert(columns[0]).second) << "duplicate id " << columns[0];
            // An empty EN column has to be refused here, since the loop over its characters would
            // pass without checking one.
            ASSERT_FALSE(columns[1].empty()) << lines[i];
            // The unsigned type matters: where char is signed, a byte such as 0xE8 would be
            // negative and pass as less than 0x80.
            for (unsigned char c : columns[1]) EXPECT_LT(c, 0x80) << "EN holds English: " << columns[1];
        }
    }
    // Only these four carry the table names.
    for (uint32_t i = 0; i < assets.Count(); ++i) {
        // Skips the four expected positions themselves, so what remains are other text assets,
        // none of which may share a table's name.
        if (assets.Info(i).typeId != kClassTextAsset || expected.count(int(i))) continue;
        std::string name = ObjectName(assets.Object(i));
        for (const auto& position : expected) EXPECT_NE(name, position.second) << "at " << i;
    }
}

TEST_F(DemoGameTest, HoldsAMixOfClassesAndTextureFormats) {
    ParsedAssets assets(ReadFileBytes(Path(kDemoResourcesPath)));
    ASSERT_GE(assets.Count(), 400u);
    std::map<int32_t, int> classes;
    std::set<int32_t> formats;
    int textBoxes = 0, otherScripts = 0, withMips = 0, withoutMips = 0;
    for (uint32_t i = 0; i < assets.Count(); ++i) {
        ObjectInfo info = assets.Info(i);
        ++classes[info.typeId];
        Bytes object = assets.Object(i);
        // Scripts carry a negative type id, and only the class id says MonoBehaviour. They are
        // thus counted under their negative ids in classes, which is why the class list at the end
        // leaves them out and the two script counters stand in for it.
        if (info.typeId < 0) {
            EXPECT_EQ(info.classId, kClassMonoBehaviour);
            // The word at byte 16 tells text boxes (123) from other scripts, and reading it takes
            // 16 + 4 = 20 bytes.
            ASSERT_GE(object.size(), 20u);
            (ReadU32LE(object, 16) == 123 ? textBoxes : otherScripts)++;
        }
        if (info.typeId == kClassTexture2D) {
            // After the aligned name come width, height, data size and format at 0, 4, 8 and 12,
            // the mip-map byte at 16, the data size once more at 52 and the pixels from 56. Both
            // sizes hold the unpadded count, while the object's length includes the padding: 6
            // bytes of pixels are recorded as 6 and take (6 + 3) / 4 * 4 = 8.
            size_t fields = 0;
            AlignedStringAt(object, fields);
            uint32_t width = ReadU32LE(object, fields), height = ReadU32LE(object, fields + 4);
            int32_t format = int32_t(ReadU32LE(object, fields + 12));
            bool mipMap = object.at(fields + 16) != 0;
            formats.insert(format);
            (mipMap ? withMips : withoutMips)++;
            uint32_t pixels = TexturePixelSize(width, height, format, mipMap);
            EXPECT_EQ(ReadU32LE(object, fields + 8), pixels) << "texture " << i;
            EXPECT_EQ(ReadU32LE(object, fields + 52), pixels) << "texture " << i;
            // the engine pads the image data with zeros to a multiple of 4
            EXPECT_EQ(object.size(), fields + 56 + (pixels + 3) / 4 * 4) << "texture " << i;
        }
    }
    // Indexing the map adds a zero for a class that did not occur, so a missing class fails the
    // comparison instead of throwing.
    for (int32_t c : {kClassGameObject, kClassTransform, kClassMaterial, kClassTexture2D, kClassShader,
                      kClassTextAsset, kClassAudioClip, kClassFont})
        EXPECT_GT(classes[c], 0) << "class " << c;
    EXPECT_GT(textBoxes, 0);
    EXPECT_GT(otherScripts, 0);
    EXPECT_TRUE(formats.count(kFormatRGB24));
    EXPECT_TRUE(formats.count(kFormatARGB32));
    EXPECT_TRUE(formats.count(kFormatDXT1) || formats.count(kFormatDXT5));
    EXPECT_GT(withMips, 0);
    EXPECT_GT(withoutMips, 0);
}

TEST_F(DemoGameTest, RepackerRebuildsItByteIdenticalWithoutReplacements) {
    // Read into memory before packing, because Pack writes the result over the same path. No
    // "_unpak" folder exists in this test, so there is nothing to replace, and the file from
    // before must also be found as "_bak".
    Bytes original = ReadFileBytes(Path(kDemoResourcesPath));
    ASSERT_EQ(Pack(), 0);
    EXPECT_EQ(ReadFileBytes(Path(kDemoResourcesPath)), original);
    EXPECT_EQ(ReadFileBytes(Path(kDemoResourcesPath) + "_bak"), original);
}

TEST_F(DemoGameTest, RepackerPutsTranslatedTablesIntoTheirObjects) {
    ParsedAssets before(ReadFileBytes(Path(kDemoResourcesPath)));
    fs::path unpak = Path(kDemoResourcesPath) + "_unpak";
    fs::create_directories(unpak);
    std::map<uint32_t, std::string> translated;
    for (const TextTableInfo& table : TextTables()) {
        // The file name starts with the object's index, for example "372_common.xml" for the table
        // at 372. The same index is the key under which the text is kept for the comparison after
        // packing.
        std::string text = TranslatedTable(TextTable(table));
        translated[uint32_t(table.index)] = text;
        WriteFileBytes((unpak / (std::to_string(table.index) + "_" + table.name + ".xml")).string(),
                       Bytes(text.begin(), text.end()));
    }
    ASSERT_EQ(Pack(), 0);

    ParsedAssets after(ReadFileBytes(Path(kDemoResourcesPath)));
    // Fatal, because the loop below uses one index for both files.
    ASSERT_EQ(after.Count(), before.Count());
    for (uint32_t i = 0; i < after.Count(); ++i) {
        auto replaced = translated.find(i);
        if (replaced == translated.end()) {
            // Compared by index rather than by place in the file: a table of another length may
            // move the objects stored behind it, but their own bytes must stay the same.
            EXPECT_EQ(after.Object(i), before.Object(i)) << "object " << i;
            continue;
        }
        Bytes object = after.Object(i);
        size_t offset = 0;
        // A replaced object keeps its name, holds the new text byte for byte and ends after the
        // empty third string, so nothing of the old text may be left behind it.
        EXPECT_EQ(AlignedStringAt(object, offset), ObjectName(before.Object(i)));
        EXPECT_EQ(AlignedStringAt(object, offset), replaced->second) << "object " << i;
        EXPECT_EQ(AlignedStringAt(object, offset), "");
        EXPECT_EQ(offset, object.size());
    }

    std::ostringstream report;
    // One changed object per text table; a fifth would mean that packing touched something it had
    // no file for.
    EXPECT_EQ(ReportChangedObjects(ReadFileBytes(Path(kDemoResourcesPath) + "_bak"),
                                   ReadFileBytes(Path(kDemoResourcesPath)), report), 4);
    for (const TextTableInfo& table : TextTables()) {
        // For the table "common" the row is "common_001" and the report must say "now:
        // common_001;译 文 common_001". The newline in the searched text asks for the report's line
        // to end after the EN column, although the table's row goes on with the other languages.
        std::string row = std::string(table.name) + "_001";
        EXPECT_NE(report.str().find(std::to_string(table.index) + " TextAsset \"" + table.name + "\""),
                  std::string::npos) << report.str();
        EXPECT_NE(report.str().find("now: " + row + ";译 文 " + row + "\n"), std::string::npos) << report.str();
    }
}
}  // namespace

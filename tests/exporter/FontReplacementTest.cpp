// Fonts from font files: a dynamic font's data replaced by a font file, whole
// or cut down to a translation's characters, through the .font file the
// repacker reads; and the font files and objects that are refused.
#include "AssetPaths.h"
#include "ExportTestSupport.h"
#include "FontFile.h"
#include "FontLayout.h"
#include "ObjectFields.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

namespace {
// Debian's Chinese font, which scripts/setup.sh installs.
#ifdef _WIN32
const char kChineseFont[] = "Z:\\usr\\share\\fonts\\truetype\\wqy\\wqy-microhei.ttc";
#else
const char kChineseFont[] = "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc";
#endif
const char kTranslation[] = "你好，世界。再见！";

const Bytes& ChineseFont() {
    static const Bytes font = ReadFileBytes(kChineseFont);
    return font;
}

// A small font of its own for the stored object: the Chinese font's digits.
Bytes DigitsFont() {
    std::set<uint32_t> digits;
    for (uint32_t c = '0'; c <= '9'; ++c) digits.insert(c);
    Bytes font;
    CStringA cause;
    EXPECT_TRUE(SubsetFont(ChineseFont(), digits, font, cause)) << cause.GetString();
    return font;
}

struct FontScene {
    TempFolder temp{"ostrak-fonts"};
    std::string asset = temp.File("game.assets");
    std::string folder = std::string(DeriveAssetPaths(asset.c_str()).unpakFolder.GetString());
    std::string po = temp.File("game.po");

    FontScene(const std::string& engine, const FontObject& font) {
        WriteFileBytes(asset, SerializedFileBuilder().EngineVersion(engine).AddObject(49, TextAssetData("t", "x"))
                                  .AddObject(128, FontObjectData(font)).Build().bytes);
        std::filesystem::create_directories(folder);
        WriteFileBytes(po, Text(std::string("msgid \"\"\nmsgstr \"\"\n\"Content-Type: text/plain; charset=UTF-8\\n\"\n\n"
                                            "msgid \"Hello\"\nmsgstr \"") + kTranslation + "\"\n\n"
                                "#, fuzzy\nmsgid \"Fuzzy\"\nmsgstr \"龘\"\n"));
    }
    int Apply(std::vector<std::string> extra = {}) {
        std::vector<std::string> args{"--apply-fonts"};
        args.insert(args.end(), extra.begin(), extra.end());
        args.push_back(asset);
        return RunExporterProgram(args);
    }
    // The font object after a pack with the folder's files.
    Bytes PackedFont() {
        EXPECT_EQ(PackWithRepacker(asset), 0);
        return ObjectBytes(ReadFileBytes(asset), 1);
    }
};

FontObject DynamicFont(bool later) {
    FontObject font;
    font.name = "Dialogue";
    font.laterLayout = later;
    font.fontData = DigitsFont();
    font.fontNames = {"Arial"};
    if (later) font.characters = {{'A', {0, 0, 0.1f, 0.1f}, {0, 0, 8, 8}, 8}};
    return font;
}

FontFields FieldsOf(const Bytes& object, const std::string& engine) {
    CStringA cause;
    const FontLayout* layout = FontLayoutFor(engine.c_str(), cause);
    EXPECT_NE(layout, nullptr) << cause.GetString();
    FontFields fields;
    EXPECT_TRUE(layout && ReadFontFields(ImageView(const_cast<uint8_t*>(object.data()), object.size()), *layout, fields, cause))
        << cause.GetString();
    return fields;
}

Bytes FontDataOf(const Bytes& object, const FontFields& fields) {
    const size_t at = fields.At(FontField::FontData) + 4;
    return Bytes(object.begin() + at, object.begin() + at + fields.fontDataLength);
}

// The object's fields but the font data, as the engine reads them.
Bytes WithoutFontData(const Bytes& object, const FontFields& fields) {
    Bytes out(object.begin(), object.begin() + fields.At(FontField::FontData));
    out.insert(out.end(), object.begin() + fields.End(FontField::FontData), object.end());
    return out;
}

// The subset holds every character of the translation, of printable ASCII
// and of the stored font, none of a fuzzy entry's, and is the subset of
// exactly those; every other field of the object stays as stored.
TEST(FontReplacement, SubsetOfTheTranslationsCharactersReplacesTheFontData) {
    for (const bool later : {false, true}) {
        const std::string engine = later ? "4.6.1f1" : "3.5.0f5";
        SCOPED_TRACE(engine);
        const FontObject stored = DynamicFont(later);
        FontScene scene(engine, stored);
        WriteFileBytes(scene.folder + "1_Dialogue.ttf", ChineseFont());
        ASSERT_EQ(scene.Apply({"--subset", scene.po}), 0);
        ASSERT_TRUE(FileExistsAt(scene.folder + "1_Dialogue.font"));

        const Bytes packed = scene.PackedFont();
        const FontFields fields = FieldsOf(packed, engine);
        const Bytes font = FontDataOf(packed, fields);
        std::set<uint32_t> wanted;
        AddCharactersOf(kTranslation, wanted);
        AddPrintableAscii(wanted);
        Bytes expected;
        CStringA cause;
        ASSERT_TRUE(SubsetFont(ChineseFont(), wanted, expected, cause));
        EXPECT_EQ(font, expected);
        const std::set<uint32_t> covered = FontCharacters(font);
        for (uint32_t c : wanted) EXPECT_EQ(covered.count(c), 1u) << "U+" << std::hex << c;
        EXPECT_EQ(covered.count(0x9F98), 0u);  // the fuzzy entry's
        EXPECT_LT(font.size(), ChineseFont().size() / 20);

        const Bytes original = FontObjectData(stored);
        EXPECT_EQ(WithoutFontData(packed, fields), WithoutFontData(original, FieldsOf(original, engine)));
    }
}

// Without --subset the font file goes in whole (the first face of a collection).
TEST(FontReplacement, WholeFontFileWithoutSubset) {
    FontScene scene("3.5.0f5", DynamicFont(false));
    const Bytes digits = DigitsFont();
    WriteFileBytes(scene.folder + "1_Dialogue.otf", digits);
    ASSERT_EQ(scene.Apply(), 0);
    const Bytes packed = scene.PackedFont();
    EXPECT_EQ(FontDataOf(packed, FieldsOf(packed, "3.5.0f5")), digits);
}

TEST(FontReplacement, RefusesWhatCannotBecomeTheFont) {
    FontObject bitmap = DynamicFont(false);
    bitmap.fontData.clear();
    const struct {
        const char* name;
        std::string engine;
        FontObject font;
        Bytes file;
    } cases[] = {
        {"not a font", "3.5.0f5", DynamicFont(false), Text("<html>not a font</html>")},
        {"unknown engine layout", "4.1.5f1", DynamicFont(false), ChineseFont()},
        {"a font object of another layout", "4.6.1f1", DynamicFont(false), ChineseFont()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FontScene scene(c.engine, c.font);
        WriteFileBytes(scene.folder + "1_Dialogue.ttf", c.file);
        EXPECT_EQ(scene.Apply(), 1);
        EXPECT_FALSE(FileExistsAt(scene.folder + "1_Dialogue.font"));
    }
}

TEST(FontLayout, KnownEnginesOnly) {
    CStringA cause;
    EXPECT_NE(FontLayoutFor("3.5.7f6", cause), nullptr);
    EXPECT_NE(FontLayoutFor("4.3.4f1", cause), nullptr);
    EXPECT_EQ(FontLayoutFor("4.0.1f2", cause), nullptr);
    EXPECT_NE(std::string(cause.GetString()).find("engine 4.0.1f2 is not known"), std::string::npos) << cause.GetString();
    EXPECT_EQ(FontLayoutFor("5.6.0f3", cause), nullptr);
}
}  // namespace

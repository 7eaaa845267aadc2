// Fonts from font files: a dynamic font's data replaced by a font file, whole
// or cut down to a translation's characters, through the .font file the
// repacker reads; a bitmap font's table and atlas rebuilt for a
// translation's characters, the Font then as its whole object; and the font
// files and objects that are refused.
#include "AssetPaths.h"
#include "ExportTestSupport.h"
#include "FontTestSupport.h"
#include "FontFile.h"
#include "FontLayout.h"
#include "ObjectFields.h"
#include "TextureCodec.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <filesystem>

namespace {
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
    const struct {
        const char* engine;
        const char* layout;  // null: refused
    } cases[] = {
        {"3.5.7f6", "3.5"}, {"4.3.4f1", "4.3-4.6"}, {"4.0.1f2", nullptr}, {"4.7.2f1", nullptr},
        {"5.1.1f1", nullptr}, {"5.3.4f1", "5.3"}, {"5.4.0f3", "5.4"}, {"5.6.0f3", "5.5-5.6"},
        {"2017.1.0f3", nullptr}, {"2017.3.0f3", "2017.3"}, {"2018.1.0f2", "2018.1-6000"},
        {"6000.0.59f2", "2018.1-6000"}, {"0.0.0", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.engine);
        CStringA cause;
        const FontLayout* layout = FontLayoutFor(c.engine, cause);
        if (!c.layout) {
            EXPECT_EQ(layout, nullptr);
            EXPECT_NE(std::string(cause.GetString()).find(c.engine), std::string::npos) << cause.GetString();
        } else {
            ASSERT_NE(layout, nullptr) << cause.GetString();
            EXPECT_STREQ(FontLayoutName(*layout), c.layout);
        }
    }
}
}  // namespace

namespace {
// A bitmap font of engine 3.5 (path id 2) and its Alpha8 atlas (path id 3).
Bytes BitmapFontFile(const std::string& engine, bool later) {
    FontObject font;
    font.name = "Dialogue";
    font.laterLayout = later;
    font.characters = {{'A', {0, 0.5f, 0.25f, 0.5f}, {0, 0, 8, -8}, 8}};
    font.texturePathId = 3;
    font.fontSize = 16;
    return SerializedFileBuilder()
        .EngineVersion(engine)
        .AddObject(49, TextAssetData("t", "x"))
        .AddObject(128, FontObjectData(font))
        .AddObject(28, TextureData("Font Texture", 32, 32, 1, Bytes(32 * 32, 0)))
        .Build()
        .bytes;
}

float FloatAt(const Bytes& bytes, size_t at) {
    uint32_t bits = ReadU32LE(bytes, at);
    float value;
    std::memcpy(&value, &bits, 4);
    return value;
}

// FreeType's own rendering of the character at the size, for comparison.
struct Reference {
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    Reference(const Bytes& font, unsigned pixels) {
        FT_Init_FreeType(&library);
        FT_New_Memory_Face(library, font.data(), static_cast<FT_Long>(font.size()), 0, &face);
        FT_Set_Pixel_Sizes(face, 0, pixels);
    }
    ~Reference() {
        FT_Done_Face(face);
        FT_Done_FreeType(library);
    }
    const FT_Bitmap& Render(uint32_t c) {
        FT_Load_Char(face, c, FT_LOAD_RENDER);
        return face->glyph->bitmap;
    }
};
}  // namespace

// The fields a rebuilt bitmap font leaves as stored: all but its table and
// the metrics of the new atlas.
bool RebuiltField(FontField field) {
    return field == FontField::CharacterRects || field == FontField::LineSpacing || field == FontField::FontSize ||
           field == FontField::Ascent;
}

// Every character of the translation, of printable ASCII and of the stored
// table is in the new table (longer than the stored one), and the atlas holds
// FreeType's glyph of it at the rectangle its entry gives; line spacing and
// ascent are the rasterised font's. Format 9's .font file would keep the
// line spacing and, in 4.x, the table's count, so the object goes in whole,
// and a .font file an earlier run left, which the pack reads first, goes.
TEST(BitmapFont, TableNamesEveryCharacterAndTheAtlasHoldsEachGlyphThere) {
    for (const bool later : {false, true}) {
        const std::string engine = later ? "4.6.1f1" : "3.5.0f5";
        SCOPED_TRACE(engine);
        TempFolder temp("ostrak-bitmapfont");
        const std::string asset = temp.File("game.assets"), folder = asset + "_unpak/", po = temp.File("zh.po");
        const Bytes original = BitmapFontFile(engine, later);
        WriteFileBytes(asset, original);
        std::filesystem::create_directories(folder);
        WriteFileBytes(po, Text(std::string("msgid \"Hello\"\nmsgstr \"") + kTranslation + "\"\n"));
        WriteFileBytes(folder + "1_Dialogue.font", Bytes(8, 0));  // an earlier run's
        std::filesystem::last_write_time(folder + "1_Dialogue.font",
                                         std::filesystem::file_time_type::clock::now() - std::chrono::seconds(60));
        WriteFileBytes(folder + "1_Dialogue.ttf", ChineseFont());
        ASSERT_EQ(RunExporterProgram({"--apply-fonts", "--subset", po, asset}), 0);
        ASSERT_TRUE(FileExistsAt(folder + "1_type_128"));
        ASSERT_TRUE(FileExistsAt(folder + "2_Font Texture.dds"));
        EXPECT_FALSE(FileExistsAt(folder + "1_Dialogue.font"));
        ASSERT_EQ(PackWithRepacker(asset), 0);

        const Bytes packed = ReadFileBytes(asset);
        const Bytes font = ObjectBytes(packed, 1), texture = ObjectBytes(packed, 2);
        EXPECT_EQ(font, ReadFileBytes(folder + "1_type_128"));
        const FontFields fields = FieldsOf(font, engine);
        std::set<uint32_t> wanted{'A'};
        AddCharactersOf(kTranslation, wanted);
        AddPrintableAscii(wanted);
        ASSERT_EQ(fields.characterCount, wanted.size());
        EXPECT_EQ(FloatAt(font, fields.At(FontField::FontSize)), 16.0f);

        Reference reference(ChineseFont(), 16);
        EXPECT_EQ(FloatAt(font, fields.At(FontField::LineSpacing)), reference.face->size->metrics.height / 64.0f);
        EXPECT_EQ(FloatAt(font, fields.At(FontField::Ascent)), reference.face->size->metrics.ascender / 64.0f);
        const Bytes storedFont = ObjectBytes(original, 1);
        const FontFields stored = FieldsOf(storedFont, engine);
        EXPECT_EQ(stored.characterCount, 1u);
        for (int f = 0; f < static_cast<int>(FontField::Count); ++f) {
            const FontField field = static_cast<FontField>(f);
            if (RebuiltField(field) || !stored.Has(field)) continue;
            SCOPED_TRACE(f);
            ASSERT_EQ(fields.Size(field), stored.Size(field));
            EXPECT_TRUE(std::equal(font.begin() + fields.At(field), font.begin() + fields.End(field),
                                   storedFont.begin() + stored.At(field)));
        }

        NameField name;
        ReadNameField(ImageView(const_cast<uint8_t*>(texture.data()), texture.size()), name);
        TextureHeader header;
        ASSERT_TRUE(ReadTextureHeader(ImageView(const_cast<uint8_t*>(texture.data()), texture.size()), name.size, header));
        EXPECT_EQ(header.format, 1);
        EXPECT_EQ(header.width & (header.width - 1), 0u);  // powers of two
        EXPECT_EQ(header.height & (header.height - 1), 0u);
        const RgbaImage atlas = DecodeLevel(1, header.width, header.height, &texture[name.size + kTextureHeaderAfterName]);

        std::set<uint32_t> named;
        for (uint32_t i = 0; i < fields.characterCount; ++i) {
            const size_t at = fields.At(FontField::CharacterRects) + 4 + i * fields.characterSize;
            const uint32_t c = ReadU32LE(font, at);
            named.insert(c);
            SCOPED_TRACE(c);
            const FT_Bitmap& glyph = reference.Render(c);
            const uint32_t x = uint32_t(std::lround(FloatAt(font, at + 4) * atlas.width));
            const uint32_t height = uint32_t(std::lround(FloatAt(font, at + 16) * atlas.height));
            const uint32_t top = atlas.height - uint32_t(std::lround(FloatAt(font, at + 8) * atlas.height)) - height;
            ASSERT_EQ(uint32_t(std::lround(FloatAt(font, at + 12) * atlas.width)), glyph.width);
            ASSERT_EQ(height, glyph.rows);
            EXPECT_EQ(FloatAt(font, at + 28), float(glyph.width));   // vert width
            EXPECT_EQ(FloatAt(font, at + 32), -float(glyph.rows));   // vert height, downward
            EXPECT_EQ(FloatAt(font, at + 36), reference.face->glyph->advance.x / 64.0f);
            if (fields.characterSize == 44) {
                EXPECT_EQ(font[at + 40], 0);  // not flipped
            }
            for (uint32_t y = 0; y < glyph.rows; ++y)
                for (uint32_t dx = 0; dx < glyph.width; ++dx)
                    ASSERT_EQ(atlas.Row(top + y)[(x + dx) * 4 + 3], glyph.buffer[y * glyph.pitch + dx]) << dx << "," << y;
        }
        EXPECT_EQ(named, wanted);
    }
}

// A .font file written after the font file is the translator's own: it stays,
// and so nothing is written beside it that the pack would not read.
TEST(BitmapFont, KeepsANewerDotFontFileAndWritesNothing) {
    TempFolder temp("ostrak-bitmapfont");
    const std::string asset = temp.File("game.assets"), folder = asset + "_unpak/", po = temp.File("zh.po");
    WriteFileBytes(asset, BitmapFontFile("4.6.1f1", true));
    std::filesystem::create_directories(folder);
    WriteFileBytes(po, Text(std::string("msgid \"Hello\"\nmsgstr \"") + kTranslation + "\"\n"));
    WriteFileBytes(folder + "1_Dialogue.ttf", ChineseFont());
    std::filesystem::last_write_time(folder + "1_Dialogue.ttf",
                                     std::filesystem::file_time_type::clock::now() - std::chrono::seconds(60));
    WriteFileBytes(folder + "1_Dialogue.font", Bytes(8, 0));
    EXPECT_EQ(RunExporterProgram({"--apply-fonts", "--subset", po, asset}), 0);
    EXPECT_EQ(ReadFileBytes(folder + "1_Dialogue.font"), Bytes(8, 0));
    EXPECT_FALSE(FileExistsAt(folder + "1_type_128"));
    EXPECT_FALSE(FileExistsAt(folder + "2_Font Texture.dds"));
}

TEST(BitmapFont, RefusesWithoutTheCharactersToRasterise) {
    const struct {
        const char* name;
        std::string engine;
        bool later, subset;
    } cases[] = {
        {"no characters named", "3.5.0f5", false, false},
        {"no characters named (4.x)", "4.6.1f1", true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder temp("ostrak-bitmapfont");
        const std::string asset = temp.File("game.assets"), folder = asset + "_unpak/", po = temp.File("zh.po");
        WriteFileBytes(asset, BitmapFontFile(c.engine, c.later));
        std::filesystem::create_directories(folder);
        WriteFileBytes(po, Text(std::string("msgid \"Hello\"\nmsgstr \"") + kTranslation + "\"\n"));
        WriteFileBytes(folder + "1_Dialogue.ttf", ChineseFont());
        std::vector<std::string> args{"--apply-fonts"};
        if (c.subset) args.insert(args.end(), {"--subset", po});
        args.push_back(asset);
        EXPECT_EQ(RunExporterProgram(args), 1);
        EXPECT_FALSE(FileExistsAt(folder + "1_Dialogue.font"));
        EXPECT_FALSE(FileExistsAt(folder + "1_type_128"));
        EXPECT_FALSE(FileExistsAt(folder + "2_Font Texture.dds"));
    }
}

// Fonts of the later engines (5.3 to 6000) from font files: the whole object
// with its font data the (subset) font file, every other field kept, for a
// few engine ranges and formats; a bitmap font's new table in the whole
// object; and the fonts that are refused.
#include "AssetPaths.h"
#include "BitmapFont.h"
#include "ExportRecord.h"
#include "ExportTestSupport.h"
#include "FontFile.h"
#include "FontTestSupport.h"
#include "LaterTextures.h"
#include "ObjectFields.h"
#include "TypeTree.h"
#include "TypeTreeReader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>

namespace {
struct LaterEngine {
    uint32_t format;
    const char* engine;
};

// One of each layout: 5.3, 5.4 (m_Descent), 5.6 (four fields up front),
// 2017.3 (one bool at the end), 2021.3 and 6000.0 (two).
const LaterEngine kEngines[] = {
    {15, "5.3.4f1"}, {15, "5.4.3f1"}, {17, "5.6.0f3"}, {17, "2017.3.0f3"}, {22, "2021.3.44f1"}, {22, "6000.0.59f2"},
};

FontObject StoredFont(bool dynamic) {
    FontObject font;
    font.name = "Title Font";  // its name field padded, as most are
    font.fontNames = {"Arial"};
    if (dynamic) {
        font.fontData = DigitsFont();
    } else {
        font.characters = {{'A', {0, 0.5f, 0.25f, 0.5f}, {0, 0, 8, -8}, 8}};
        font.texturePathId = 3;
    }
    return font;
}

// The bitmap font's Alpha8 atlas (path id 3).
LaterTexture Atlas() {
    LaterTexture atlas;
    atlas.name = "Font Texture";
    atlas.width = atlas.height = 32;
    atlas.format = 1;
    atlas.pixels = Bytes(32 * 32, 0);
    return atlas;
}

struct LaterFontScene {
    TempFolder temp{"ostrak-laterfonts"};
    std::string asset = temp.File("sharedassets0.assets");
    std::string folder = std::string(DeriveAssetPaths(asset.c_str()).unpakFolder.GetString());
    std::string po = temp.File("zh.po");
    Bytes object;

    LaterFontScene(uint32_t format, const std::string& engine, const Bytes& font, bool bigEndian = false)
        : object(font) {
        WriteFileBytes(asset, SerializedFileBuilder()
                                  .FormatVersion(format)
                                  .EngineVersion(engine)
                                  .BigEndian(bigEndian)
                                  .AddObject(49, TextAssetData("t", "x"))
                                  .AddObject(128, font)
                                  .AddObject(28, LaterTextureObject(engine, Atlas()))
                                  .Build()
                                  .bytes);
        std::filesystem::create_directories(folder);
        WriteFileBytes(po, Text(std::string("msgid \"Hello\"\nmsgstr \"") + kTranslation + "\"\n"));
        WriteFileBytes(folder + "1_Title Font.ttf", ChineseFont());
    }
    int Apply(bool subset) {
        std::vector<std::string> args{"--apply-fonts"};
        if (subset) args.insert(args.end(), {"--subset", po});
        args.push_back(asset);
        return RunExporterProgram(args);
    }
    // Every file of the folder but the font file.
    std::vector<std::string> Written() const {  // in name order
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(folder)) {
            const std::string name = entry.path().filename().string();
            if (name != "1_Title Font.ttf" && name != kExportRecordName) names.push_back(name);
        }
        std::sort(names.begin(), names.end());
        return names;
    }
};
}  // namespace

// The subset of the translation's characters, printable ASCII and the stored
// font's becomes the font data of the whole object, which the pack writes
// as it is and which reads by its engine's layout with every other field kept.
TEST(LaterFonts, DynamicFontIsTheWholeObjectWithTheSubset) {
    std::set<uint32_t> wanted;
    AddCharactersOf(kTranslation, wanted);
    AddPrintableAscii(wanted);
    Bytes expected;
    CStringA cause;
    ASSERT_TRUE(SubsetFont(ChineseFont(), wanted, expected, cause)) << cause.GetString();
    for (const LaterEngine& e : kEngines) {
        SCOPED_TRACE(e.engine);
        LaterFontScene scene(e.format, e.engine, LaterFontObjectData(StoredFont(true), e.engine));
        const std::vector<ObjectPlan> plans = PlansOf(ReadFileBytes(scene.asset));
        EXPECT_EQ(plans[1].name, "Title Font");  // the listing names what the font file is named by
        EXPECT_EQ(plans[1].fileName, "1_type_128");
        ASSERT_EQ(scene.Apply(true), 0);
        EXPECT_EQ(scene.Written(), std::vector<std::string>{"1_type_128"});  // no .font file
        const Bytes made = ReadFileBytes(scene.folder + "1_type_128");
        ASSERT_EQ(PackWithRepacker(scene.asset), 0);

        const Bytes packed = ObjectBytes(ReadFileBytes(scene.asset), 1);
        EXPECT_EQ(packed, made);
        const FontFields fields = FieldsOf(packed, e.engine);
        EXPECT_EQ(FontDataOf(packed, fields), expected);
        EXPECT_EQ(WithoutFontData(packed, fields), WithoutFontData(scene.object, FieldsOf(scene.object, e.engine)));
    }
}

TEST(LaterFonts, WholeFontFileWithoutSubset) {
    LaterFontScene scene(22, "2021.3.44f1", LaterFontObjectData(StoredFont(true), "2021.3.44f1"));
    ASSERT_EQ(scene.Apply(false), 0);
    ASSERT_EQ(PackWithRepacker(scene.asset), 0);
    const Bytes packed = ObjectBytes(ReadFileBytes(scene.asset), 1);
    EXPECT_EQ(FontDataOf(packed, FieldsOf(packed, "2021.3.44f1")), ChineseFont());
}

// The font's name field in a big-endian file's order: the object is found by
// its name, and refused before any other field is read.
Bytes BigEndianName(const Bytes& object) {
    Bytes out;
    AppendAlignedString(out, "Title Font", true);
    out.insert(out.end(), object.begin() + out.size(), object.end());
    return out;
}

// Nothing is written where the object's layout is not known or where the
// object does not read by its engine's.
TEST(LaterFonts, RefusesWhatItCannotWrite) {
    const struct {
        const char* name;
        uint32_t format;
        std::string engine;
        Bytes object;
        bool bigEndian = false;
    } cases[] = {
        {"5.0 to 5.2, not seen", 15, "5.1.0f3", LaterFontObjectData(StoredFont(true), "5.4.3f1")},
        {"2017.1, not seen", 17, "2017.1.0f3", LaterFontObjectData(StoredFont(true), "2017.3.0f3")},
        {"no engine stamp", 22, "0.0.0", LaterFontObjectData(StoredFont(true), "2021.3.44f1")},
        {"another range's layout", 22, "2021.3.44f1", LaterFontObjectData(StoredFont(true), "5.6.0f3")},
        {"a format-9 layout", 17, "5.6.0f3", FontObjectData(StoredFont(true))},
        {"a big-endian file", 22, "2021.3.44f1", BigEndianName(LaterFontObjectData(StoredFont(true), "2021.3.44f1")), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LaterFontScene scene(c.format, c.engine, c.object, c.bigEndian);
        EXPECT_EQ(scene.Apply(true), 1);
        EXPECT_EQ(scene.Written(), std::vector<std::string>{});
    }
}

// A later bitmap font is written whole with its atlas's DDS file: a table of
// another length, every character of the translation, printable ASCII and
// the stored table, the atlas's pixels in the packed texture.
TEST(LaterFonts, BitmapFontForChineseCharactersWithItsAtlas) {
    std::set<uint32_t> wanted{'A'};
    AddCharactersOf(kTranslation, wanted);
    AddPrintableAscii(wanted);
    for (const LaterEngine& e : {LaterEngine{17, "5.6.0f3"}, LaterEngine{22, "2021.3.44f1"}}) {
        SCOPED_TRACE(e.engine);
        LaterFontScene scene(e.format, e.engine, LaterFontObjectData(StoredFont(false), e.engine));
        ASSERT_EQ(scene.Apply(true), 0);
        EXPECT_EQ(scene.Written(), (std::vector<std::string>{"1_type_128", "2_Font Texture.dds"}));
        const Bytes dds = ReadFileBytes(scene.folder + "2_Font Texture.dds");
        ASSERT_EQ(PackWithRepacker(scene.asset), 0);
        const Bytes packed = ReadFileBytes(scene.asset);
        const Bytes font = ObjectBytes(packed, 1), texture = ObjectBytes(packed, 2);
        const FontFields fields = FieldsOf(font, e.engine);
        ASSERT_EQ(fields.characterCount, wanted.size());
        std::set<uint32_t> named;
        for (uint32_t i = 0; i < fields.characterCount; ++i)
            named.insert(ReadU32LE(font, fields.At(FontField::CharacterRects) + 4 + i * fields.characterSize));
        EXPECT_EQ(named, wanted);
        ASSERT_GT(dds.size(), 128u);
        EXPECT_NE(std::search(texture.begin(), texture.end(), dds.begin() + 128, dds.end()), texture.end());
    }
}

namespace {
float FloatField(const Bytes& object, const FontFields& fields, FontField field) {
    const uint32_t bits = ReadU32LE(object, fields.At(field));
    float value;
    std::memcpy(&value, &bits, 4);
    return value;
}

Bytes FieldBytes(const Bytes& object, const FontFields& fields, FontField field) {
    return Bytes(object.begin() + fields.At(field), object.begin() + fields.End(field));
}
}  // namespace

// A later bitmap font is written whole, so its new table may be of another
// length: the object reads by its layout with a character of the atlas per
// entry, the font size, ascent and line height of the atlas, wherever its
// engine puts them (before the table from 5.5), and the other fields kept.
TEST(LaterFonts, BitmapFontTableOfAnotherLengthReadsByItsLayout) {
    std::set<uint32_t> characters{'A'};
    AddCharactersOf("你好世界", characters);
    GlyphAtlas atlas;
    CStringA cause;
    ASSERT_TRUE(BuildGlyphAtlas(ChineseFont(), 20, characters, atlas, cause)) << cause.GetString();
    for (const char* engine : {"5.3.4f1", "5.6.0f3", "2021.3.44f1"}) {
        SCOPED_TRACE(engine);
        const Bytes stored = LaterFontObjectData(StoredFont(false), engine);
        const FontFields before = FieldsOf(stored, engine);
        const Bytes rebuilt =
            WithCharacterTable(ImageView(const_cast<uint8_t*>(stored.data()), stored.size()), before, atlas, 20);
        const FontFields after = FieldsOf(rebuilt, engine);
        ASSERT_EQ(after.characterCount, characters.size());
        std::set<uint32_t> named;
        for (uint32_t i = 0; i < after.characterCount; ++i)
            named.insert(ReadU32LE(rebuilt, after.At(FontField::CharacterRects) + 4 + i * after.characterSize));
        EXPECT_EQ(named, characters);
        EXPECT_EQ(FloatField(rebuilt, after, FontField::FontSize), 20.0f);
        EXPECT_EQ(FloatField(rebuilt, after, FontField::Ascent), atlas.ascender);
        EXPECT_EQ(FloatField(rebuilt, after, FontField::LineSpacing), atlas.lineHeight);
        for (FontField kept : {FontField::Name, FontField::Texture, FontField::FontNames, FontField::FallbackFonts,
                               FontField::Tracking, FontField::FontRenderingMode})
            EXPECT_EQ(FieldBytes(rebuilt, after, kept), FieldBytes(stored, before, kept)) << static_cast<int>(kept);
    }
}

// The default export writes a format-9 Font's .font file; a later Font, which
// goes in as its whole object, is named with how it is replaced (the font file
// --apply-fonts takes, or why it cannot) and written only with --raw; --class
// font selects it.
TEST(LaterFonts, DefaultExportSaysHowEachFontIsReplaced) {
    const struct {
        uint32_t format;
        const char* engine;
        const char* said;  // a part of the line the export prints
    } cases[] = {
        {17, "5.6.0f3",
         "object 1 (Font \"Title Font\"): a Font of engine 5.6.0f3 goes in as its whole object, which "
         "ostrak-export --apply-fonts makes from 1_Title Font.ttf (or .otf, .ttc)"},
        {22, "2021.3.44f1", "object 1 (Font \"Title Font\"): a Font of engine 2021.3.44f1 goes in as its whole object"},
        {17, "2017.1.0f3",
         "a Font of engine 2017.1.0f3 goes in as its whole object, which ostrak-export --apply-fonts cannot make: the "
         "Font layout of engine 2017.1.0f3 is not known here"},
    };
    for (const auto& c : cases) {
        for (const std::vector<std::string>& options :
             {std::vector<std::string>{}, {"--class", "font"}, {"--raw"}}) {
            const bool raw = !options.empty() && options[0] == "--raw";
            SCOPED_TRACE(std::string(c.engine) + (options.empty() ? "" : " " + options[0]));
            LaterFontScene scene(c.format, c.engine, LaterFontObjectData(StoredFont(true), "5.6.0f3"));
            const std::string out = scene.temp.File("out") + "/";
            std::vector<std::string> args = options;
            args.insert(args.end(), {scene.asset, out});
            testing::internal::CaptureStdout();
            const int code = RunExporterProgram(args);
            const std::string printed = testing::internal::GetCapturedStdout();
            ASSERT_EQ(code, 0);
            EXPECT_NE(printed.find(c.said), std::string::npos) << printed;
            EXPECT_EQ(printed.find("not written: object 1") == std::string::npos, raw) << printed;
            EXPECT_EQ(printed.find("; --raw writes it as stored") == std::string::npos, raw) << printed;
            EXPECT_EQ(std::filesystem::exists(out + "1_type_128"), raw);
        }
    }
}

namespace {
// A Font's type tree in 5.3's order, as a bundle of an engine with no layout
// row here might carry it, with a field no row knows (m_Unheard) before the
// last; or with a field of a form the fonts tool does not read.
std::vector<TypeNode> FontTree(bool unreadableField) {
    const auto leaf = [](const char* type, const char* name, int32_t size, int32_t flags = 0) {
        return TypeNode{type, name, size, 0, 1, flags, 0};
    };
    const auto node = [](const char* type, const char* name, uint32_t children, int32_t flags = 0) {
        return TypeNode{type, name, -1, 0, 1, flags, children};
    };
    const auto array = [](int32_t flags = 0) { return TypeNode{"Array", "Array", -1, 1, 1, flags, 2}; };
    std::vector<TypeNode> nodes{node("Font", "Base", 20)};
    const auto add = [&nodes](std::initializer_list<TypeNode> more) { nodes.insert(nodes.end(), more); };
    const auto pointer = [&](const char* type, const char* name) {
        add({TypeNode{type, name, 12, 0, 1, 0, 2}, leaf("int", "m_FileID", 4), leaf("SInt64", "m_PathID", 8)});
    };
    const auto rect = [&](const char* name) {
        add({TypeNode{"Rectf", name, 16, 0, 1, 0, 4}, leaf("float", "x", 4), leaf("float", "y", 4),
             leaf("float", "width", 4), leaf("float", "height", 4)});
    };
    add({node("string", "m_Name", 1), array(0x4000), leaf("int", "size", 4), leaf("char", "data", 1)});
    add({leaf("int", "m_AsciiStartOffset", 4), leaf("float", "m_Tracking", 4), leaf("float", "m_LineSpacing", 4),
         leaf("int", "m_CharacterSpacing", 4), leaf("int", "m_CharacterPadding", 4), leaf("int", "m_ConvertCase", 4)});
    pointer("PPtr<Material>", "m_DefaultMaterial");
    add({node("vector", "m_CharacterRects", 1), array(), leaf("int", "size", 4),
         TypeNode{"CharacterInfo", "data", 44, 0, 1, 0, 5}, leaf("unsigned int", "index", 4)});
    rect("uv");
    rect("vert");
    add({leaf("float", "advance", 4), leaf("bool", "flipped", 1, 0x4000)});
    pointer("PPtr<Texture>", "m_Texture");
    add({node("vector", "m_KerningValues", 1), array(), leaf("int", "size", 4), TypeNode{"pair", "data", 8, 0, 1, 0, 2},
         TypeNode{"pair", "first", 4, 0, 1, 0, 2}, leaf("UInt16", "first", 2), leaf("UInt16", "second", 2),
         leaf("float", "second", 4)});
    add({leaf("float", "m_PixelScale", 4, 0x4000)});
    add({node("vector", "m_FontData", 1, 0x4000), array(0x4000), leaf("int", "size", 4), leaf("char", "data", 1)});
    add({leaf("float", "m_FontSize", 4), leaf("float", "m_Ascent", 4), leaf("unsigned int", "m_DefaultStyle", 4)});
    add({node("vector", "m_FontNames", 1), array(), leaf("int", "size", 4), node("string", "data", 1), array(0x4000),
         leaf("int", "size", 4), leaf("char", "data", 1)});
    add({node("vector", "m_FallbackFonts", 1), array(), leaf("int", "size", 4)});
    pointer("PPtr<Font>", "data");
    if (unreadableField)  // a structure that holds an array: no step reads it
        add({node("Settings", "m_Unheard", 1), node("vector", "values", 1), array(), leaf("int", "size", 4),
             leaf("int", "data", 4)});
    else
        add({leaf("int", "m_Unheard", 4)});
    add({leaf("int", "m_FontRenderingMode", 4)});
    return nodes;
}

// 5.3's bytes with m_Unheard (7) before the last field.
Bytes FontForTree(const FontObject& font, bool unreadableField) {
    Bytes object = LaterFontObjectData(font, "5.3.4f1");
    const Bytes unheard = unreadableField ? Bytes{1, 0, 0, 0, 7, 0, 0, 0} : Bytes{7, 0, 0, 0};
    object.insert(object.end() - 4, unheard.begin(), unheard.end());
    return object;
}
}  // namespace

// Where no row describes the engine (5.1), a file that carries a type tree for
// Font (bundles do) is read and written by that tree: the dynamic font's
// whole object with the subset, the bitmap font's with a longer table and its
// atlas, a field no row knows kept; a tree with a field of a form no step
// reads is refused with the engine named.
TEST(LaterFonts, FontOfAnEngineWithoutALayoutRowReadsByItsTypeTree) {
    const char* engine = "5.1.0f3";
    std::set<uint32_t> wanted;
    AddCharactersOf(kTranslation, wanted);
    AddPrintableAscii(wanted);
    Bytes subset;
    CStringA cause;
    ASSERT_TRUE(SubsetFont(ChineseFont(), wanted, subset, cause)) << cause.GetString();
    const struct {
        const char* name;
        bool dynamic, unreadable;
    } cases[] = {{"dynamic", true, false}, {"bitmap", false, false}, {"a field no step reads", true, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Bytes stored = FontForTree(StoredFont(c.dynamic), c.unreadable);
        LaterFontScene scene(15, engine, stored);
        WriteFileBytes(scene.asset, SerializedFileBuilder()
                                        .FormatVersion(15)
                                        .EngineVersion(engine)
                                        .AddType(128, FontTree(c.unreadable))
                                        .AddObject(49, TextAssetData("t", "x"))
                                        .AddObject(128, stored)
                                        .AddObject(28, LaterTextureObject(engine, Atlas()))
                                        .Build()
                                        .bytes);
        const Bytes file = ReadFileBytes(scene.asset);
        SerializedFile parsed{ImageView(const_cast<uint8_t*>(file.data()), file.size())};
        ASSERT_TRUE(parsed.Parse());
        testing::internal::CaptureStderr();
        const int code = scene.Apply(true);
        const std::string said = testing::internal::GetCapturedStderr();
        const std::string note = PlansOf(file).at(1).note.GetString();
        if (c.unreadable) {
            EXPECT_EQ(code, 1);
            EXPECT_TRUE(scene.Written().empty());
            EXPECT_NE(said.find("engine 5.1.0f3 is not known here"), std::string::npos) << said;
            EXPECT_NE(said.find("the file's type tree for Font does not serve: its field m_Unheard (Settings)"),
                      std::string::npos) << said;
            EXPECT_NE(note.find("cannot make"), std::string::npos) << note;
            continue;
        }
        ASSERT_EQ(code, 0) << said;
        EXPECT_NE(note.find("which ostrak-export --apply-fonts makes from 1_Title Font.ttf"), std::string::npos) << note;
        const std::vector<std::string> made = c.dynamic ? std::vector<std::string>{"1_type_128"}
                                                        : std::vector<std::string>{"1_type_128", "2_Font Texture.dds"};
        EXPECT_EQ(scene.Written(), made);
        ASSERT_EQ(PackWithRepacker(scene.asset), 0);
        const Bytes font = ObjectBytes(ReadFileBytes(scene.asset), 1);
        EXPECT_EQ(font, ReadFileBytes(scene.folder + "1_type_128"));
        std::vector<ClassTypeTree> trees;
        ASSERT_TRUE(ReadTypeTrees(parsed, trees, cause));
        TypeTreeReader reader(ImageView(const_cast<uint8_t*>(font.data()), font.size()));
        EXPECT_TRUE(reader.ReadWhole(*FindTypeTree(trees, 128))) << reader.Mismatch().GetString();
        EXPECT_EQ(ReadU32LE(font, font.size() - 8), 7u);  // m_Unheard, kept
        const std::shared_ptr<const FontLayout> layout = FontLayoutOfFileOrTree(parsed, cause);
        ASSERT_NE(layout, nullptr) << cause.GetString();
        FontFields fields;
        ASSERT_TRUE(ReadFontFields(ImageView(const_cast<uint8_t*>(font.data()), font.size()), *layout, fields, cause))
            << cause.GetString();
        if (c.dynamic) {
            EXPECT_EQ(FontDataOf(font, fields), subset);
            continue;
        }
        std::set<uint32_t> named, expected = wanted;
        expected.insert('A');
        for (uint32_t i = 0; i < fields.characterCount; ++i)
            named.insert(ReadU32LE(font, fields.At(FontField::CharacterRects) + 4 + i * fields.characterSize));
        EXPECT_EQ(named, expected);
    }
}

// The later formats (14 to 22) through the listing, the strings export, the
// apply, the check and the repacker: each file of the table of small files,
// in both byte orders (a big-endian file's objects store their integers so),
// with and without type trees.
#include "AssetPaths.h"
#include "ExportTestSupport.h"
#include "GettextTools.h"
#include "LaterFormatFiles.h"
#include "LaterTextures.h"
#include "Listing.h"
#include "PatchCheck.h"
#include "PoFile.h"
#include "FileSystem.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {
const std::string kScanned = "found by the scan, not by a type tree: check that it is a text before translating it";
const std::string kIdentifier = "a name that identifies something, not a text that players read: it can stay untranslated";

struct LaterGame {
    TempFolder temp{"later"};
    std::string asset = temp.File("level0");
    std::string po = asset + ".po";
    Bytes original;
    explicit LaterGame(const LaterFormatCase& c) : original(LaterFormatFile(c).Build().bytes) {
        WriteFileBytes(asset, original);
    }
    std::map<std::string, PoEntry> Export() { return ExportStrings(asset); }
};

void Translate(const std::string& po, std::string (*f)(const std::string&)) { TranslatePo(po, "level0", f); }

std::string Same(const std::string& text) { return text; }
std::string Chinese(const std::string& text) { return "\xE8\xAF\x91" + text.substr(0, text.size() / 2) + "!"; }

class LaterFormatExport : public testing::TestWithParam<LaterFormatCase> {};

TEST_P(LaterFormatExport, ListsClassesScriptsAndTheTextByName) {
    LaterGame game(GetParam());
    const std::vector<ObjectPlan> plans = PlansOf(game.original);
    ASSERT_EQ(plans.size(), 7u);
    EXPECT_EQ(plans[0].kind, ObjectKind::TextAsset);
    EXPECT_EQ(std::string(plans[0].fileName), "0_dialogue.xml");
    EXPECT_EQ(plans[0].verdict, Verdict::Exact) << plans[0].note.GetString();
    CFile file;
    ASSERT_TRUE(file.Open(game.asset.c_str(), CFile::modeRead));
    const ScriptClasses scripts = FindScriptClasses(file, game.asset.c_str(), plans);
    // The first by its type's script type, the second by its reference: the
    // script type names a file the game does not have.
    EXPECT_EQ(ClassColumn(plans[3], scripts, 3), "MonoBehaviour (Game.Greeter)");
    EXPECT_EQ(ClassColumn(plans[4], scripts, 4), "MonoBehaviour (Game.Greeter)");
    EXPECT_EQ(ClassColumn(plans[5], scripts, 5), "MonoScript");
}

TEST_P(LaterFormatExport, StringsByTypeTreeWhereStoredElseByTheScan) {
    const LaterFormatCase& c = GetParam();
    LaterGame game(c);
    const std::map<std::string, PoEntry> entries = game.Export();
    const std::string greeter = "MonoBehaviour \"Greeter\", script Game.Greeter";
    const std::string farewell = "MonoBehaviour \"Farewell\", script Game.Greeter";
    std::vector<ExpectedEntry> expected;
    if (c.trees) {
        // An object's own name identifies it, and says so.
        expected = {{"3:4:m_Name", "Greeter", {greeter, kIdentifier}},
                    {"3:4:m_Greeting", "Good morning", {greeter}},
                    {"4:5:m_Name", "Farewell", {farewell, kIdentifier}},
                    {"4:5:m_Line", "Good night", {farewell}}};
    } else {
        // The scan starts after a script object's name, at 28 bytes in.
        expected = {{"3:4:+40", "Good morning", {greeter, kScanned}}, {"4:5:+40", "Good night", {farewell, kScanned}}};
    }
    ExpectEntries(entries, expected);
}

TEST_P(LaterFormatExport, SameTextsApplyAndPackToTheSameFile) {
    LaterGame game(GetParam());
    game.Export();
    Translate(game.po, Same);
    EXPECT_EQ(RunExporterProgram({"--apply-strings", game.po, game.asset}), 0);
    EXPECT_EQ(PackWithRepacker(game.asset), 0);
    EXPECT_TRUE(ReadFileBytes(game.asset) == game.original);
}

TEST_P(LaterFormatExport, TranslationsComeBackThroughTheCheckAndThePack) {
    LaterGame game(GetParam());
    game.Export();
    Translate(game.po, Chinese);
    std::vector<std::string> translations;
    for (const auto& e : PoEntriesOf(game.po)) translations.push_back(e.second.translation);
    EXPECT_EQ(RunExporterProgram({"--apply-strings", game.po, game.asset}), 0);
    CheckResult checked = PatchCheck(game.asset.c_str(), DeriveAssetPaths(game.asset.c_str()).unpakFolder).Run();
    EXPECT_GT(checked.Count(CheckStatus::Ok), 0);
    for (const CheckFinding& finding : checked.findings)
        EXPECT_EQ(finding.status, CheckStatus::Ok) << finding.file.GetString() << ": " << finding.reason.GetString();
    EXPECT_EQ(PackWithRepacker(game.asset), 0);
    std::vector<std::string> back;
    for (const auto& e : game.Export()) back.push_back(e.second.id);
    std::sort(translations.begin(), translations.end());
    std::sort(back.begin(), back.end());
    EXPECT_EQ(back, translations);
}

// The text asset's replacement file: the text's length and padding redone,
// the name kept, the path name where the engine has one.
TEST_P(LaterFormatExport, TextAssetIsReplacedFromItsFile) {
    const LaterFormatCase& c = GetParam();
    LaterGame game(c);
    const std::string text = "ID;EN\r\nhello;\xE4\xBD\xA0\xE5\xA5\xBD\r\n";
    ASSERT_TRUE(CreateFolder((game.asset + "_unpak").c_str()));
    WriteFileBytes(game.asset + "_unpak/0_dialogue.xml", Bytes(text.begin(), text.end()));
    EXPECT_EQ(PackWithRepacker(game.asset), 0);
    const Bytes expected = LaterTextAssetData(c, text);
    const Bytes rebuilt = ReadFileBytes(game.asset);
    EXPECT_TRUE(ObjectBytes(rebuilt, 0) == expected);
    for (uint32_t i = 1; i < 7; ++i) EXPECT_TRUE(ObjectBytes(rebuilt, i) == ObjectBytes(game.original, i)) << i;
    CheckResult checked = PatchCheck(game.asset.c_str(), DeriveAssetPaths(game.asset.c_str()).unpakFolder).Run();
    for (const CheckFinding& finding : checked.findings)
        EXPECT_EQ(finding.status, CheckStatus::Ok) << finding.file.GetString() << ": " << finding.reason.GetString();
}

// A console build's texture: its fields read in the file's order, but its
// data is laid out for the console, not as a DDS file holds it. So the export
// writes no DDS for it, the check calls a .dds for it an error, and the pack
// refuses it, the asset file left as it was. The same file little-endian
// takes the .dds.
TEST(LaterFormatTexture, BigEndianFilesTextureIsRefusedByExportCheckAndPack) {
    const std::string engine = "2021.3.13f1";
    for (bool big : {false, true}) {
        SCOPED_TRACE(big ? "big-endian" : "little-endian");
        LaterTexture texture;
        texture.name = "logo";
        texture.width = texture.height = 4;
        texture.pixels = Bytes(64, 0x7C);
        texture.bigEndian = big;
        SerializedFileBuilder builder;
        builder.FormatVersion(22).EngineVersion(engine).BigEndian(big).TypeTrees(false);
        builder.AddObject(FixtureObject{1, 28, 28, LaterTextureObject(engine, texture)});
        TempFolder temp("later-texture");
        const std::string asset = temp.File("sharedassets0.assets");
        const Bytes original = builder.Build().bytes;
        WriteFileBytes(asset, original);

        const std::vector<ObjectPlan> plans = PlansOf(original);
        ASSERT_EQ(plans.size(), 1u);
        EXPECT_EQ(plans[0].kind, ObjectKind::Texture);
        EXPECT_EQ(plans[0].texture.width, 4u) << "the fields read in the file's order";
        EXPECT_EQ(plans[0].verdict, big ? Verdict::NotWritten : Verdict::Exact) << plans[0].note.GetString();
        EXPECT_EQ(std::string(plans[0].note).find("big-endian") != std::string::npos, big) << plans[0].note.GetString();

        ASSERT_TRUE(CreateFolder((asset + "_unpak").c_str()));
        WriteFileBytes(asset + "_unpak/0_logo.dds", DdsFile(4, 4, Bytes(64, 0x3A)));
        CheckResult checked = PatchCheck(asset.c_str(), DeriveAssetPaths(asset.c_str()).unpakFolder).Run();
        bool refused = false;
        for (const CheckFinding& finding : checked.findings)
            refused = refused || (finding.status == CheckStatus::Error &&
                                  std::string(finding.reason).find("big-endian") != std::string::npos);
        EXPECT_EQ(refused, big);
        EXPECT_EQ(PackWithRepacker(asset) == 0, !big);
        EXPECT_EQ(ReadFileBytes(asset) == original, big);
    }
}

INSTANTIATE_TEST_SUITE_P(Table, LaterFormatExport, testing::ValuesIn(LaterFormatCases()), [](const testing::TestParamInfo<LaterFormatCase>& info) { return LaterFormatCaseName(info.param); });

}  // namespace

// The strings inside objects, out to a PO file and back: the export of files
// with and without type trees, the apply with its refusals, the round trip
// through the repacker, and gettext's msgmerge over a newer export.
#include "AssetPaths.h"
#include "CommandLine.h"
#include "PatchCheck.h"
#include "Listing.h"
#include "StringsExport.h"
#include "GettextTools.h"
#include "StringsTestSupport.h"

#include "MemoryAssetFile.h"
#include "MemorySink.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {
const std::string kScanned = "found by the scan, not by a type tree: check that it is a text before translating it";

// The external-file list of a file that names sharedassets0.assets.
Bytes ExternalList() { return ExternalFiles({"sharedassets0.assets"}); }

// A standalone player's file: no type trees, so every string is scanned for.
Bytes StandaloneFile(const std::string& textMesh = "Press start", bool extraText = false) {
    SerializedFileBuilder builder;
    builder.AddObject(FixtureObject{1, 1, 1, GameObject("Sign")})
        .AddObject(FixtureObject{2, 115, 115, MonoScript("MenuLabel", "Game")})
        .AddObject(FixtureObject{3, 102, 102, TextMesh(textMesh, 1)})
        .AddObject(FixtureObject{4, 132, 132, GuiText("Title\nsecond line", 1)})
        .AddObject(FixtureObject{5, -2, 114, ScriptObject(2, "Label", ScriptFields("Start game", {"One", "Two", "Three"}))})
        .AddObject(FixtureObject{6, 49, 49, TextAssetData("common", "ID;EN\r\n")})
        .AddObject(FixtureObject{7, -1, 114, TextBoxData("box text")})
        .AddObject(FixtureObject{8, -3, 114, ScriptObject(7, "", AlignedString("Who goes there?"), 1)})
        .AddObject(FixtureObject{9, 21, 21, Concat({U32(3), U32(0x3F800000), U32(0x40000000), U32(0x40400000)})});
    if (extraText) builder.AddObject(FixtureObject{10, 132, 132, GuiText("Quit", 1)});
    builder.RemainingMetadata(ExternalList());
    return builder.Build().bytes;
}

Bytes SharedAssets() {
    SerializedFileBuilder builder;
    builder.AddObject(FixtureObject{7, 115, 115, MonoScript("DialogueLine", "")});
    return builder.Build().bytes;
}

// A web player's file: trees for GUIText and the script, none for TextMesh.
Bytes WebPlayerFile() {
    SerializedFileBuilder builder;
    builder.AddType(132, GuiTextTree()).AddType(-2, ScriptTree());
    builder.AddObject(FixtureObject{1, 132, 132, GuiText("Options", 3)})
        .AddObject(FixtureObject{2, -2, 114, ScriptObject(9, "Menu", ScriptFields("Back", {"a", "", "Volume \"max\""}))})
        .AddObject(FixtureObject{3, 1, 1, GameObject("Panel")})
        .AddObject(FixtureObject{4, 102, 102, TextMesh("Credits", 3)});
    return builder.Build().bytes;
}

struct Game {
    TempFolder temp{"strings"};
    std::string asset = temp.File("level0.assets");
    std::string po = asset + ".po";
    explicit Game(const Bytes& file) {
        WriteFileBytes(asset, file);
        WriteFileBytes(temp.File("sharedassets0.assets"), SharedAssets());
    }
    std::map<std::string, PoEntry> Export() { return ExportStrings(asset); }
    std::string Object(uint32_t index, int32_t typeId) const {
        return temp.File("level0.assets_unpak/" + std::to_string(index) + "_type_" + std::to_string(typeId));
    }
};

TEST(StringsExport, WithoutTypeTreesEveryStringIsScannedForAndSaysSo) {
    Game game(StandaloneFile());
    const std::string sign = "GameObject \"Sign\"";
    ExpectEntries(game.Export(), {
        {"0:1:+20", "Sign", {sign, kScanned, kIdentifierComment}},
        {"2:3:+8", "Press start", {"TextMesh \"Sign\"", kScanned}},
        {"3:4:+12", "Title\nsecond line", {"GUIText \"Sign\"", kScanned}},
        {"4:5:+32", "Start game", {"MonoBehaviour \"Label\", script Game.MenuLabel", kScanned}},
        {"4:5:+52", "One", {"MonoBehaviour \"Label\", script Game.MenuLabel", kScanned}},
        {"4:5:+64", "Two", {"MonoBehaviour \"Label\", script Game.MenuLabel", kScanned}},
        {"4:5:+76", "Three", {"MonoBehaviour \"Label\", script Game.MenuLabel", kScanned}},
        // Its script lives in the file that the external list names, beside this one.
        {"7:8:+24", "Who goes there?", {"MonoBehaviour \"Sign\", script DialogueLine", kScanned}},
    });
}

TEST(StringsExport, WithTypeTreesEveryStringFieldByItsPath) {
    Game game(WebPlayerFile());
    const std::string menu = "MonoBehaviour \"Menu\", script not found";
    ExpectEntries(game.Export(), {
        {"0:1:m_Text", "Options", {"GUIText \"Panel\""}},
        {"1:2:m_Name", "Menu", {menu, kIdentifierComment}},
        {"1:2:m_Text", "Back", {menu}},
        {"1:2:m_Items[0].label", "a", {menu, kIdentifierComment}},
        {"1:2:m_Items[2].label", "Volume \"max\"", {menu}},
        // The file has no tree for these classes: the scan serves.
        {"2:3:+20", "Panel", {"GameObject \"Panel\"", kScanned, kIdentifierComment}},
        {"3:4:+8", "Credits", {"TextMesh \"Panel\"", kScanned}},
    });
}

// A translated PO file is not lost to a second export.
TEST(StringsExport, KeepsAnExistingPoFileUnlessTold) {
    Game game(StandaloneFile());
    WriteFileBytes(game.po, Bytes{'x'});
    EXPECT_EQ(RunExporterProgram({"--strings", game.asset}), 1);
    EXPECT_EQ(ReadFileBytes(game.po), Bytes{'x'});
    const std::string other = game.temp.File("other.po");
    EXPECT_EQ(RunExporterProgram({"--strings", game.asset, other}), 0);
    EXPECT_EQ(MsgfmtCheck(other), "");
    EXPECT_EQ(RunExporterProgram({"--strings", game.asset, game.asset}), 1);
    EXPECT_EQ(ReadFileBytes(game.asset), StandaloneFile());
}

void Translate(const std::string& po, std::string (*f)(const std::string&)) { TranslatePo(po, "level0.assets", f); }

std::string Same(const std::string& text) { return text; }
// Lengths that change by 1 to 6 bytes, so that every padding is redone.
std::string Chinese(const std::string& text) { return "\xE8\xAF\x91" + text.substr(0, text.size() / 2) + "\xE6\x96\x87!"; }

// The texts of the PO file in its order: contexts found by the scan move when
// a text before them in the object changes its length.
std::vector<std::string> Texts(const std::map<std::string, PoEntry>& entries, bool ids) {
    std::vector<std::pair<int, std::string>> ordered;
    for (const auto& e : entries) ordered.push_back({e.second.line, ids ? e.second.id : e.second.translation});
    std::sort(ordered.begin(), ordered.end());
    std::vector<std::string> texts;
    for (const auto& o : ordered) texts.push_back(o.second);
    return texts;
}

TEST(StringsApply, SameTextsGiveTheStoredObjectsAndTheSameFileBack) {
    // Each file with the index of its TextMesh.
    for (const auto& file : {std::make_pair(StandaloneFile(), 2u), std::make_pair(WebPlayerFile(), 3u)}) {
        const Bytes& original = file.first;
        Game game(original);
        game.Export();
        Translate(game.po, Same);
        EXPECT_EQ(RunExporterProgram({"--apply-strings", game.po, game.asset}), 0);
        EXPECT_EQ(ReadFileBytes(game.Object(file.second, 102)), ObjectBytes(original, file.second));
        EXPECT_EQ(PackWithRepacker(game.asset), 0);
        EXPECT_EQ(ReadFileBytes(game.asset), original);
    }
}

TEST(StringsApply, RoundTripGivesEveryTranslationBack) {
    for (const Bytes& original : {StandaloneFile(), WebPlayerFile()}) {
        Game game(original);
        game.Export();
        Translate(game.po, Chinese);
        std::vector<std::string> translations = Texts(PoEntriesOf(game.po), false);
        EXPECT_EQ(RunExporterProgram({"--apply-strings", game.po, game.asset}), 0);
        // The check vouches for every file the apply wrote, by tree or by the scan.
        CheckResult checked = PatchCheck(game.asset.c_str(), DeriveAssetPaths(game.asset.c_str()).unpakFolder).Run();
        EXPECT_GT(checked.Count(CheckStatus::Ok), 0);
        for (const CheckFinding& finding : checked.findings)
            EXPECT_EQ(finding.status, CheckStatus::Ok) << finding.file.GetString() << ": " << finding.reason.GetString();
        EXPECT_EQ(PackWithRepacker(game.asset), 0);
        EXPECT_EQ(Texts(game.Export(), true), translations);
        // The objects with a rule of their own are as they were.
        EXPECT_FALSE(FileExistsAt(game.Object(5, 49)));
    }
}

std::vector<PoEntry> EntriesOf(const std::string& po) {
    Bytes bytes = ReadFileBytes(po);
    std::vector<PoEntry> entries;
    CStringA error;
    EXPECT_TRUE(ParsePo(std::string(bytes.begin(), bytes.end()), entries, error)) << error.GetString();
    return entries;
}

bool Mentions(const std::vector<CStringA>& lines, const std::string& context, const std::string& why) {
    for (const CStringA& line : lines) {
        std::string text = line.GetString();
        if (text.compare(0, context.size() + 1, context + ":") == 0 && text.find(why) != std::string::npos) return true;
    }
    return false;
}

TEST(StringsApply, RefusesWhatNoLongerMatchesAndWritesNothingForIt) {
    Game game(StandaloneFile());
    game.Export();
    Translate(game.po, Chinese);
    std::vector<PoEntry> entries = EntriesOf(game.po);
    for (PoEntry& entry : entries) {
        if (entry.context == "4:5:+64") entry.id = "Two (old)";                // the game was updated
        if (entry.context == "3:4:+12") entry.context = "3:4:+16";             // no string there
        if (entry.context == "2:3:+8") entry.context = "2:99:+8";              // another file's object
    }
    entries.push_back(entries.back());
    entries.back().context = "5:6:+0";                                         // a TextAsset
    entries.back().id = "common";
    const Bytes stored = StandaloneFile();
    MemoryAssetFile assetFile(stored);
    MemorySink sink;
    ApplyReport report;
    ASSERT_EQ(ApplyStrings(assetFile, game.asset.c_str(), entries, sink, report), 0) << report.error.Text().GetString();
    EXPECT_TRUE(Mentions(report.refused, "4:5:+64", "another text there than the msgid"));
    EXPECT_TRUE(Mentions(report.refused, "3:4:+16", "no string there"));
    EXPECT_TRUE(Mentions(report.refused, "2:99:+8", "path id 3"));
    EXPECT_TRUE(Mentions(report.refused, "5:6:+0", "TextAsset, which has a rule of its own"));
    EXPECT_EQ(report.refused.size(), 4u);
    std::vector<std::string> written;
    for (const auto& file : sink.files) written.push_back(file.first);
    EXPECT_EQ(written, (std::vector<std::string>{"0_type_1", "7_type_-3"}));
}

// A translation that the scan would not find again in the rebuilt object (no
// letter in it) would lose the entry and move the others: nothing is written.
TEST(StringsApply, RefusesAnObjectWhoseStringsReadOtherwiseAfterTheRewrite) {
    Game game(StandaloneFile());
    game.Export();
    Translate(game.po, Chinese);
    std::vector<PoEntry> entries = EntriesOf(game.po);
    for (PoEntry& entry : entries)
        if (entry.context == "4:5:+52") entry.translation = "2024";
    const Bytes stored = StandaloneFile();
    MemoryAssetFile assetFile(stored);
    MemorySink sink;
    ApplyReport report;
    ASSERT_EQ(ApplyStrings(assetFile, game.asset.c_str(), entries, sink, report), 0) << report.error.Text().GetString();
    ASSERT_EQ(report.refused.size(), 1u);
    EXPECT_TRUE(Mentions(report.refused, "4:5:+52", "the scan finds other strings there")) << report.refused[0].GetString();
    EXPECT_EQ(sink.files.count("4_type_-2"), 0u);
    EXPECT_EQ(sink.files.count("2_type_102"), 1u);
}

TEST(StringsApply, KeepsAnExistingReplacementUnlessTold) {
    Game game(StandaloneFile());
    game.Export();
    Translate(game.po, Chinese);
    ASSERT_EQ(RunExporterProgram({"--apply-strings", game.po, game.asset}), 0);
    WriteFileBytes(game.Object(2, 102), Bytes{1, 2, 3});
    EXPECT_EQ(RunExporterProgram({"--apply-strings", game.po, game.asset}), 1);
    EXPECT_EQ(ReadFileBytes(game.Object(2, 102)), (Bytes{1, 2, 3}));
    EXPECT_EQ(RunExporterProgram({"--apply-strings", "--overwrite", game.po, game.asset}), 0);
    EXPECT_NE(ReadFileBytes(game.Object(2, 102)), (Bytes{1, 2, 3}));
    // After a pack the objects are read from the backup, as the next pack reads them.
    ASSERT_EQ(PackWithRepacker(game.asset), 0);
    EXPECT_EQ(RunExporterProgram({"--apply-strings", "--overwrite", game.po, game.asset}), 0);
}

// The game updated after a pack: the sign's game object turned inactive, its
// text as it was. The check reads the update, as the next pack rebuilds from
// it, and names the file made from the old object, which stops the patch
// maker; the apply makes the file again from the update and says so; then
// the check is clean and the pack keeps the update's change.
TEST(StringsApply, NamesAFileWhoseObjectTheGameChangedSinceItsExport) {
    Game game(StandaloneFile());
    game.Export();
    Translate(game.po, Chinese);
    ASSERT_EQ(RunExporterProgram({"--apply-strings", game.po, game.asset}), 0);
    ASSERT_EQ(PackWithRepacker(game.asset), 0);
    Bytes update = StandaloneFile();
    const Bytes sign = Concat({U32(4), Text("Sign"), Bytes{0, 0, 1, 0}});
    auto at = std::search(update.begin(), update.end(), sign.begin(), sign.end());
    ASSERT_NE(at, update.end());
    at[sign.size() - 2] = 0;
    WriteFileBytes(game.asset, update);
    const CStringA folder = DeriveAssetPaths(game.asset.c_str()).unpakFolder;

    auto stopping = [&] {
        std::vector<std::string> files;
        for (const CheckFinding& finding : PatchCheck(game.asset.c_str(), folder).Run().findings)
            if (finding.stopsPatch) files.push_back(std::string(finding.file.GetString()) + ": " + finding.reason.GetString());
        return files;
    };
    std::vector<std::string> stopped = stopping();
    ASSERT_EQ(stopped.size(), 1u);
    EXPECT_EQ(stopped[0].rfind("0_type_1: ", 0), 0u) << stopped[0];
    EXPECT_NE(stopped[0].find("object 0 (path id 1) has changed since the file was exported from it"), std::string::npos)
        << stopped[0];
    EXPECT_NE(stopped[0].find("export it again, compare, and redo the edit"), std::string::npos) << stopped[0];

    testing::internal::CaptureStderr();
    EXPECT_EQ(RunExporterProgram({"--apply-strings", "--overwrite", game.po, game.asset}), 0);
    const std::string warned = testing::internal::GetCapturedStderr();
    EXPECT_NE(warned.find("0_type_1: object 0 (path id 1) has changed since"), std::string::npos) << warned;
    EXPECT_EQ(warned.find("1_type_102"), std::string::npos) << warned;
    EXPECT_TRUE(stopping().empty());
    ASSERT_EQ(PackWithRepacker(game.asset), 0);
    EXPECT_EQ(ReadFileBytes(game.asset + "_bak"), update);
}

// A game update: msgmerge carries the translations over to the newer export,
// marks a changed text fuzzy, and the apply leaves fuzzy entries as stored.
TEST(StringsApply, MsgmergeUpdatesATranslatedPoFromANewerExport) {
    Game game(StandaloneFile());
    game.Export();
    Translate(game.po, Chinese);
    const std::string translated = game.temp.File("translated.po");
    WriteFileBytes(translated, ReadFileBytes(game.po));

    WriteFileBytes(game.asset, StandaloneFile("Press any key", true));
    std::map<std::string, PoEntry> newer = game.Export();
    ASSERT_EQ(newer.count("9:10:+12"), 1u);
    const std::string merged = game.temp.File("merged.po");
    std::string output;
    ASSERT_EQ(RunTool("msgmerge --quiet --no-wrap -o '" + merged + "' '" + translated + "' '" + game.po + "' 2>&1", output), 0)
        << output;
    EXPECT_EQ(MsgfmtCheck(merged), "");
    std::map<std::string, PoEntry> entries = PoEntriesOf(merged);
    EXPECT_EQ(entries.size(), newer.size());
    EXPECT_EQ(entries["4:5:+32"].translation, Chinese("Start game"));
    EXPECT_FALSE(entries["4:5:+32"].fuzzy);
    EXPECT_EQ(entries["9:10:+12"].translation, "");
    EXPECT_EQ(entries["2:3:+8"].id, "Press any key");
    EXPECT_TRUE(entries["2:3:+8"].fuzzy || entries["2:3:+8"].translation.empty());

    EXPECT_EQ(RunExporterProgram({"--apply-strings", merged, game.asset}), 0);
    EXPECT_FALSE(FileExistsAt(game.Object(2, 102)));
    EXPECT_TRUE(FileExistsAt(game.Object(4, -2)));
}
}  // namespace

namespace {
// The listing names the classes it knows and the scripts it finds.
TEST(StringsListing, NamesClassesAndScripts) {
    Game game(StandaloneFile());
    CFile assetFile;
    ASSERT_TRUE(assetFile.Open(game.asset.c_str(), CFile::modeRead));
    std::vector<ObjectPlan> plans = PlansOf(StandaloneFile());
    ScriptClasses scripts = FindScriptClasses(assetFile, game.asset.c_str(), plans);
    ExportOptions options;
    options.classes = kClassesByDefault | kClassOther;
    std::vector<std::string> classes;
    std::string text = FormatListingText(plans, options, scripts);
    for (size_t start = text.find('\n') + 1; start < text.size(); start = text.find('\n', start) + 1) {
        size_t column = start;
        for (int tab = 0; tab < 3; ++tab) column = text.find('\t', column) + 1;
        classes.push_back(text.substr(column, text.find('\t', column) - column));
    }
    EXPECT_EQ(classes, (std::vector<std::string>{"GameObject", "MonoScript", "TextMesh", "GUIText",
                                                 "MonoBehaviour (Game.MenuLabel)", "TextAsset", "MonoBehaviour",
                                                 "MonoBehaviour (DialogueLine)", "Material"}));
    std::string json = FormatListingJson(plans, options, scripts);
    EXPECT_NE(json.find("\"className\": \"MonoBehaviour\", \"scriptClass\": \"Game.MenuLabel\"}"), std::string::npos);
    EXPECT_NE(json.find("\"className\": \"TextMesh\", \"scriptClass\": null}"), std::string::npos);
}
}  // namespace

namespace {
TEST(StringsCommandLine, TakesThePoFileWhereEachModeSays) {
    struct Case {
        std::vector<const char*> args;
        bool ok;
        ExportCommand::Mode mode;
        const char* assetFile;
        const char* poFile;
    } cases[] = {
        {{"--strings", "a.assets"}, true, ExportCommand::Strings, "a.assets", "a.assets.po"},
        {{"--strings", "a.assets", "t.po"}, true, ExportCommand::Strings, "a.assets", "t.po"},
        {{"--apply-strings", "t.po", "a.assets"}, true, ExportCommand::ApplyStrings, "a.assets", "t.po"},
        {{"--apply-strings", "--overwrite", "t.po", "a.assets"}, true, ExportCommand::ApplyStrings, "a.assets", "t.po"},
        {{"--apply-strings", "a.assets"}, false, ExportCommand::Export, "", ""},
        {{"--apply-strings", "t.po", "a.assets", "b"}, false, ExportCommand::Export, "", ""},
        {{"--strings", "a.assets", "t.po", "c"}, false, ExportCommand::Export, "", ""},
        {{"--strings"}, false, ExportCommand::Export, "", ""},
    };
    for (const Case& c : cases) {
        std::vector<const char*> argv{"ostrak-export"};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        ExportCommand command;
        CStringA error;
        const bool ok = ParseCommandLine(int(argv.size()), argv.data(), command, error);
        EXPECT_EQ(ok, c.ok) << c.args.size() << " " << error.GetString();
        if (!ok || !c.ok) continue;
        EXPECT_EQ(command.mode, c.mode);
        EXPECT_EQ(command.assetFile, c.assetFile);
        EXPECT_EQ(command.poFile, c.poFile);
    }
}
}  // namespace

namespace {
// A file that is no asset file leaves the PO file that is there as it was,
// even with --overwrite, and makes none where there is none.
TEST(StringsExport, DamagedAssetFileLeavesThePoFileAlone) {
    Game game(StandaloneFile());
    WriteFileBytes(game.asset, Bytes{1, 2, 3});
    EXPECT_EQ(RunExporterProgram({"--strings", game.asset}), 1);
    EXPECT_FALSE(FileExistsAt(game.po));
    WriteFileBytes(game.po, Bytes{'x'});
    EXPECT_EQ(RunExporterProgram({"--strings", "--overwrite", game.asset}), 1);
    EXPECT_EQ(ReadFileBytes(game.po), Bytes{'x'});
}

// An asset file whose last object is cut short fails the export only when
// the objects before it have gone into the PO text: the PO file that
// --overwrite was to replace stays as it was, and no part-written one is left.
TEST(StringsExport, AnExportThatFailsPartWayLeavesThePoFileAlone) {
    Bytes file = StandaloneFile();
    file.resize(file.size() - 4);
    Game game(file);
    WriteFileBytes(game.po, Bytes{'x'});
    EXPECT_EQ(RunExporterProgram({"--strings", "--overwrite", game.asset}), 1);
    EXPECT_EQ(ReadFileBytes(game.po), Bytes{'x'});
    EXPECT_FALSE(FileExistsAt(game.po + ".new"));
}
}  // namespace

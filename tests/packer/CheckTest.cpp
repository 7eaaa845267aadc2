// The patch check on a small fixture: a table of planted defects, each an
// error for its file alone; a table of warnings; a clean patch; what it reads
// and that it writes nothing; --renumber after a simulated game update.
#include "CheckCommand.h"
#include "CheckFixture.h"
#include "EngineLayouts.h"
#include "PatchCheck.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>

namespace {
struct PlantedCase {
    std::string name;
    std::string file;
    Bytes bytes;
    std::string removed;  // a clean file the defect stands in for; empty: none
    CheckStatus status;
    std::string reason;   // a part of the finding's reason
    std::string suggest;
};

std::ostream& operator<<(std::ostream& out, const PlantedCase& c) { return out << c.name; }

Bytes Ints(std::initializer_list<uint32_t> values) {
    Bytes out;
    for (uint32_t v : values) AppendU32(out, v);
    return out;
}

Bytes Concat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& part : parts) AppendBytes(out, part);
    return out;
}

Bytes WithU32(Bytes bytes, size_t offset, uint32_t value) {
    for (int i = 0; i < 4; ++i) bytes[offset + i] = uint8_t(value >> (8 * i));
    return bytes;
}

Bytes Dx10Dds() {
    Bytes dds = WithU32(WithU32(DdsOf(10, 8, 8, 1, 32), 80, 0x4), 84, 0x30315844);
    dds.insert(dds.begin() + 128, 20, 0);
    return dds;
}

Bytes Script(uint32_t x, const std::string& text, const Bytes& after = Bytes()) {
    Bytes out = Ints({x});
    AppendAlignedString(out, text);
    AppendBytes(out, after);
    return out;
}

const CheckStatus E = CheckStatus::Error, W = CheckStatus::Warning;

// The command as ostrak runs it, on the scene's asset file; printed: its standard output.
int RunCommand(const CheckScene& scene, const std::string& option, std::string& printed) {
    std::string asset = scene.Asset(), flag = option;
    char* args[] = {&flag[0], &asset[0]};
    StdoutCapture capture;
    int code = RunCheckCommand(2, args);
    printed = capture.Finish();
    return code;
}

std::vector<PlantedCase> PlantedCases() {
    Bytes noMagic = DdsOf(10, 8, 8, 1, 32);
    noMagic[0] = 'X';
    Bytes textBoxes = {0xEF, 0xBB, 0xBF};
    AppendBytes(textBoxes, Text("uno[3d:next]\r\n"));
    Bytes threeTexts = textBoxes;
    AppendBytes(threeTexts, Text("dos[3d:next]\r\ntres[3d:next]\r\n"));
    std::vector<PlantedCase> cases = {
        // Names that match no object.
        {"NoObjectAtIndex", "99_common.xml", Text("x"), "", E, "no object at index 99", "0_common.xml"},
        {"AnotherName", "0_comon.xml", Text("x"), "", E, "has another name, \"common\"", ""},
        {"AnotherClass", "0_common.dds", DdsOf(10, 8, 8, 1, 32), "", E, "is a TextAsset, not a Texture2D", ""},
        {"Misnumbered", "1_common.xml", Text("x"), "0_common.xml", E, "is a Texture2D, not a TextAsset", "0_common.xml"},
        {"MisnumberedFont", "4_font.font", Ints({1, 3}), "3_font.font", E, "is of type 114, not a Font", "3_font.font"},
        {"NoIndex", "common.xml", Text("x"), "", E, "never match", ""},
        {"LeadingZero", "00_common.xml", Text("x"), "", E, "never match", ""},
        {"UnknownEnding", "0_common.txt", Text("x"), "", E, "never match", ""},
        {"WholeObjectOfAnotherType", "4_type_115", Script(6, "abcd"), "4_type_114", E, "is of type 114, not 115", ""},
        {"TextBoxByNumber", "5_type_-2", Text("x"), "", E, "is a text box", ""},
        // DDS files that the texture rule would write as garbage.
        {"DdsShorterThanHeader", "1_tex_dxt1.dds", Bytes(100, 0), "", E, "fewer than a DDS header's 128", ""},
        {"DdsWithoutMagic", "1_tex_dxt1.dds", noMagic, "", E, "DDS magic", ""},
        {"DdsHeaderSize", "1_tex_dxt1.dds", WithU32(DdsOf(10, 8, 8, 1, 32), 4, 100), "", E, "header size is 100", ""},
        {"DdsDx10", "1_tex_dxt1.dds", Dx10Dds(), "", E, "DX10 extended header", ""},
        {"DdsOtherFormat", "1_tex_dxt1.dds", DdsOf(7, 8, 8, 1, 128), "", E, "not the texture's DXT1 (format 10)", ""},
        {"DdsCompressedForRgb", "2_tex_rgb.dds", DdsOf(12, 4, 4, 3, 48), "", E, "not the texture's RGB24", ""},
        {"DdsWithoutMips", "2_tex_rgb.dds", DdsOf(3, 4, 4, 1, 48), "", E, "pixel data has 48 bytes", ""},
        {"DdsTooLong", "1_tex_dxt1.dds", DdsOf(10, 8, 8, 1, 40), "", E, "takes 32", ""},
        {"DdsMipsForPlainTexture", "1_tex_dxt1.dds", DdsOf(10, 8, 8, 4, 56), "", E, "one level", ""},
        // Files that do not read as the object's fields by the type tree.
        {"FontArrayCut", "3_font.font", Ints({3, 1}), "", E, "m_Values", ""},
        {"FontBytesLeft", "3_font.font", Ints({1, 3, 0}), "", E, "4 more bytes follow", ""},
        {"WholeObjectStringCut", "4_type_114", Ints({6, 100, 0}), "", E, "m_Text", ""},
        {"WholeObjectPaddingMissing", "4_type_114", Bytes{6, 0, 0, 0, 1, 0, 0, 0, 'a'}, "", E, "padding", ""},
        // Warnings: the file applies, but may not do what was meant.
        {"DdsOtherSize", "1_tex_dxt1.dds", DdsOf(10, 4, 4, 1, 8), "", W, "changes the texture's size from 8x8 to 4x4", ""},
        {"XmlNotUtf8", "0_common.xml", Bytes{'I', 'D', 0xFF, 0xFE}, "", W, "not valid UTF-8", ""},
        {"SameAsStored", "7_Unlit.code", Text("Shader{}"), "", W, "already stores", ""},
        {"RoundTripNotExact", "8_paths.xml", Text("y"), "", W, "round trip is not exact (its last string is not empty)", ""},
        {"FewerTexts", "txt.txtbox", textBoxes, "", W, "text boxes 6 stay unchanged", ""},
        {"MoreTexts", "txt.txtbox", threeTexts, "", W, "the last 1 are not used", ""},
        // A file manager's own files: passed over with a note, no error.
        {"ThumbsDb", "Thumbs.db", Bytes{1, 2, 3}, "", CheckStatus::Ok, "left out", ""},
        {"DesktopIni", "desktop.ini", Text("[.ShellClassInfo]"), "", CheckStatus::Ok, "left out", ""},
        {"DsStore", ".DS_Store", Bytes{0, 0, 0, 1}, "", CheckStatus::Ok, "left out", ""},
    };
#ifndef _WIN32
    // Windows cannot hold both names in one folder; a patch made elsewhere can.
    cases.push_back({"TwoFilesForOneObject", "0_Common.xml", Text("x"), "", E, "two files replace one object", ""});
#endif
    return cases;
}

class PlantedDefect : public ::testing::TestWithParam<PlantedCase> {};

TEST_P(PlantedDefect, IsFoundForItsFileAlone) {
    const PlantedCase& c = GetParam();
    CheckScene scene;
    scene.Write(CleanPatch());
    if (!c.removed.empty()) scene.Remove(c.removed);
    scene.Write({{c.file, c.bytes}});
    const CheckResult result = scene.Check();

    const CheckFinding* finding = FindingOf(result, c.file);
    ASSERT_NE(finding, nullptr);
    EXPECT_EQ(finding->status, c.status);
    EXPECT_NE(std::string(finding->reason.GetString()).find(c.reason), std::string::npos) << finding->reason.GetString();
    EXPECT_EQ(finding->suggest.GetString(), c.suggest);
    for (const CheckFinding& other : result.findings)
        if (&other != finding) {
            EXPECT_EQ(other.status, CheckStatus::Ok) << other.file.GetString() << ": " << other.reason.GetString();
        }
}

INSTANTIATE_TEST_SUITE_P(Check, PlantedDefect, ::testing::ValuesIn(PlantedCases()),
                         [](const ::testing::TestParamInfo<PlantedCase>& info) { return info.param.name; });

// The pack reads no PNG or font file: each is the source of the replacement
// file that ostrak-export makes from it, which must be there and newer.
TEST(Check, PictureOrFontFileIsNamedWithWhatIsMadeFromIt) {
    const auto now = std::filesystem::file_time_type::clock::now();
    const struct {
        const char* name;
        bool dds;
        int pictureAge, ddsAge;  // seconds before now
        CheckStatus status;
        const char* reason;
    } cases[] = {
        {"made", true, 60, 10, CheckStatus::Ok, "left out: the file that 1_tex_dxt1.dds was made from"},
        {"edited since", true, 10, 60, W, "it is newer than 1_tex_dxt1.dds"},
        {"never made", false, 10, 0, W, "nothing is made from it yet: the pack reads only 1_tex_dxt1.dds"},
        {"a font file", true, 60, 10, CheckStatus::Ok, "left out: the file that 3_font.font was made from"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CheckScene scene;
        scene.Write(CleanPatch());
        const bool font = std::string(c.name) == "a font file";
        const std::string source = font ? "3_font.ttf" : "1_tex_dxt1.png", made = font ? "3_font.font" : "1_tex_dxt1.dds";
        if (!c.dds) scene.Remove(made);
        scene.Write({{source, Bytes{0x89, 'P', 'N', 'G'}}});
        std::filesystem::last_write_time(scene.Folder() + source, now - std::chrono::seconds(c.pictureAge));
        if (c.dds) std::filesystem::last_write_time(scene.Folder() + made, now - std::chrono::seconds(c.ddsAge));
        const CheckResult result = scene.Check();
        const CheckFinding* finding = FindingOf(result, source);
        ASSERT_NE(finding, nullptr);
        EXPECT_EQ(finding->status, c.status);
        EXPECT_NE(std::string(finding->reason.GetString()).find(c.reason), std::string::npos) << finding->reason.GetString();
    }
}

TEST(Check, CleanPatchPassesWithEveryFileMatched) {
    CheckScene scene;
    scene.Write(CleanPatch());
    const CheckResult result = scene.Check();
    EXPECT_EQ(result.findings.size(), CleanPatch().size());
    EXPECT_EQ(result.Count(CheckStatus::Error), 0);
    EXPECT_EQ(result.Count(CheckStatus::Warning), 0);
    const CheckFinding* font = FindingOf(result, "3_font.font");
    ASSERT_NE(font, nullptr);
    EXPECT_TRUE(font->hasIndex);
    EXPECT_EQ(font->index, 3u);
    EXPECT_STREQ(font->className, "Font");
    EXPECT_EQ(font->objectName, "font");
}

// A standalone player's file carries no type trees: a whole-object file is
// ok only where it changes nothing but the texts that the scan finds, each
// with a length its bytes bear out; anything else is a warning that names
// the first byte where it departs from the stored object.
TEST(Check, WholeObjectWithoutTypeTreeIsOkOnlyForChangedTexts) {
    const Bytes guiText = Concat({Ints({0, 1, 1}), AlignedString("Title"), Ints({0x3F800000, 5})});
    const Bytes script = Concat({Ints({0, 1, 1, 0, 9}), AlignedString(""), AlignedString("Start"), Ints({2}),
                                 AlignedString("One"), AlignedString("Two")});
    SerializedFileBuilder builder;
    builder.AddObject(132, guiText).AddObject(-2, script);
    const Bytes asset = builder.Build().bytes;
    struct Case {
        const char* name;
        std::string file;
        Bytes bytes;
        CheckStatus status;
        const char* reason;  // a part of the reason; empty: none
    } cases[] = {
        {"LongerText", "0_type_132", Concat({Ints({0, 1, 1}), AlignedString("Titel lang"), Ints({0x3F800000, 5})}),
         CheckStatus::Ok, ""},
        {"EmptiedText", "0_type_132", Concat({Ints({0, 1, 1}), Ints({0}), Ints({0x3F800000, 5})}), CheckStatus::Ok, ""},
        {"ScriptTextsInAnArray", "1_type_-2", Concat({Ints({0, 1, 1, 0, 9}), AlignedString(""), AlignedString("Los"),
                                                      Ints({2}), AlignedString("Eins"), AlignedString("Zwei!")}),
         CheckStatus::Ok, ""},
        {"NumberChanged", "0_type_132", Concat({Ints({0, 1, 1}), AlignedString("Title"), Ints({0x3F800000, 6})}),
         CheckStatus::Warning, "at byte 28, outside the strings"},
        {"NumberChangedAfterLongerText", "0_type_132",
         Concat({Ints({0, 1, 1}), AlignedString("Titel lang"), Ints({0x40000000, 5})}), CheckStatus::Warning,
         "at byte 30,"},  // the float's third byte
        {"LengthNotBorneOut", "0_type_132", Concat({Ints({0, 1, 1}), Ints({40}), Text("Title"), Bytes{0, 0, 0}}),
         CheckStatus::Warning, "at byte 12,"},
        {"PaddingNotZero", "0_type_132", Concat({Ints({0, 1, 1, 5}), Text("Title"), Bytes{0, 7, 0}, Ints({0x3F800000, 5})}),
         CheckStatus::Warning, "at byte 22,"},
        {"ArrayCountChanged", "1_type_-2", Concat({Ints({0, 1, 1, 0, 9}), AlignedString(""), AlignedString("Start"),
                                                   Ints({1}), AlignedString("One")}),
         CheckStatus::Warning, "structure was not checked"},
        {"Unchanged", "0_type_132", guiText, CheckStatus::Warning, "already stores what it holds"},
        // A text without a letter is no string to the scan: the object would read otherwise.
        {"TextTheScanDoesNotFind", "0_type_132", Concat({Ints({0, 1, 1}), AlignedString("2024"), Ints({0x3F800000, 5})}),
         CheckStatus::Warning, "the scan finds other strings in the object it makes than the texts it changed (from byte 12)"},
    };
    for (const Case& c : cases) {
        CheckScene scene(asset);
        scene.Write({{c.file, c.bytes}});
        const CheckResult result = scene.Check();
        const CheckFinding* finding = FindingOf(result, c.file);
        ASSERT_NE(finding, nullptr) << c.name;
        EXPECT_EQ(finding->status, c.status) << c.name << ": " << finding->reason.GetString();
        if (c.reason[0] == 0) EXPECT_EQ(finding->reason, "") << c.name;
        else EXPECT_NE(std::string(finding->reason.GetString()).find(c.reason), std::string::npos)
            << c.name << ": " << finding->reason.GetString();
        if (std::string(c.name) == "Unchanged")
            EXPECT_EQ(std::string(finding->reason.GetString()).find("structure"), std::string::npos);
    }
}

// The finding for file: its status, and a reason that holds reason ("": none).
void ExpectFinding(const CheckResult& result, const char* file, CheckStatus status, const char* reason) {
    const CheckFinding* finding = FindingOf(result, file);
    ASSERT_NE(finding, nullptr) << file;
    EXPECT_EQ(finding->status, status) << finding->reason.GetString();
    if (reason[0] == 0) {
        EXPECT_EQ(finding->reason, "");
    } else {
        EXPECT_NE(std::string(finding->reason.GetString()).find(reason), std::string::npos) << finding->reason.GetString();
    }
}

// The font file older than what was made from it.
void MakeFontFileOlder(CheckScene& scene) {
    std::filesystem::last_write_time(scene.Folder() + "0_Dialogue.ttf",
                                     std::filesystem::file_time_type::clock::now() - std::chrono::seconds(60));
}

// A later engine's Font has no tree in a player's file: its whole-object
// file is vouched for by its engine's layout, read to the last byte, and the
// font file beside it is named with that whole object, which the pack reads.
TEST(Check, LaterFontIsCheckedByItsEnginesLayout) {
    FontObject font;
    font.name = "Dialogue";
    font.fontData = Bytes{0, 1, 0, 0, 0, 4, 0x80, 0};  // a font file's first bytes, no text to the scan
    const Bytes stored = LaterFontObjectData(font, "2021.3.44f1");
    font.fontData = Bytes{0, 1, 0, 0, 0, 9, 0x80, 0, 0, 3, 0xF0, 0x10, 7};
    const Bytes replaced = LaterFontObjectData(font, "2021.3.44f1");
    const Bytes otherRange = LaterFontObjectData(font, "5.6.0f3");  // no bools at the end
    const auto assetOf = [&](const char* engine) {
        return SerializedFileBuilder().FormatVersion(EngineOlder(engine, "2020.1") ? 17 : 22).EngineVersion(engine).AddObject(128, stored).Build().bytes;
    };
    const struct {
        const char* name;
        const char* engine;
        PatchFiles files;
        const char* file;
        CheckStatus status;
        const char* reason;  // a part of the reason; empty: none
    } cases[] = {
        {"font data replaced", "2021.3.44f1", {{"0_type_128", replaced}}, "0_type_128", CheckStatus::Ok, ""},
        {"another range's layout", "2021.3.44f1", {{"0_type_128", otherRange}}, "0_type_128", E,
         "does not read by its engine's Font layout (the object does not read as a Font of engine 2018.1-6000: "
         "m_UseLegacyBoundsCalculation runs past its end)"},
        {"no layout known", "2017.1.0f3", {{"0_type_128", replaced}}, "0_type_128", W, "structure was not checked"},
        {"font file made", "2021.3.44f1", {{"0_Dialogue.ttf", Text("font")}, {"0_type_128", replaced}},
         "0_Dialogue.ttf", CheckStatus::Ok, "left out: the file that 0_type_128 was made from"},
        {"font file not made", "2021.3.44f1", {{"0_Dialogue.ttf", Text("font")}}, "0_Dialogue.ttf", W,
         "nothing is made from it yet: the pack reads only 0_type_128, which ostrak-export --apply-fonts makes"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CheckScene scene(assetOf(c.engine));
        scene.Write(c.files);
        if (c.files.size() == 2) MakeFontFileOlder(scene);
        ExpectFinding(scene.Check(), c.file, c.status, c.reason);
    }
}

// Format 9's rebuilt bitmap font goes in whole (its .font file would keep the
// line spacing and, from 4.x, the table's count): the whole object is read by
// the engine's layout, and the font file is named with what the pack reads.
TEST(Check, FormatNineFontTakenWholeIsCheckedByItsLayout) {
    FontObject font;
    font.name = "Dialogue";
    font.laterLayout = true;  // 4.x
    font.characters = {{'A', {0, 0, 0.5f, 0.5f}, {0, 0, 8, -8}, 8}};
    const Bytes stored = FontObjectData(font);
    font.characters.push_back({0x4F60, {0.5f, 0, 0.5f, 0.5f}, {0, 0, 12, -12}, 12});
    font.lineSpacing = 19;
    const Bytes longer = FontObjectData(font);
    font.laterLayout = false;
    const Bytes otherLayout = FontObjectData(font);  // 3.5's fields
    const Bytes asset = SerializedFileBuilder().EngineVersion("4.6.1f1").AddObject(128, stored).Build().bytes;
    const struct {
        const char* name;
        PatchFiles files;
        const char* file;
        CheckStatus status;
        const char* reason;  // a part of the reason; empty: none
    } cases[] = {
        {"a longer table", {{"0_type_128", longer}}, "0_type_128", CheckStatus::Ok, ""},
        {"another engine's layout", {{"0_type_128", otherLayout}}, "0_type_128", E,
         "does not read by its engine's Font layout (the object does not read as a Font of engine 4.3-4.6"},
        {"font file made", {{"0_Dialogue.ttf", Text("font")}, {"0_type_128", longer}}, "0_Dialogue.ttf",
         CheckStatus::Ok, "left out: the file that 0_type_128 was made from"},
        {"font file not made", {{"0_Dialogue.ttf", Text("font")}}, "0_Dialogue.ttf", W,
         "the pack reads only 0_Dialogue.font (a bitmap font: 0_type_128), which ostrak-export --apply-fonts makes"},
        {"a .font file beside it", {{"0_Dialogue.font", Bytes(8, 0)}, {"0_type_128", longer}}, "0_type_128", E,
         "the object at 0 is a Font, replaced from 0_Dialogue.font"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CheckScene scene(asset);
        scene.Write(c.files);
        if (c.files.size() == 2 && c.files[0].first == "0_Dialogue.ttf") MakeFontFileOlder(scene);
        ExpectFinding(scene.Check(), c.file, c.status, c.reason);
    }
}

// A packed game: the asset file is the rebuilt one, and the check reads the backup.
TEST(Check, ReadsTheBackupWhereItExists) {
    CheckScene scene(Text("not an asset file"));
    WriteFileBytes(scene.Asset() + "_bak", CheckFixtureFile());
    scene.Write(CleanPatch());
    EXPECT_EQ(scene.Check().Count(CheckStatus::Error), 0);
}

TEST(Check, UnreadableAssetFileIsAnErrorOfNoFile) {
    CheckScene scene(Text("not an asset file"));
    scene.Write(CleanPatch());
    const CheckResult result = scene.Check();
    ASSERT_EQ(result.findings.size(), 1u);
    EXPECT_FALSE(result.findings[0].hasFile);
    EXPECT_EQ(result.findings[0].status, CheckStatus::Error);
}

// A mistyped asset file is an error, not a patch that changes nothing.
TEST(Check, MissingAssetFileIsAnErrorEvenWithoutAFolder) {
    CheckScene scene;
    const CheckResult result = PatchCheck((scene.Asset() + "x").c_str(), (scene.Asset() + "x_unpak/").c_str()).Run();
    ASSERT_EQ(result.findings.size(), 1u);
    EXPECT_EQ(result.findings[0].status, CheckStatus::Error);
}

TEST(Check, NoFolderIsAWarning) {
    CheckScene scene;
    const CheckResult result = PatchCheck(scene.Asset().c_str(), (scene.Asset() + "_other/").c_str()).Run();
    ASSERT_EQ(result.findings.size(), 1u);
    EXPECT_EQ(result.findings[0].status, CheckStatus::Warning);
}

TEST(Check, WritesNothing) {
    CheckScene scene;
    scene.Write(CleanPatch());
    scene.Remove("0_common.xml");
    scene.Write({{"1_common.xml", Text("x")}, {"1_tex_dxt1.dds", Bytes(3, 0)}});
    const auto before = scene.Snapshot();
    std::string printed;
    EXPECT_EQ(RunCommand(scene, "--json", printed), kCheckFoundErrors);
    EXPECT_NE(printed.find("\"suggest\": \"0_common.xml\""), std::string::npos) << printed;
    EXPECT_EQ(scene.Snapshot(), before);
}

TEST(Check, WrongArgumentsExitWithTwo) {
    char json[] = "--json", unknown[] = "--fix";
    char* onlyOption[] = {json};
    char* unknownOption[] = {unknown, json};
    EXPECT_EQ(RunCheckCommand(0, nullptr), kCheckMisused);
    EXPECT_EQ(RunCheckCommand(1, onlyOption), kCheckMisused);
    EXPECT_EQ(RunCheckCommand(2, unknownOption), kCheckMisused);
}

// The patch was made for the file before an update that put three objects in
// front of the ones it replaces.
TEST(Check, RenumberCarriesAPatchAcrossAnUpdate) {
    CheckScene scene(CheckFixtureFile(3));
    PatchFiles patch = CleanPatch(0);
    patch.erase(patch.begin() + 4);  // the whole-object file: no name tells where it went
    scene.Write(patch);
    EXPECT_EQ(scene.Check().Count(CheckStatus::Error), 5);

    std::string printed;
    EXPECT_EQ(RunCommand(scene, "--renumber", printed), kCheckClean) << printed;
    EXPECT_NE(printed.find("renamed 3_font.font to 6_font.font"), std::string::npos) << printed;
    const CheckResult after = scene.Check();
    EXPECT_EQ(after.Count(CheckStatus::Error), 0);
    for (const auto& file : CleanPatch(3))
        if (file.first != "7_type_114") {
            EXPECT_NE(FindingOf(after, file.first), nullptr) << file.first;
        }
}

// A file in the way of a rename is never replaced.
TEST(Check, RenumberNeverRenamesOverAFile) {
    CheckScene scene(CheckFixtureFile(1));
    scene.Write({{"0_common.xml", Text("old")}, {"1_common.xml", Text("in the way")}});
    std::string printed;
    EXPECT_EQ(RunCommand(scene, "--renumber", printed), kCheckFoundErrors);
    EXPECT_NE(printed.find("not renamed 0_common.xml to 1_common.xml"), std::string::npos) << printed;
    EXPECT_EQ(ReadFileBytes(scene.Folder() + "1_common.xml"), Text("in the way"));
    EXPECT_EQ(ReadFileBytes(scene.Folder() + "0_common.xml"), Text("old"));
}
}  // namespace

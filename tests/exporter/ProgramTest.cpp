// The program around the export: its command line, the folder it writes to,
// and what it refuses to write.
#include "CommandLine.h"
#include "AssetPaths.h"
#include "ExportProgram.h"
#include "ExportTestSupport.h"
#include "FolderSink.h"

#include <gtest/gtest.h>

#include <filesystem>

#ifndef _WIN32
#include <unistd.h>
#endif

namespace {
// Checks the exporter's front end at three levels. Parser tests hand argument tables straight to
// ParseCommandLine and ParseIndexList, program tests call RunExporterProgram in-process and
// compare its exit code and the bytes left on disk, and sink tests push a one-byte content through
// WriteGiven into a FolderSink. The tests that touch the disk each make their own TempFolder, so
// none depends on what another wrote. Guarded paths must be registered with the sink before the
// first write, as the sink tests do.
ExportSink::Result WriteGiven(FolderSink& sink, const char* fileName, Failure& error) {
    FileContent content(Bytes{9});
    return sink.WriteFile(fileName, content, error);
}

// One command line and what parsing it should give. When ok is false the fields after it are
// fillers that nothing compares, and for Help only mode is compared. ranges counts list items, not
// indexes: "3,5-9" gives 2.
struct ParseCase {
    std::vector<const char*> args;
    bool ok;
    ExportCommand::Mode mode;
    unsigned classes;
    size_t ranges;
    const char* folder;
};

TEST(CommandLine, ParsesOptionsAndRefusesBadOnes) {
    // Without --class, the --raw, --list and --json rows expect this wider set, while a plain
    // export expects the defaults. An explicit --class replaces either set: --list with font
    // leaves kClassFont alone.
    const unsigned all = kClassesByDefault | kClassOther;
    const std::vector<ParseCase> cases = {
        {{"a.assets"}, true, ExportCommand::Export, kClassesByDefault, 0, ""},
        {{"a.assets", "out"}, true, ExportCommand::Export, kClassesByDefault, 0, "out"},
        {{"--raw", "a.assets"}, true, ExportCommand::Export, all, 0, ""},
        {{"--list", "a.assets"}, true, ExportCommand::List, all, 0, ""},
        {{"--json", "a.assets"}, true, ExportCommand::List, all, 0, ""},
        {{"--list", "--class", "font", "a.assets"}, true, ExportCommand::List, kClassFont, 0, ""},
        {{"--class", "text,textbox", "--index", "3,5-9", "a.assets"}, true, ExportCommand::Export,
         kClassTextAsset | kClassTextBox, 2, ""},
        {{"--help"}, true, ExportCommand::Help, kClassesByDefault, 0, ""},
        {{"--images", "png", "a.assets"}, true, ExportCommand::Export, kClassesByDefault, 0, ""},
        {{"--apply-images", "--resize", "a.assets"}, true, ExportCommand::ApplyImages, kClassesByDefault, 0, ""},
        {{"--apply-fonts", "--subset", "a.po", "b.po", "a.assets"}, true, ExportCommand::ApplyFonts, kClassesByDefault, 0, ""},
        {{"--images", "gif", "a.assets"}, false, ExportCommand::Export, 0, 0, ""},
        {{"--apply-fonts", "--subset", "a.assets"}, false, ExportCommand::Export, 0, 0, ""},
        {{"--apply-images", "a.assets", "b.assets"}, false, ExportCommand::Export, 0, 0, ""},
        {{}, false, ExportCommand::Export, 0, 0, ""},
        {{"--list", "a.assets", "out"}, false, ExportCommand::Export, 0, 0, ""},
        {{"a", "b", "c"}, false, ExportCommand::Export, 0, 0, ""},
        {{"--class", "fonts", "a.assets"}, false, ExportCommand::Export, 0, 0, ""},
        {{"--class"}, false, ExportCommand::Export, 0, 0, ""},
        {{"--index", "9-3", "a.assets"}, false, ExportCommand::Export, 0, 0, ""},
        {{"--index", "3,,4", "a.assets"}, false, ExportCommand::Export, 0, 0, ""},
        {{"--index", "4294967296", "a.assets"}, false, ExportCommand::Export, 0, 0, ""},
        {{"--frobnicate", "a.assets"}, false, ExportCommand::Export, 0, 0, ""},
    };
    for (const ParseCase& c : cases) {
        std::vector<const char*> argv{"ostrak-export"};
        // The parser expects the program's name in argv[0], so the row with no arguments still
        // passes an argc of 1.
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        std::string label;
        for (const char* arg : c.args) label += std::string(arg) + " ";
        SCOPED_TRACE(label);
        ExportCommand command;
        CStringA error;
        // A mismatch here ends the whole test, so later rows do not run; the trace label tells
        // which row it was.
        ASSERT_EQ(ParseCommandLine(static_cast<int>(argv.size()), argv.data(), command, error), c.ok);
        if (!c.ok) {
            // A refusal has to come with a message for the user.
            EXPECT_FALSE(error.IsEmpty());
            continue;
        }
        EXPECT_EQ(command.mode, c.mode);
        if (c.mode == ExportCommand::Help) continue;
        EXPECT_EQ(command.options.classes, c.classes);
        EXPECT_EQ(command.options.indices.size(), c.ranges);
        EXPECT_EQ(std::string(command.folder.GetString()), c.folder);
    }
}

TEST(CommandLine, IndexRangesSelect) {
    std::vector<IndexRange> ranges;
    // 4294967295 is the largest index a uint32_t holds and must be accepted; the table above
    // refuses 4294967296, one more.
    ASSERT_TRUE(ParseIndexList("3,5-9,4294967295", ranges));
    ExportOptions options;
    options.indices = ranges;
    for (uint32_t index : {3u, 5u, 9u, 4294967295u}) EXPECT_TRUE(options.SelectsIndex(index)) << index;
    // 4 and 10 lie just outside 5-9, while 5 and 9 were selected above: both ends of a range
    // belong to it.
    for (uint32_t index : {0u, 4u, 10u}) EXPECT_FALSE(options.SelectsIndex(index)) << index;
}

TEST(Program, ExportsIntoTheRepackersFolderAndKeepsExistingFiles) {
    TempFolder temp("program");
    std::string asset = temp.File("resources.assets");
    // Object 0 is a text asset named "common", so its export goes to 0_common.xml, the file
    // planted below.
    Bytes original = SerializedFileBuilder().AddObject(49, TextAssetData("common", "new")).Build().bytes;
    WriteFileBytes(asset, original);
    std::string folder = asset + "_unpak";
    std::filesystem::create_directories(folder);
    WriteFileBytes(folder + "/0_common.xml", Text("translated"));

    // Keeping a file that is already there counts as success, not as a failure.
    EXPECT_EQ(RunExporterProgram({asset}), 0);
    EXPECT_EQ(ReadFileBytes(folder + "/0_common.xml"), Text("translated"));
    EXPECT_EQ(RunExporterProgram({"--overwrite", asset}), 0);
    EXPECT_EQ(ReadFileBytes(folder + "/0_common.xml"), Text("new"));
    EXPECT_EQ(ReadFileBytes(asset), original);
}

TEST(Program, RefusesDamagedAndMissingFilesWithoutMakingAFolder) {
    TempFolder temp("damaged");
    std::string asset = temp.File("broken.assets");
    Bytes bytes = SerializedFileBuilder().AddObject(21, Bytes{1}).Build().bytes;
    // Half a file cannot be planned, so the run has to fail before the output folder is created.
    bytes.resize(bytes.size() / 2);
    WriteFileBytes(asset, bytes);
    EXPECT_EQ(RunExporterProgram({asset}), 1);
    EXPECT_FALSE(FileExistsAt(asset + "_unpak"));
    EXPECT_EQ(RunExporterProgram({"--list", asset}), 1);
    EXPECT_EQ(RunExporterProgram({temp.File("missing.assets")}), 1);
    // Exit code 2 marks a bad command line and 1 a failed run. The asset is damaged here too, so
    // getting 2 shows that the arguments are judged first.
    EXPECT_EQ(RunExporterProgram({"--index", "x", asset}), 2);
}

TEST(Program, NeverWritesOverTheAssetFileOrItsBackup) {
    TempFolder temp("guard");
    // The asset file is named as the file its own object would be exported to.
    std::string asset = temp.File("0_type_21");
    Bytes original = SerializedFileBuilder().AddObject(21, Bytes{1, 2, 3}).Build().bytes;
    WriteFileBytes(asset, original);
    // With the temp folder as output, object 0 would land exactly on the asset. --overwrite turns
    // off the keeping of existing files, which would otherwise hide a missing guard.
    EXPECT_EQ(RunExporterProgram({"--raw", "--overwrite", asset, temp.Path()}), 1);
    EXPECT_EQ(ReadFileBytes(asset), original);
    // The asset file or its backup as the output folder.
    EXPECT_EQ(RunExporterProgram({asset, asset}), 1);
    EXPECT_EQ(RunExporterProgram({asset, asset + "_bak"}), 1);
    // A folder created under this name would occupy the place where the repacker keeps its backup.
    EXPECT_FALSE(FileExistsAt(asset + "_bak"));
    EXPECT_EQ(ReadFileBytes(asset), original);
}

TEST(FolderSinkGuard, RefusesGuardedFilesUnderAnySpelling) {
    TempFolder temp("sink");
    std::string asset = temp.File("a.assets");
    WriteFileBytes(asset, Bytes{1});
    // The extra "/./" makes the sink's paths differ as text from the guarded ones, so comparing
    // plain strings would let the write through.
    FolderSink sink((temp.Path() + "/./").c_str(), true);
    sink.Guard(asset.c_str());
    sink.Guard((asset + "_bak").c_str());  // not there yet
    Failure error;
    EXPECT_EQ(WriteGiven(sink, "a.assets", error), ExportSink::Failed);
    EXPECT_EQ(error.Role(), FileRole::ReplacementFile);
    // rfind with position 0 can match only at the start, so this tests that the message begins
    // with the role and the folder.
    EXPECT_EQ(std::string(error.Text().GetString()).rfind("the replacement file " + temp.Path(), 0), 0u)
        << error.Text().GetString();
    EXPECT_NE(std::string(error.Cause().GetString()).find("asset file or its backup"), std::string::npos);
    EXPECT_EQ(WriteGiven(sink, "a.assets_bak", error), ExportSink::Failed);
    EXPECT_FALSE(FileExistsAt(asset + "_bak"));
    // This name is not guarded; it is refused because it leads out of the sink's folder.
    EXPECT_EQ(WriteGiven(sink, "../a", error), ExportSink::Failed);
    // An ordinary name still goes through after the refusals, so the guard does not block the
    // whole folder.
    EXPECT_EQ(WriteGiven(sink, "0_x.xml", error), ExportSink::Written);
    EXPECT_EQ(ReadFileBytes(asset), Bytes{1});
}

#ifndef _WIN32
TEST(FolderSinkGuard, NeverWritesThroughALink) {
    TempFolder temp("link");
    std::string asset = temp.File("a.assets");
    WriteFileBytes(asset, Bytes{1});
    std::filesystem::create_directories(temp.File("out"));
    ASSERT_EQ(::symlink(asset.c_str(), temp.File("out/0_x.xml").c_str()), 0);
    // This link's target does not exist. Writing through it would create "elsewhere", so a check
    // that looks only at existing targets is not enough.
    ASSERT_EQ(::symlink(temp.File("elsewhere").c_str(), temp.File("out/1_y.xml").c_str()), 0);
    // Nothing is guarded in this sink, so the refusals below rest on the links alone.
    FolderSink sink(temp.File("out").c_str(), true);
    Failure error;
    EXPECT_EQ(WriteGiven(sink, "0_x.xml", error), ExportSink::Failed);
    EXPECT_EQ(WriteGiven(sink, "1_y.xml", error), ExportSink::Failed);
    EXPECT_FALSE(FileExistsAt(temp.File("elsewhere")));
    EXPECT_EQ(ReadFileBytes(asset), Bytes{1});
}

TEST(Program, DerivesTheRepackersFolder) {
    // The suffix follows the full file name, extension included, and the directory part stays. The
    // result ends in a slash, so a file name can be appended directly.
    EXPECT_EQ(std::string(DeriveAssetPaths("Brinefall_Data/resources.assets").unpakFolder.GetString()),
              "Brinefall_Data/resources.assets_unpak/");
    EXPECT_EQ(std::string(DeriveAssetPaths("level0").unpakFolder.GetString()), "level0_unpak/");
}
#endif
}  // namespace

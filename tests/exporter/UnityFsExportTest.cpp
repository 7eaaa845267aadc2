// The export of a UnityFS bundle: each serialized node exports as the same
// file would on its own, into a folder named after it; its strings come out
// as the plain file's; a resource stream, a missing name or a damaged bundle
// is refused and nothing is written.
#include "BundleBuilder.h"
#include "ExportRecord.h"
#include "GettextTools.h"
#include "StringsTestSupport.h"
#include "TempFolder.h"
#include "UnityFsBuilder.h"
#include "WholeFile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>

namespace fs = std::filesystem;

namespace {
// A file with type trees, as the serialized files inside bundles are.
Bytes MenuFile(const std::string& title) {
    SerializedFileBuilder builder;
    builder.AddType(132, GuiTextTree()).AddType(-2, ScriptTree());
    builder.AddObject(FixtureObject{1, 132, 132, GuiText(title, 3)})
        .AddObject(FixtureObject{2, -2, 114, ScriptObject(9, "Menu", ScriptFields("Back", {"a", "Volume"}))})
        .AddObject(FixtureObject{3, 1, 1, GameObject("Panel")});
    return builder.Build().bytes;
}

// The order counts: the tests walk indexes 0 and 1 as the serialized files, marked 4, and leave
// out the resource stream, marked 0.
std::vector<FsNodeSpec> Nodes() {
    return {{"CAB-a", TableAndFontFile("ID;EN\r\none\r\n"), 4}, {"CAB-b", MenuFile("Options"), 4},
            {"CAB-a.resS", Bytes(5000, 0x5a), 0}};
}

// temp must stay declared before path, which is initialised from it. Each Bundle has its own
// folder, so output of an earlier run cannot be taken for that of this one.
struct Bundle {
    TempFolder temp{"ostrak-unityfs-export"};
    std::string path = temp.File("ui.bundle");
    explicit Bundle(const Bytes& bytes) { WriteFileBytes(path, bytes); }
    Bundle() : Bundle(Built()) {}
    // Static, so that a test can damage the bytes before a bundle is written from them.
    static Bytes Built() {
        UnityFsSpec spec;
        // The 5000 bytes of the resource stream alone exceed one block, so the data spans several.
        spec.blockSize = 4096;
        spec.nodes = Nodes();
        return BuildUnityFs(spec).bytes;
    }
};

// What the plain file alone exports, objects or strings.
struct Plain {
    TempFolder temp{"ostrak-unityfs-plain"};
    std::string path = temp.File("plain.assets");
    explicit Plain(const Bytes& file) { WriteFileBytes(path, file); }
};

TEST(UnityFsExport, ExportsEachSerializedNodeAsItsPlainExport) {
    const std::vector<FsNodeSpec> nodes = Nodes();
    for (size_t i = 0; i < 2; ++i) {
        SCOPED_TRACE(nodes[i].path);
        Bundle bundle;
        // Two serialized nodes are inside, so one has to be named; without --file the exporter
        // refuses, as the last test expects.
        EXPECT_EQ(RunExporterProgram({"--file", nodes[i].path, bundle.path}), 0);
        Plain plain(nodes[i].bytes);
        EXPECT_EQ(RunExporterProgram({plain.path}), 0);
        std::map<std::string, Bytes> written = FolderFiles(fs::path(bundle.path + "_unpak") / nodes[i].path);
        // A fixed count for the first node, because two exports that both wrote nothing would
        // compare equal below.
        if (i == 0) {
            EXPECT_EQ(written.size(), 3u) << "the text asset, the font and the export's record of them";
            EXPECT_EQ(written.count(kExportRecordName), 1u);
        }
        // Names and contents are both compared, the export record included, so that record must
        // not depend on the bundle's path or name.
        EXPECT_EQ(written, FolderFiles(plain.path + "_unpak"));
    }
}

TEST(UnityFsExport, StringsComeOutAsThePlainFilesDo) {
    const std::vector<FsNodeSpec> nodes = Nodes();
    for (size_t i = 0; i < 2; ++i) {
        SCOPED_TRACE(nodes[i].path);
        Bundle bundle;
        EXPECT_EQ(RunExporterProgram({"--strings", "--file", nodes[i].path, bundle.path}), 0);
        Plain plain(nodes[i].bytes);
        EXPECT_EQ(RunExporterProgram({"--strings", plain.path}), 0);
        // The node's name goes into the file name, ui.bundle.CAB-a.po for the first, while the
        // plain export gives plain.assets.po.
        const std::string po = bundle.path + "." + nodes[i].path + ".po";
        EXPECT_EQ(MsgfmtCheck(po), "");
        std::map<std::string, PoEntry> got = PoEntriesOf(po), expected = PoEntriesOf(plain.path + ".po");
        if (i == 1) {
            EXPECT_EQ(got.size(), 6u) << "the menu's texts and names";
        }
        // Stops here on a difference in count, since got[] below adds an empty entry for a missing
        // key instead of failing on its own.
        ASSERT_EQ(got.size(), expected.size());
        for (const auto& e : expected) {
            EXPECT_EQ(got[e.first].id, e.second.id) << e.first;
            EXPECT_EQ(got[e.first].comments, e.second.comments) << e.first;
        }
    }
}

TEST(UnityFsExport, RefusesWhatIsNoSerializedNodeAndWritesNothing) {
    Bytes damaged = Bundle::Built();
    // Cutting the last 7 bytes leaves the start of the bundle whole, so the damage lies at its
    // end.
    damaged.resize(damaged.size() - 7);
    const struct {
        const char* what;
        Bytes bytes;
        std::vector<std::string> options;
    } cases[] = {
        {"the resource stream named", Bundle::Built(), {"--file", "CAB-a.resS"}},
        {"two serialized nodes, none named", Bundle::Built(), {}},
        {"a name not inside", Bundle::Built(), {"--file", "CAB-z"}},
        {"a cut bundle", damaged, {}},
        {"a cut bundle listed", damaged, {"--list"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Bundle bundle(c.bytes);
        std::vector<std::string> args = c.options;
        args.push_back(bundle.path);
        EXPECT_EQ(RunExporterProgram(args), 1);
        EXPECT_FALSE(fs::exists(bundle.path + "_unpak"));
        // The iterator does not go into subfolders, so the export folder is looked for separately
        // above; the one file allowed is the bundle itself.
        size_t files = 0;
        for (const auto& item : fs::directory_iterator(bundle.temp.Path())) files += item.is_regular_file();
        EXPECT_EQ(files, 1u) << "nothing written beside the bundle";
    }
}
}  // namespace

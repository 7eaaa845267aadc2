// The export of a bundle: each serialized file inside exports as the same
// file would on its own, into the bundle's folder, or a subfolder of it named
// after the inner file when the bundle holds several.
#include "BundleBuilder.h"
#include "ExportProgram.h"
#include "ExportTestSupport.h"
#include "TempFolder.h"
#include "WholeFile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>

namespace fs = std::filesystem;

namespace {
// What exporting the serialized file alone writes.
std::map<std::string, Bytes> PlainExport(const TempFolder& temp, const std::string& name, const Bytes& file) {
    // The ".assets" ending keeps this export apart from the bundle's in the same temp folder:
    // "plain" is written to plain.assets_unpak, while the bundle uses Fonts.assetbundle_unpak.
    const std::string path = temp.File(name + ".assets");
    CStringA cause;
    // A fatal gtest assertion cannot be used in a function that returns a value, so a failure here
    // is recorded and the helper goes on to return whatever the folder holds.
    EXPECT_TRUE(WriteWholeFile(path.c_str(), file, cause));
    EXPECT_EQ(RunExporterProgram({path}), 0);
    return FolderFiles(path + "_unpak");
}

// An empty exported goes with exit code 1 and means that no output folder may appear at all. An
// empty folder means the files lie directly in the bundle's own folder.
struct Case {
    const char* what;
    BuiltBundleKind kind;
    std::vector<InnerFile> files;
    std::vector<std::string> options;
    int exitCode;
    std::string exported;  // the inner file written, "" for none
    std::string folder;    // where, under the bundle's folder
};

TEST(BundleExport, ExportsEachSerializedFileAsItsPlainExport) {
    // The two tables differ in one word, so an export that picked the wrong inner file would not
    // match the expected one.
    const Bytes a = TableAndFontFile("ID;EN\r\none\r\n"), b = TableAndFontFile("ID;EN\r\ntwo\r\n");
    const Bytes dll(40, 0x4d);
    const Case cases[] = {
        {"one serialized file, by default", BuiltBundleKind::Web, {{"CAB-a", a}, {"Assembly-CSharp.dll", dll}}, {}, 0,
         "CAB-a", ""},
        {"one serialized file, named", BuiltBundleKind::Raw, {{"Assembly-CSharp.dll", dll}, {"CAB-a", a}},
         {"--file", "CAB-a"}, 0, "CAB-a", ""},
        {"several, named", BuiltBundleKind::Web, {{"CAB-a", a}, {"CAB-b", b}}, {"--file", "CAB-b"}, 0, "CAB-b",
         "CAB-b"},
        {"several, none named", BuiltBundleKind::Raw, {{"CAB-a", a}, {"CAB-b", b}}, {}, 1, "", ""},
        {"another kind of file named", BuiltBundleKind::Web, {{"CAB-a", a}, {"Assembly-CSharp.dll", dll}},
         {"--file", "Assembly-CSharp.dll"}, 1, "", ""},
        {"a name not inside", BuiltBundleKind::Web, {{"CAB-a", a}}, {"--file", "CAB-z"}, 1, "", ""},
        {"no serialized file", BuiltBundleKind::Raw, {{"Assembly-CSharp.dll", dll}}, {}, 1, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder temp("ostrak-bundle-export");
        const std::string bundle = temp.File("Fonts.assetbundle");
        CStringA cause;
        ASSERT_TRUE(WriteWholeFile(bundle.c_str(), BuildBundle(c.kind, c.files).bytes, cause));
        std::vector<std::string> args = c.options;
        args.push_back(bundle);
        EXPECT_EQ(RunExporterProgram(args), c.exitCode);
        // Appending an empty folder leaves the path at the bundle's folder itself; "CAB-b" gives
        // Fonts.assetbundle_unpak/CAB-b.
        const fs::path folder = fs::path(bundle + "_unpak") / c.folder;
        if (c.exported.empty()) {
            EXPECT_FALSE(fs::exists(bundle + "_unpak"));
            continue;
        }
        // This choice holds only while the table exports nothing but CAB-a and CAB-b; a row that
        // exports a third name needs its bytes chosen here too.
        const Bytes& inner = c.exported == "CAB-a" ? a : b;
        std::map<std::string, Bytes> written = FolderFiles(folder);
        // FolderFiles gives an empty map for a missing folder, so two exports that both wrote
        // nothing would compare equal below. This check rules that out.
        EXPECT_FALSE(written.empty());
        EXPECT_EQ(written, PlainExport(temp, "plain", inner));
    }
}

TEST(BundleExport, RefusesADamagedBundleAndWritesNothing) {
    TempFolder temp("ostrak-bundle-export");
    const std::string bundle = temp.File("Fonts.assetbundle");
    Bytes bytes = BuildBundle(BuiltBundleKind::Web, {{"CAB-a", TableAndFontFile("x")}}).bytes;
    // The bundle is cut three bytes short of what the builder made, so its last bytes are gone
    // while its beginning stays as built.
    bytes.resize(bytes.size() - 3);
    CStringA cause;
    ASSERT_TRUE(WriteWholeFile(bundle.c_str(), bytes, cause));
    EXPECT_EQ(RunExporterProgram({bundle}), 1);
    EXPECT_EQ(RunExporterProgram({"--list", bundle}), 1);
    EXPECT_FALSE(fs::exists(bundle + "_unpak"));
}
}  // namespace

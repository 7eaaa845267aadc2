// The check of a bundle: each serialized file inside is checked against its
// own folder, as an asset file is against its replacement folder, and the
// check writes nothing. Every case holds for a UnityFS bundle of the same
// inner files too.
#include "BundleBuilder.h"
#include "UnityFsBuilder.h"
#include "CheckCommand.h"
#include "TempFolder.h"
#include "WholeFile.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace fs = std::filesystem;

namespace {
// Runs the check command on bundles in a temporary folder and compares its exit code with the
// table's. Each case is built twice, once in the kind it names and once as UnityFS. The bundle is
// written first, then the replacements go into the folder named after it with "_unpak" added, and
// only then is the command called. Afterwards the file must hold the same bytes, with no "_bak"
// beside it.
int Check(const std::string& file) {
    std::string copy = file;
    // The command takes char*, hence the writable copy; the path is the first argument, with no
    // program name ahead of it.
    char* argv[] = {&copy[0]};
    return RunCheckCommand(1, argv);
}

void Put(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    CStringA cause;
    // ASSERT_TRUE leaves only this function, which must return void for it; after a failed write
    // the caller still goes on.
    ASSERT_TRUE(WriteWholeFile(path.string().c_str(), Bytes(text.begin(), text.end()), cause));
}

Bytes UnityFsAround(const std::vector<InnerFile>& files) {
    UnityFsSpec spec;
    // rfind from position 0 can match only at the start, so "CAB-a" gets 4 and "Boo.Lang.dll" gets
    // 0.
    for (const InnerFile& file : files)
        spec.nodes.push_back({file.name, file.bytes, file.name.rfind("CAB-", 0) == 0 ? 4u : 0u});
    return BuildUnityFs(spec).bytes;
}

struct Case {
    const char* what;
    BuiltBundleKind kind;
    std::vector<InnerFile> files;
    std::vector<std::pair<std::string, std::string>> replacements;  // under the bundle's folder
    bool cut;
    int exitCode;
};

TEST(BundleCheck, ChecksEachSerializedFileAgainstItsFolder) {
    const std::string bom = "\xEF\xBB\xBF";
    // With one serialized file the replacements lie directly in the bundle's folder, even with a
    // dll beside it; with two, each has a subfolder of its own name.
    const std::vector<InnerFile> one = {{"CAB-a", TableAndFontFile("ID;EN\r\na\r\n")}, {"Boo.Lang.dll", Bytes(20, 7)}};
    const std::vector<InnerFile> two = {{"CAB-a", TableAndFontFile("ID;EN\r\na\r\n")}, {"CAB-b", TableAndFontFile("ID;EN\r\nb\r\n")}};
    const Case cases[] = {
        {"one serialized file, a good replacement", BuiltBundleKind::Web, one, {{"0_table.xml", bom + "ID;EN\r\nx\r\n"}},
         false, kCheckClean},
        {"one serialized file, no such object", BuiltBundleKind::Raw, one, {{"5_table.xml", bom + "x"}}, false,
         kCheckFoundErrors},
        {"several, each in its subfolder", BuiltBundleKind::Web, two,
         {{"CAB-a/0_table.xml", bom + "ID;EN\r\nx\r\n"}, {"CAB-b/0_table.xml", bom + "ID;EN\r\ny\r\n"}}, false,
         kCheckClean},
        {"several, one subfolder with a stray file", BuiltBundleKind::Raw, two,
         {{"CAB-a/0_table.xml", bom + "ID;EN\r\nx\r\n"}, {"CAB-b/7_table.xml", bom + "ID;EN\r\ny\r\n"}}, false,
         kCheckFoundErrors},
        {"a cut bundle", BuiltBundleKind::Web, one, {{"0_table.xml", bom + "ID;EN\r\nx\r\n"}}, true, kCheckFoundErrors},
    };
    for (const Case& c : cases) {
        for (bool unityFs : {false, true}) {
            SCOPED_TRACE(std::string(c.what) + (unityFs ? ", UnityFS" : ""));
            // A new folder for each run keeps one run's replacements out of the next.
            TempFolder temp("ostrak-bundle-check");
            const std::string bundle = temp.File("Fonts.assetbundle");
            Bytes bytes = unityFs ? UnityFsAround(c.files) : BuildBundle(c.kind, c.files).bytes;
            if (c.cut) bytes.resize(bytes.size() - 9);
            CStringA cause;
            ASSERT_TRUE(WriteWholeFile(bundle.c_str(), bytes, cause));
            for (const auto& file : c.replacements) Put(fs::path(bundle + "_unpak") / file.first, file.second);
            EXPECT_EQ(Check(bundle), c.exitCode);
            Bytes after;
            ASSERT_TRUE(ReadWholeFile(bundle.c_str(), after, cause));
            EXPECT_EQ(after, bytes) << "the check leaves the bundle as it was";
            EXPECT_FALSE(fs::exists(bundle + "_bak"));
        }
    }
}
}  // namespace

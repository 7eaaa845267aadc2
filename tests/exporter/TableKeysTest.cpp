// A localisation string table's entries through --strings: each comment names
// the entry's key, looked up by its id in the shared table data, wherever
// that lies (the same file, another inner file of the bundle, a bundle of
// either family beside it), or says "key not found" and why; the PO file passes msgfmt, and
// the comments change nothing that --apply-strings writes.
#include "BundleBuilder.h"
#include "CheckCommand.h"
#include "GettextTools.h"
#include "LocalizationTables.h"
#include "StringsTestSupport.h"
#include "TempFolder.h"
#include "UnityFsBuilder.h"
#include "WholeFile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace {
const std::vector<LocalizedText> kTexts = {{100, "Retour"}, {101, "Audio"}, {4000000000007, "Quitter"}};
const std::vector<LocalizedText> kKeys = {{101, "menu.audio"}, {100, "menu.back"}};
const char kSharedPath[] = "archive:/CAB-shared/CAB-shared";

const char kIdMissing[] = "key not found: its id is not among the shared table data's entries";
const std::string kFileMissing = std::string("key not found: the shared table data cannot be read: its file ") +
                                 kSharedPath + " is neither in the bundle nor beside it (in the folder or in a bundle there)";

Bytes Bundle(const std::vector<FsNodeSpec>& nodes) {
    UnityFsSpec spec;
    spec.engine = "2022.3.45f1";
    spec.nodes = nodes;
    return BuildUnityFs(spec).bytes;
}

Bytes CutBy(Bytes bytes, size_t cut) {
    bytes.resize(bytes.size() - cut);
    return bytes;
}

LocalizationFileSpec TableOnly() {
    LocalizationFileSpec spec;
    spec.shared = false;
    spec.sharedData = SharedDataReference{1, 20};
    spec.externals = {kSharedPath};
    spec.texts = kTexts;
    return spec;
}

LocalizationFileSpec SharedOnly() {
    LocalizationFileSpec spec;
    spec.table = false;
    spec.keys = kKeys;
    return spec;
}

LocalizationFileSpec OlderShared() {
    LocalizationFileSpec spec = SharedOnly();
    spec.keys = {{101, "old.audio"}, {100, "old.back"}};
    return spec;
}

LocalizationFileSpec BothInOneFile() {
    LocalizationFileSpec spec;
    spec.texts = kTexts;
    spec.keys = kKeys;
    return spec;
}

// Where the shared data lies, and what the PO file is then called.
struct Layout {
    const char* what;
    std::map<std::string, Bytes> files;  // by name, in one folder
    std::vector<std::string> options;    // before the asset file
    std::string asset, po;
    bool keysFound;
};

std::vector<Layout> Layouts() {
    const Bytes tables = LocalizationFile(TableOnly()), shared = LocalizationFile(SharedOnly());
    return {
        {"in the same file", {{"menu.assets", LocalizationFile(BothInOneFile())}}, {}, "menu.assets", "menu.assets.po",
         true},
        {"in another inner file of the bundle",
         {{"menu.bundle", Bundle({{"CAB-tables", tables, 4}, {"CAB-shared", shared, 4}})}},
         {"--file", "CAB-tables"},
         "menu.bundle",
         "menu.bundle.CAB-tables.po",
         true},
        {"in a bundle beside it",
         {{"tables-fr.bundle", Bundle({{"CAB-tables", tables, 4}})},
          {"shared.bundle", Bundle({{"CAB-shared", shared, 4}})},
          {"other.bundle", Bundle({{"CAB-other", LocalizationFile(SharedOnly()), 4}})},
          // The repacker's backup of the shared bundle holds older keys: the bundle itself is read.
          {"shared.bundle_bak", Bundle({{"CAB-shared", LocalizationFile(OlderShared()), 4}})},
          {"notes.txt", Bytes(40, 'x')}},
         {},
         "tables-fr.bundle",
         "tables-fr.bundle.po",
         true},
        {"nowhere beside it", {{"tables-fr.bundle", Bundle({{"CAB-tables", tables, 4}})}}, {}, "tables-fr.bundle",
         "tables-fr.bundle.po", false},
        {"in a web bundle beside it",
         {{"tables-fr.bundle", Bundle({{"CAB-tables", tables, 4}})},
          // A cut web bundle that sorts first and holds older keys is passed over.
          {"a-cut.unity3d", CutBy(BuildBundle(BuiltBundleKind::Web, {{"CAB-shared", LocalizationFile(OlderShared())}}).bytes, 9)},
          {"shared.unity3d", BuildBundle(BuiltBundleKind::Web, {{"CAB-shared", shared}}).bytes},
          {"other.unity3d", BuildBundle(BuiltBundleKind::Raw, {{"CAB-other", LocalizationFile(SharedOnly())}}).bytes}},
         {},
         "tables-fr.bundle",
         "tables-fr.bundle.po",
         true},
        {"in a raw web bundle beside it",
         {{"tables-fr.bundle", Bundle({{"CAB-tables", tables, 4}})},
          {"shared.unity3d", BuildBundle(BuiltBundleKind::Raw, {{"CAB-shared", shared}}).bytes}},
         {},
         "tables-fr.bundle",
         "tables-fr.bundle.po",
         true},
    };
}

std::string Context(size_t entry) { return "0:10:m_TableData[" + std::to_string(entry) + "].m_Localized"; }

std::vector<std::string> KeyComments(const PoEntry& entry) {
    std::vector<std::string> keys;
    for (const std::string& comment : entry.comments)
        if (comment.compare(0, 4, "key ") == 0) keys.push_back(comment);
    return keys;
}

struct Folder {
    TempFolder temp{"ostrak-table-keys"};
    explicit Folder(const Layout& layout) {
        for (const auto& file : layout.files) WriteFileBytes(temp.File(file.first), file.second);
    }
    int Run(const Layout& layout, std::vector<std::string> args) const {
        args.insert(args.end(), layout.options.begin(), layout.options.end());
        args.push_back(temp.File(layout.asset));
        return RunExporterProgram(args);
    }
};

std::string ReadText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(TableKeys, EachEntryNamesItsKeyWhereverTheSharedDataLies) {
    for (const Layout& layout : Layouts()) {
        SCOPED_TRACE(layout.what);
        Folder folder(layout);
        ASSERT_EQ(folder.Run(layout, {"--strings"}), 0);
        const std::string po = folder.temp.File(layout.po);
        EXPECT_EQ(MsgfmtCheck(po), "");
        std::map<std::string, PoEntry> entries = PoEntriesOf(po);
        const std::vector<std::vector<std::string>> expected =
            layout.keysFound ? std::vector<std::vector<std::string>>{{"key \"menu.back\""}, {"key \"menu.audio\""}, {kIdMissing}}
                             : std::vector<std::vector<std::string>>{{kFileMissing}, {kFileMissing}, {kFileMissing}};
        for (size_t i = 0; i < kTexts.size(); ++i) {
            ASSERT_EQ(entries.count(Context(i)), 1u) << Context(i);
            EXPECT_EQ(entries[Context(i)].id, kTexts[i].text);
            EXPECT_EQ(KeyComments(entries[Context(i)]), expected[i]) << Context(i);
        }
        // Only a table's entry texts name a key: not its name or locale, nor the shared data's own strings.
        size_t keyed = 0;
        for (const auto& entry : entries) keyed += !KeyComments(entry.second).empty();
        EXPECT_EQ(keyed, kTexts.size());
    }
}

// The shared data and a table whose registry holds a Comment, in one file:
// each object's strings by its type tree, the registry's objects' data laid
// out by the file's reference types, whose names are no texts.
struct RegistryCase {
    const char* what;
    bool referenceTypesListed;
    bool byTree;  // else the table is scanned, and says why
};

const PoEntry* EntryEndingIn(const std::map<std::string, PoEntry>& entries, const std::string& suffix) {
    for (const auto& entry : entries)
        if (entry.first.size() > suffix.size() &&
            entry.first.compare(entry.first.size() - suffix.size(), suffix.size(), suffix) == 0)
            return &entry.second;
    return nullptr;
}

bool HasComment(const PoEntry& entry, const std::string& part) {
    for (const std::string& comment : entry.comments)
        if (comment.find(part) != std::string::npos) return true;
    return false;
}

TEST(TableKeys, RegistriesReadByTheFilesReferenceTypes) {
    const RegistryCase cases[] = {{"reference types listed", true, true}, {"reference types not listed", false, false}};
    for (const RegistryCase& c : cases) {
        SCOPED_TRACE(c.what);
        LocalizationFileSpec spec = BothInOneFile();
        spec.comment = "Menu texts, keep short";
        spec.referenceTypesListed = c.referenceTypesListed;
        TempFolder temp("ostrak-table-registry");
        const std::string asset = temp.File("menu.assets");
        WriteFileBytes(asset, LocalizationFile(spec));
        std::map<std::string, PoEntry> entries = ExportStrings(asset);
        const PoEntry* comment = EntryEndingIn(entries, ":10:references.RefIds[0].data.m_CommentText");
        const PoEntry* entry = EntryEndingIn(entries, ":10:m_TableData[0].m_Localized");
        if (!c.byTree) {
            EXPECT_EQ(comment, nullptr);
            EXPECT_EQ(entry, nullptr);
            const PoEntry* scanned = nullptr;
            for (const auto& found : entries)
                if (found.second.id == spec.comment) scanned = &found.second;
            ASSERT_NE(scanned, nullptr);
            EXPECT_TRUE(HasComment(*scanned, "reference type UnityEngine.Localization.Metadata.Comment "
                                             "(Unity.Localization), which the file does not list"));
            continue;
        }
        for (const auto& found : entries) {
            EXPECT_NE(found.second.id, "DistributedUIDGenerator") << found.first;
            EXPECT_NE(found.second.id, "UnityEngine.Localization.Metadata") << found.first;
        }
        ASSERT_NE(comment, nullptr);
        EXPECT_EQ(comment->id, spec.comment);
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(KeyComments(*entry), std::vector<std::string>{"key \"menu.back\""});
        for (size_t i = 0; i < kKeys.size(); ++i) {
            const PoEntry* key = EntryEndingIn(entries, ":20:m_Entries[" + std::to_string(i) + "].m_Key");
            ASSERT_NE(key, nullptr) << i;
            EXPECT_EQ(key->id, kKeys[i].text);
            EXPECT_FALSE(HasComment(*key, "scanned")) << i;
        }
    }
}

std::string Translated(const std::string& text) { return text + " (de)"; }

// Every string of both objects translated, the table's registry holding a
// Comment: the check finds the objects read by their trees, and the pack
// gives them back with the comment translated and the entries keyed.
TEST(TableKeys, TranslatedRegistriesCheckAndPack) {
    LocalizationFileSpec spec = BothInOneFile();
    spec.comment = "Menu texts, keep short";
    TempFolder temp("ostrak-table-registry");
    const std::string asset = temp.File("menu.assets");
    WriteFileBytes(asset, LocalizationFile(spec));
    ExportStrings(asset);
    const std::string po = asset + ".po";
    TranslatePo(po, "menu.assets", Translated);
    ASSERT_EQ(RunExporterProgram({"--apply-strings", po, asset}), 0);
    std::string file = asset;
    char* argv[] = {&file[0], nullptr};
    EXPECT_EQ(RunCheckCommand(1, argv), kCheckClean);
    ASSERT_EQ(PackWithRepacker(asset), 0);
    fs::remove(po);
    std::map<std::string, PoEntry> entries = ExportStrings(asset);
    const PoEntry* comment = EntryEndingIn(entries, ":10:references.RefIds[0].data.m_CommentText");
    ASSERT_NE(comment, nullptr);
    EXPECT_EQ(comment->id, Translated(spec.comment));
    const PoEntry* entry = EntryEndingIn(entries, ":10:m_TableData[0].m_Localized");
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->id, Translated("Retour"));
    EXPECT_EQ(KeyComments(*entry), std::vector<std::string>{"key \"" + Translated("menu.back") + "\""});
}

// The strings exported and "Retour" translated, with or without the key
// comments: the PO file to apply.
std::string TranslatedPo(const Folder& folder, const Layout& layout, bool withKeys) {
    EXPECT_EQ(folder.Run(layout, {"--strings"}), 0);
    std::string text = ReadText(folder.temp.File(layout.po));
    EXPECT_NE(text.find("#. key \"menu.back\"\n"), std::string::npos);
    if (!withKeys) {
        std::string kept;
        std::istringstream lines(text);
        for (std::string line; std::getline(lines, line);)
            if (line.compare(0, 7, "#. key ") != 0) kept += line + "\n";
        text = kept;
    }
    const std::string marker = "msgid \"Retour\"\nmsgstr \"\"";
    const size_t at = text.find(marker);
    EXPECT_NE(at, std::string::npos);
    if (at != std::string::npos) text.replace(at, marker.size(), "msgid \"Retour\"\nmsgstr \"Zurück zum Menü\"");
    const std::string translated = folder.temp.File("fr.po");
    WriteFileBytes(translated, Bytes(text.begin(), text.end()));
    EXPECT_EQ(MsgfmtCheck(translated), "");
    return translated;
}

// The PO file translated, and the same without its key comments, give the same replacement file.
TEST(TableKeys, ApplyIsUnchangedByTheKeyComments) {
    const Layout layout = Layouts()[2];
    std::map<bool, Bytes> written;
    for (bool withKeys : {true, false}) {
        SCOPED_TRACE(withKeys ? "with the key comments" : "without them");
        Folder folder(layout);
        ASSERT_EQ(folder.Run(layout, {"--apply-strings", TranslatedPo(folder, layout, withKeys)}), 0);
        const std::string object = folder.temp.File(layout.asset + "_unpak/0_type_114");
        ASSERT_TRUE(fs::exists(object));
        written[withKeys] = ReadFileBytes(object);
        const std::string stored(written[withKeys].begin(), written[withKeys].end());
        EXPECT_NE(stored.find("Zurück zum Menü"), std::string::npos);
    }
    EXPECT_EQ(written[true], written[false]);
}

// The translated table packed into its bundle (whose file lists a type
// serialized by reference) reads again, its entry still naming its key.
TEST(TableKeys, TranslatedTablePacksAndKeepsItsKey) {
    const Layout layout = Layouts()[2];
    Folder folder(layout);
    ASSERT_EQ(folder.Run(layout, {"--apply-strings", TranslatedPo(folder, layout, true)}), 0);
    ASSERT_EQ(PackWithRepacker(folder.temp.File(layout.asset)), 0);
    ASSERT_EQ(folder.Run(layout, {"--strings", "--overwrite"}), 0);
    std::map<std::string, PoEntry> entries = PoEntriesOf(folder.temp.File(layout.po));
    EXPECT_EQ(entries[Context(0)].id, "Zurück zum Menü");
    EXPECT_EQ(KeyComments(entries[Context(0)]), std::vector<std::string>{"key \"menu.back\""});
}
}  // namespace

// Recursive folder removal and the file finder beneath it.
#include "CFileFind.h"
#include "RemoveFolder.h"
#include "StepsTestSupport.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

namespace {
// top and every folder and file below it, as an installation that wrote them all would list them.
void CollectTree(const CStringW& top, std::vector<CStringW>& paths) {
    paths.push_back(top);
    WIN32_FIND_DATAW data;
    HANDLE search = ::FindFirstFileW(top + L"\\*", &data);
    if (search == INVALID_HANDLE_VALUE) return;
    std::vector<CStringW> folders;
    do {
        CStringW name(data.cFileName);
        if (name == L"." || name == L"..") continue;
        if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
            folders.push_back(top + L"\\" + name);
        else
            paths.push_back(top + L"\\" + name);
    } while (::FindNextFileW(search, &data));
    ::FindClose(search);
    for (const CStringW& folder : folders) CollectTree(folder, paths);
}

WrittenPaths AllUnder(const CStringW& top) {
    std::vector<CStringW> paths;
    CollectTree(top, paths);
    WrittenPaths written;
    written.Add(paths);
    return written;
}

bool RemoveAll(const CStringW& top) {
    std::vector<CStringW> left;
    return RemoveFolder(top, AllUnder(top), left);
}

TEST(CFileFindTest, VisitsEveryNameOnceAndSaysWhichIsTheLast) {
    ScratchFolder scratch;
    WriteTextFile(scratch / L"a.xml", "a");
    WriteTextFile(scratch / L"b.xml", "b");
    ::CreateDirectoryW(scratch / L"sub", nullptr);
    ::SetFileAttributesW(scratch / L"b.xml", FILE_ATTRIBUTE_HIDDEN);

    CFileFind finder;
    ASSERT_TRUE(finder.FindFile(scratch / L"*.*"));
    std::set<std::wstring> names, folders;
    BOOL more = TRUE;
    int visits = 0;
    while (more) {
        more = finder.FindNextFile();
        ++visits;
        std::wstring name = finder.GetFileName().GetString();
        names.insert(name);
        EXPECT_EQ(bool(finder.IsDots()), name == L"." || name == L"..") << name.c_str();
        if (finder.IsDirectory()) folders.insert(name);
    }
    finder.Close();
    EXPECT_EQ(visits, 5);
    EXPECT_EQ(names, (std::set<std::wstring>{L".", L"..", L"a.xml", L"b.xml", L"sub"}));
    EXPECT_EQ(folders, (std::set<std::wstring>{L".", L"..", L"sub"}));
}

TEST(CFileFindTest, FindsNothingInAMissingFolder) {
    ScratchFolder scratch;
    CFileFind finder;
    EXPECT_FALSE(finder.FindFile(scratch / L"missing\\*.*"));
    EXPECT_FALSE(finder.FindNextFile());
}

TEST(RemoveFolderTest, RemovesTheExtractedReplacementFolderWithItsHiddenFiles) {
    ScratchFolder scratch;
    CStringW folder = scratch / L"resources.assets_unpak";
    ::CreateDirectoryW(folder, nullptr);
    for (const wchar_t* name : {L"372_common.xml", L"382_Texts.xml", L"391_succes.xml", L"395_Tutos.xml"}) {
        WriteTextFile(folder + L"\\" + name, "ID;EN\r\n");
        ::SetFileAttributesW(folder + L"\\" + name, FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_ARCHIVE);
    }
    ::SetFileAttributesW(folder, FILE_ATTRIBUTE_HIDDEN);

    EXPECT_TRUE(RemoveAll(folder));
    EXPECT_FALSE(Exists(folder));
}

TEST(RemoveFolderTest, EmptiesNestedFoldersFromTheDeepestLevelUp) {
    ScratchFolder scratch;
    CStringW top = scratch / L"top";
    ::CreateDirectoryW(top, nullptr);
    ::CreateDirectoryW(top + L"\\a", nullptr);
    ::CreateDirectoryW(top + L"\\a\\b", nullptr);
    WriteTextFile(top + L"\\a\\b\\deep.txt", "deep");
    WriteTextFile(top + L"\\a\\mid.txt", "mid");
    WriteTextFile(top + L"\\top.txt", "top");

    EXPECT_TRUE(RemoveAll(top));
    EXPECT_FALSE(Exists(top));
}

TEST(RemoveFolderTest, AMissingFolderIsNotRemoved) {
    ScratchFolder scratch;
    EXPECT_FALSE(RemoveAll(scratch / L"missing"));
}

// A read-only file stays, and with it its folder and every folder above it;
// the other entries are removed all the same.
TEST(RemoveFolderTest, AReadOnlyFileKeepsItsFoldersAndTheRestIsRemoved) {
    ScratchFolder scratch;
    CStringW top = scratch / L"top";
    ::CreateDirectoryW(top, nullptr);
    ::CreateDirectoryW(top + L"\\kept", nullptr);
    ::CreateDirectoryW(top + L"\\gone", nullptr);
    WriteTextFile(top + L"\\kept\\locked.txt", "locked");
    WriteTextFile(top + L"\\gone\\free.txt", "free");
    WriteTextFile(top + L"\\free.txt", "free");
    ::SetFileAttributesW(top + L"\\kept\\locked.txt", FILE_ATTRIBUTE_READONLY);

    EXPECT_FALSE(RemoveAll(top));
    EXPECT_TRUE(Exists(top + L"\\kept\\locked.txt"));
    EXPECT_FALSE(Exists(top + L"\\gone"));
    EXPECT_FALSE(Exists(top + L"\\free.txt"));
}
// Only what the installation wrote goes; whatever another program put into
// the folder meanwhile stays, and so do the folders that hold it. Every path
// that stays is named.
TEST(RemoveFolderTest, DeletesOnlyWhatTheInstallationWroteAndNamesTheRest) {
    ScratchFolder scratch;
    CStringW top = scratch / L"resources.assets_unpak";
    ::CreateDirectoryW(top, nullptr);
    ::CreateDirectoryW(top + L"\\sub", nullptr);
    WriteTextFile(top + L"\\372_common.xml", "ours");
    WriteTextFile(top + L"\\sub\\ours.xml", "ours");
    WrittenPaths written = AllUnder(top);
    WriteTextFile(top + L"\\theirs.txt", "put there while the repacker ran");
    ::CreateDirectoryW(top + L"\\their-folder", nullptr);
    WriteTextFile(top + L"\\sub\\theirs.txt", "theirs");

    std::vector<CStringW> left;
    EXPECT_FALSE(RemoveFolder(top, written, left));
    EXPECT_FALSE(Exists(top + L"\\372_common.xml"));
    EXPECT_FALSE(Exists(top + L"\\sub\\ours.xml"));
    EXPECT_EQ(ReadTextFile(top + L"\\theirs.txt"), "put there while the repacker ran");
    EXPECT_EQ(ReadTextFile(top + L"\\sub\\theirs.txt"), "theirs");
    EXPECT_TRUE(Exists(top + L"\\their-folder"));
    std::set<std::wstring> named;
    for (const CStringW& path : left) named.insert(path.GetString());
    EXPECT_EQ(named, (std::set<std::wstring>{(top + L"\\theirs.txt").GetString(), (top + L"\\their-folder").GetString(),
                                            (top + L"\\sub\\theirs.txt").GetString()}));
}

// The system's file calls, with the folders named here reported as reparse
// points (junctions), as Windows would report a junction planted in the
// replacement folder. Wine cannot make junctions; the folders here are
// ordinary ones, so whatever the removal did to their contents shows.
class JunctionsStandIn : public SystemFolderFileSystem {
public:
    explicit JunctionsStandIn(std::vector<CStringW> junctions) : m_junctions(junctions) {}
    std::vector<Entry> List(const CStringW& folder) override {
        std::vector<Entry> entries = SystemFolderFileSystem::List(folder);
        for (Entry& entry : entries) entry.isReparsePoint = IsJunction(folder + L"\\" + entry.name);
        return entries;
    }
    bool IsReparsePoint(const CStringW& path) override { return IsJunction(path); }

private:
    bool IsJunction(const CStringW& path) const {
        for (const CStringW& junction : m_junctions)
            if (::lstrcmpiW(junction, path) == 0) return true;
        return false;
    }
    std::vector<CStringW> m_junctions;
};

// A junction is never entered, whether it stands inside the folder or in
// place of the folder itself, even when it carries a name the installation
// wrote: what it points to keeps every file.
TEST(RemoveFolderTest, NeverFollowsAReparsePoint) {
    struct Case {
        const char* what;
        const wchar_t* junction;  // relative to the folder, empty for the folder itself
    } cases[] = {{"a junction inside", L"\\sub"}, {"a junction in place of the folder", L""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScratchFolder scratch;
        CStringW top = scratch / L"resources.assets_unpak";
        ::CreateDirectoryW(top, nullptr);
        ::CreateDirectoryW(top + L"\\sub", nullptr);
        WriteTextFile(top + L"\\372_common.xml", "ours");
        WriteTextFile(top + L"\\sub\\372_common.xml", "the target's own file of that name");
        WrittenPaths written = AllUnder(top);  // even the junction's contents carry names the installation wrote
        JunctionsStandIn fileSystem({top + c.junction});

        std::vector<CStringW> left;
        EXPECT_FALSE(RemoveFolder(top, written, left, fileSystem));
        EXPECT_EQ(ReadTextFile(top + L"\\sub\\372_common.xml"), "the target's own file of that name");
        ASSERT_FALSE(left.empty());
        EXPECT_STREQ(left.front().GetString(), (top + c.junction).GetString());
    }
}
}  // namespace

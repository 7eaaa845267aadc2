// Recursive folder removal and the file finder beneath it.
#include "CFileFind.h"
#include "RemoveFolder.h"
#include "StepsTestSupport.h"

#include <gtest/gtest.h>

#include <set>

namespace {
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

    EXPECT_TRUE(RemoveFolder(folder));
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

    EXPECT_TRUE(RemoveFolder(top));
    EXPECT_FALSE(Exists(top));
}

TEST(RemoveFolderTest, AMissingFolderIsNotRemoved) {
    ScratchFolder scratch;
    EXPECT_FALSE(RemoveFolder(scratch / L"missing"));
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

    EXPECT_FALSE(RemoveFolder(top));
    EXPECT_TRUE(Exists(top + L"\\kept\\locked.txt"));
    EXPECT_FALSE(Exists(top + L"\\gone"));
    EXPECT_FALSE(Exists(top + L"\\free.txt"));
}
}  // namespace

// The file-system helpers that the repacker and the exporter share.
#include "FileSystem.h"
#include "TempFolder.h"
#include "WholeFile.h"

#include <gtest/gtest.h>

#include <string>

namespace {

#ifdef _WIN32
const std::string kSep = "\\";
#else
const std::string kSep = "/";
#endif

// Paths relative to a folder that holds "folder/" and "file".
struct FolderCase {
    std::string path;
    bool folder;
};

std::ostream& operator<<(std::ostream& out, const FolderCase& c) { return out << '"' << c.path << '"'; }

class FolderExistsTest : public testing::TestWithParam<FolderCase> {};

// The repacker asks with its replacement folder, which ends with a separator;
// the exporter with a folder argument as typed, with or without one.
TEST_P(FolderExistsTest, AllowsTrailingSeparators) {
    TempFolder root;
    ASSERT_TRUE(CreateFolder(root.File("folder").c_str()));
    WriteFileBytes(root.File("file"), Bytes{1});
    const std::string path = GetParam().path.empty() ? "" : root.Path() + kSep + GetParam().path;
    EXPECT_EQ(FolderExists(path.c_str()), GetParam().folder);
}

const FolderCase kFolderCases[] = {
    {"folder", true},
    {"folder" + kSep, true},
    {"folder" + kSep + kSep, true},
    {"folder/", true},
    {"file", false},
    {"file" + kSep, false},
    {"missing", false},
    {"missing" + kSep, false},
    {"", false},
};

INSTANTIATE_TEST_SUITE_P(Table, FolderExistsTest, testing::ValuesIn(kFolderCases));

TEST(FolderExists, TheRootFolderIsOne) {
#ifdef _WIN32
    EXPECT_TRUE(FolderExists("C:\\"));
#else
    EXPECT_TRUE(FolderExists("/"));
#endif
}

TEST(FileExists, OnlyForAFileThatOpens) {
    TempFolder root;
    ASSERT_TRUE(CreateFolder(root.File("folder").c_str()));
    WriteFileBytes(root.File("file"), Bytes{});
    EXPECT_TRUE(FileExists(root.File("file").c_str()));
    EXPECT_FALSE(FileExists(root.File("folder").c_str()));
    EXPECT_FALSE(FileExists(root.File("missing").c_str()));
}

// The backup is made by this rename: it must never replace a file.
TEST(RenameFile, MovesAFileButNeverOverAnother) {
    TempFolder root;
    const std::string from = root.File("resources.assets"), to = root.File("resources.assets_bak");
    WriteFileBytes(from, Bytes{1, 2});
    WriteFileBytes(to, Bytes{3});
    EXPECT_NE(RenameFile(from.c_str(), to.c_str()), 0);
    EXPECT_EQ(ReadFileBytes(from), (Bytes{1, 2}));
    EXPECT_EQ(ReadFileBytes(to), (Bytes{3}));

    const std::string fresh = root.File("fresh");
    EXPECT_EQ(RenameFile(from.c_str(), fresh.c_str()), 0);
    EXPECT_FALSE(PathExists(from.c_str()));
    EXPECT_EQ(ReadFileBytes(fresh), (Bytes{1, 2}));
    EXPECT_NE(RenameFile(root.File("missing").c_str(), root.File("other").c_str()), 0);
}

// The check's look-up: the folder listed once, and only listed names asked of
// the disk; every answer must be the disk's own.
TEST(ListedFolderLookup, AnswersAsTheDisk) {
    TempFolder temp;
    const std::string folder = temp.Path() + kSep;
    WriteFileBytes(folder + "12_a.xml", Bytes{1});
    ListedFolderLookup listed;
    ASSERT_TRUE(listed.List(folder.c_str()));
    EXPECT_TRUE(listed.FileExists((folder + "12_a.xml").c_str()));
    EXPECT_FALSE(listed.FileExists((folder + "12_b.xml").c_str()));
    EXPECT_TRUE(listed.MayHoldNameStartingWith(folder.c_str(), "12_"));
    EXPECT_FALSE(listed.MayHoldNameStartingWith(folder.c_str(), "1_"));
    EXPECT_FALSE(listed.MayHoldNameStartingWith(folder.c_str(), "2_"));
    EXPECT_TRUE(listed.MayHoldNameStartingWith("elsewhere/", "2_"));  // not listed: not known
    for (const char* name : {"12_a.xml", "12_A.XML", "12_b.xml"})
        EXPECT_EQ(listed.FileExists((folder + name).c_str()), FileExists((folder + name).c_str())) << name;
}

}  // namespace

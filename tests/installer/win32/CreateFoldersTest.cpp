// The folders an extracted entry needs, made with our own loop.
#include "CreateFolders.h"
#include "StepsTestSupport.h"

#include <gtest/gtest.h>

#include <vector>

namespace {
// Relative paths as the extraction builds them, run in a scratch folder made current.
class CreateFoldersTest : public ::testing::Test {
protected:
    void SetUp() override {
        DWORD length = ::GetCurrentDirectoryW(MAX_PATH, before);
        ASSERT_TRUE(length > 0 && length < MAX_PATH);
        ASSERT_TRUE(::SetCurrentDirectoryW(scratch.Path()));
    }
    void TearDown() override { ::SetCurrentDirectoryW(before); }

    ScratchFolder scratch;
    wchar_t before[MAX_PATH] = {};
};

bool IsFolder(const wchar_t* path) {
    DWORD attributes = ::GetFileAttributesW(path);
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

TEST_F(CreateFoldersTest, MakesEveryFolderUpToTheLastBackslashAndAcceptsExistingOnes) {
    struct Case {
        const char* what;
        const wchar_t* existing;  // a folder made before, or null
        const wchar_t* path;
        std::vector<const wchar_t*> created;
    } cases[] = {
        {"a file entry", nullptr, L".\\a\\b\\c.txt", {L".\\a", L".\\a\\b"}},
        {"a folder entry, with its trailing backslash", nullptr, L".\\a\\", {L".\\a"}},
        {"the first folder there already", L"a", L".\\a\\b\\", {L".\\a\\b"}},
        {"every folder there already", L"a", L".\\a\\", {}},
        {"a file in the current folder", nullptr, L".\\c.txt", {}},
        {"names the ANSI code page may lack", nullptr, L".\\汉化\\数据\\c.txt", {L".\\汉化", L".\\汉化\\数据"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScratchFolder inner;
        ASSERT_TRUE(::SetCurrentDirectoryW(inner.Path()));
        if (c.existing) {
            ASSERT_TRUE(::CreateDirectoryW(c.existing, nullptr));
        }
        std::vector<CStringW> created;
        EXPECT_TRUE(CreateFoldersUpToLastBackslash(c.path, created));
        ASSERT_EQ(created.size(), c.created.size());
        for (size_t i = 0; i < created.size(); ++i) {
            EXPECT_TRUE(created[i] == c.created[i]) << i;
            EXPECT_TRUE(IsFolder(c.created[i])) << i;
        }
        EXPECT_FALSE(Exists(L".\\a\\b\\c.txt"));  // folders only, never the file
        ASSERT_TRUE(::SetCurrentDirectoryW(scratch.Path()));
    }
}

// A folder that cannot be made ends the loop; the folders made before it are
// reported all the same, so that a failed installation can remove them again.
TEST_F(CreateFoldersTest, AFolderThatCannotBeMadeFailsAndReportsWhatWasMadeBeforeIt) {
    struct Case {
        const char* what;
        const wchar_t* fileInTheWay;  // a file made before, or null
        const wchar_t* path;
        std::vector<const wchar_t*> created;
    } cases[] = {
        {"a file where a folder should be", L"f", L".\\f\\x\\c.txt", {}},
        {"a name no folder can have", nullptr, L".\\n\\bad*name\\c.txt", {L".\\n"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScratchFolder inner;
        ASSERT_TRUE(::SetCurrentDirectoryW(inner.Path()));
        if (c.fileInTheWay) WriteTextFile(c.fileInTheWay, "a file");
        std::vector<CStringW> created;
        EXPECT_FALSE(CreateFoldersUpToLastBackslash(c.path, created));
        ASSERT_EQ(created.size(), c.created.size());
        for (size_t i = 0; i < created.size(); ++i) EXPECT_TRUE(created[i] == c.created[i]) << i;
        if (c.fileInTheWay) {
            EXPECT_EQ(ReadTextFile(c.fileInTheWay), "a file");
        }
        ASSERT_TRUE(::SetCurrentDirectoryW(scratch.Path()));
    }
}
}  // namespace

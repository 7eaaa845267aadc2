// The replacement folders that ended runs of this patch left set aside: which
// count as this patch's own, and their removal, subfolders and all.
#include "LeftoverFolders.h"
#include "StepsTestSupport.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>

namespace {
// Measures text without its terminating null, so "po" counts as 2 bytes and "object" as 6. The
// inner crc32 call with Z_NULL supplies zlib's starting value for the checksum.
EntryContent ContentOf(const char* text) {
    uInt length = static_cast<uInt>(std::strlen(text));
    return EntryContent{length, static_cast<DWORD>(crc32(crc32(0L, Z_NULL, 0), reinterpret_cast<const Bytef*>(text), length))};
}

// A patch's replacement folder of a bundle: a file of its own, and one in the
// subfolder of an inner file.
ReplacementFiles PatchFiles() {
    // The folder is spelled cab-level here but CAB-level in the cases below, so a match has to
    // ignore case, as Windows does with file names.
    return ReplacementFiles{{L"strings.po", ContentOf("po")}, {L"cab-level\\1_type_49", ContentOf("object")}};
}

struct FileInAside {
    const wchar_t* path;  // below the aside
    const char* text;
    // False stands for a file whose writing had not finished. The cases accept one such file, even
    // cut short ("obj" for "object"), but not two.
    bool hidden;
};

void MakeHiddenFolder(const CStringW& path) {
    ASSERT_TRUE(::CreateDirectoryW(path, nullptr));
    ::SetFileAttributesW(path, FILE_ATTRIBUTE_HIDDEN);
}

// Builds an aside as a run would leave it. CreateDirectoryW makes one level at a time, so a parent
// must be listed before its subfolder, and each file's folder must be in folders.
void MakeAside(const CStringW& aside, std::initializer_list<const wchar_t*> folders,
               std::initializer_list<FileInAside> files) {
    MakeHiddenFolder(aside);
    for (const wchar_t* folder : folders) MakeHiddenFolder(aside + L"\\" + folder);
    for (const FileInAside& file : files) {
        CStringW path = aside + L"\\" + file.path;
        WriteTextFile(path, file.text);
        // Hidden is set only after the text is written, because the attribute needs an existing
        // file and Windows can refuse to overwrite a hidden one.
        if (file.hidden) ::SetFileAttributesW(path, FILE_ATTRIBUTE_HIDDEN);
    }
}
}  // namespace

TEST(LeftoverFoldersTest, AFolderOfThisPatchGoesSubfoldersAndAllAndAnyOtherStays) {
    struct Case {
        const char* what;
        std::initializer_list<const wchar_t*> folders;
        std::initializer_list<FileInAside> files;
        // The expected verdict, which also decides whether removal is tried.
        bool leftover;
    } cases[] = {
        {"the whole patch, with its subfolder", {L"CAB-level"},
         {{L"strings.po", "po", true}, {L"CAB-level\\1_type_49", "object", true}}, true},
        {"ended while writing the subfolder's file", {L"CAB-level"},
         {{L"strings.po", "po", true}, {L"CAB-level\\1_type_49", "obj", false}}, true},
        {"ended before the subfolder had a file", {L"CAB-level"}, {{L"strings.po", "po", true}}, true},
        {"a subfolder the patch does not have", {L"CAB-level", L"mine"},
         {{L"strings.po", "po", true}, {L"mine\\notes.txt", "notes", true}}, false},
        {"a file of another name in the subfolder", {L"CAB-level"},
         {{L"strings.po", "po", true}, {L"CAB-level\\2_type_49", "object", true}}, false},
        {"a subfolder's file with other bytes", {L"CAB-level"},
         {{L"strings.po", "po", true}, {L"CAB-level\\1_type_49", "changed", true}}, false},
        {"a file of the subfolder's name at the top", {},
         {{L"strings.po", "po", true}, {L"1_type_49", "object", true}}, false},
        {"two files not yet hidden", {L"CAB-level"},
         {{L"strings.po", "po", false}, {L"CAB-level\\1_type_49", "object", false}}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Made anew for each case, since all use the same aside name and CreateDirectoryW fails on
        // a folder that exists.
        ScratchFolder scratch;
        CStringW aside = scratch / L"resources.assets_unpak.qimbal-kept";
        MakeAside(aside, c.folders, c.files);
        EXPECT_EQ(IsLeftoverOfThisPatch(aside, PatchFiles()), c.leftover);
        if (!c.leftover) continue;
        // Hidden files and the subfolder must go too, or the aside would still exist.
        EXPECT_TRUE(RemoveLeftover(aside));
        EXPECT_FALSE(Exists(aside));
    }
}

// A folder that is not hidden is not what the extraction makes.
TEST(LeftoverFoldersTest, AVisibleFolderIsTheTranslatorsOwn) {
    ScratchFolder scratch;
    CStringW aside = scratch / L"resources.assets_unpak.qimbal-kept";
    // Same contents as the accepted whole-patch case, so only the top folder's missing hidden
    // attribute can turn the verdict.
    MakeAside(aside, {L"CAB-level"}, {{L"strings.po", "po", true}, {L"CAB-level\\1_type_49", "object", true}});
    ::SetFileAttributesW(aside, FILE_ATTRIBUTE_DIRECTORY);
    EXPECT_FALSE(IsLeftoverOfThisPatch(aside, PatchFiles()));
}

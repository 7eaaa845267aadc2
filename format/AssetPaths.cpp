/*
 * Derives the names that go with an asset file from the argument the user gave. The full path
 * serves only to find the last component; folders and suffixed names are built from the argument
 * itself, so a relative argument gives relative paths.
 */
#include "AssetPaths.h"

#include "FileApi.h"

#include <vector>

namespace {
CStringA FullPathOf(const char* file) {
    std::vector<char> full(32768);
    char* filePart = nullptr;
    DWORD n = GetFullPathNameA(file, static_cast<DWORD>(full.size()), full.data(), &filePart);
    // A result of 0 is a failure, and one not below the buffer size is the length needed; both
    // fall back to the argument.
    return (n > 0 && n < full.size()) ? CStringA(full.data()) : CStringA(file);
}

// Without a separator ReverseFind gives -1, so the whole string is taken.
CStringA LastComponentOf(const CStringA& path) { return path.Mid(path.ReverseFind(OSTRAK_PATH_SEPARATOR[0]) + 1); }
}  // namespace

CStringA FileTitleOf(const char* file) {
    const CStringA fullPath = FullPathOf(file);
    std::vector<char> title(32768);
    if (FileDisplayTitle(fullPath, title.data(), static_cast<unsigned short>(title.size() - 1)) == 0) return title.data();
    return LastComponentOf(fullPath);
}

AssetPaths DeriveAssetPaths(const char* file) {
    AssetPaths paths;
    paths.fileName = LastComponentOf(FullPathOf(file));

    CStringA argument(file);
    // For "data/x.assets" this takes 13 - 8 = 5 characters, "data/".
    paths.folder = argument.Left(argument.GetLength() - paths.fileName.GetLength());
    // The display title drops the extension where the shell hides those of
    // registered types; the folder would then be looked for under another name.
    paths.unpakFolder = paths.folder + paths.fileName + "_unpak" OSTRAK_PATH_SEPARATOR;
    return paths;
}

CStringA BackupPathOf(const char* file) {
    CStringA path;
    path.Format("%s%s", file, "_bak");
    return path;
}

namespace {
CStringA WithSuffix(const char* file, const char* suffix) {
    CStringA path;
    path.Format("%s%s", file, suffix);
    return path;
}
}  // namespace

CStringA RebuildPathOf(const char* file) { return WithSuffix(file, "_new"); }
CStringA NewBackupPathOf(const char* file) { return WithSuffix(file, "_bak_new"); }
CStringA RecordPathOf(const char* file) { return WithSuffix(file, "_packed"); }
CStringA NewRecordPathOf(const char* file) { return WithSuffix(file, "_packed_new"); }

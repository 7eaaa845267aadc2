#include "FolderChecks.h"

#include <algorithm>
#include <cwchar>

namespace {
// Goes depth first. relative is empty for the root alone, so no key begins with a backslash. A
// folder that cannot be listed adds nothing below it, but the calling loop still records the
// folder itself.
void Walk(const std::wstring& root, const std::wstring& relative, FolderSnapshot& snapshot) {
    WIN32_FIND_DATAW data;
    std::wstring folder = relative.empty() ? root : root + L"\\" + relative;
    HANDLE search = ::FindFirstFileW((folder + L"\\*").c_str(), &data);
    if (search == INVALID_HANDLE_VALUE) return;
    do {
        if (std::wcscmp(data.cFileName, L".") == 0 || std::wcscmp(data.cFileName, L"..") == 0) continue;
        std::wstring path = relative.empty() ? data.cFileName : relative + L"\\" + data.cFileName;
        bool isFolder = (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
        // The size comes in two 32-bit halves, and widening before the shift keeps the high one:
        // high 1 and low 5 give 4294967301.
        ULONGLONG size = isFolder ? 0 : (ULONGLONG(data.nFileSizeHigh) << 32 | data.nFileSizeLow);
        // readable starts as true because folders are never read, and CheckUnchanged would
        // otherwise report them.
        FileState state{data.dwFileAttributes, size, {}, true};
        if (isFolder) Walk(root, path, snapshot);
        else state.readable = ReadWholeFile(root + L"\\" + path, state.content);
        snapshot[path] = state;
    } while (::FindNextFileW(search, &data));
    ::FindClose(search);
}

// A repacker's record as the files it names by their content: each file's
// stamp (its number and time on its own disk), and with it the record's own
// checksum line, left out.
std::string ContentNamed(const std::vector<unsigned char>& record) {
    std::string text(record.begin(), record.end()), named;
    for (size_t start = 0; start < text.size();) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        start = end + 1;
        if (line.rfind("checksum of the lines above", 0) == 0) continue;
        named += line.substr(0, line.find("; as file")) + "\n";
    }
    return named;
}

bool IsRecord(const std::wstring& path) {
    const std::wstring ending = L"_packed";
    return path.size() > ending.size() && path.compare(path.size() - ending.size(), ending.size(), ending) == 0;
}

std::wstring Hex(DWORD value) {
    wchar_t text[16];
    swprintf(text, 16, L"0x%lX", static_cast<unsigned long>(value));
    return text;
}
}  // namespace

FolderSnapshot TakeSnapshot(const std::wstring& root) {
    FolderSnapshot snapshot;
    Walk(root, L"", snapshot);
    return snapshot;
}

namespace {
bool IsListed(const std::vector<std::wstring>& list, const std::wstring& path) {
    return std::find(list.begin(), list.end(), path) != list.end();
}
}  // namespace

void CheckSamePaths(Report& report, const FolderSnapshot& before, const FolderSnapshot& after,
                    const std::vector<std::wstring>& exempt) {
    for (const auto& entry : after)
        if (!before.count(entry.first) && !IsListed(exempt, entry.first))
            report.Fail(L"new in the game folder: " + entry.first);
    for (const auto& entry : before)
        if (!after.count(entry.first) && !IsListed(exempt, entry.first))
            report.Fail(L"gone from the game folder: " + entry.first);
}

void CheckUnchanged(Report& report, const FolderSnapshot& before, const FolderSnapshot& after,
                    const std::vector<std::wstring>& exempt) {
    CheckSamePaths(report, before, after, exempt);
    for (const auto& entry : before) {
        auto now = after.find(entry.first);
        if (now == after.end() || IsListed(exempt, entry.first)) continue;
        const FileState &was = entry.second, &is = now->second;
        if (!was.readable || !is.readable) report.Fail(L"cannot read, to compare: " + entry.first);
        else if (is.attributes != was.attributes) report.Fail(L"attributes changed in the game folder: " + entry.first);
        else if (IsRecord(entry.first) ? ContentNamed(is.content) != ContentNamed(was.content)
                                       : is.size != was.size || is.content != was.content)
            report.Fail(L"changed in the game folder: " + entry.first);
    }
}

bool ReadWholeFile(const std::wstring& path, std::vector<unsigned char>& bytes) {
    // Sharing is for reading only, so this fails while another program has the file open for
    // writing.
    HANDLE file = ::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    LARGE_INTEGER size;
    // Files of 1 GiB or more are refused, which keeps the size within the DWORD that ReadFile
    // takes.
    bool ok = ::GetFileSizeEx(file, &size) && size.QuadPart < 0x40000000;
    if (ok) {
        bytes.resize(size_t(size.QuadPart));
        DWORD read = 0;
        // An empty file succeeds without a read; for others a short read counts as failure.
        ok = bytes.empty() || (::ReadFile(file, bytes.data(), DWORD(bytes.size()), &read, nullptr) && read == bytes.size());
    }
    ::CloseHandle(file);
    return ok;
}

bool WriteTextFile(const std::wstring& path, const std::string& text) {
    HANDLE file = ::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    DWORD written = 0;
    bool ok = ::WriteFile(file, text.data(), DWORD(text.size()), &written, nullptr) && written == text.size();
    // CloseHandle stands first so that it also runs after a failed write.
    return ::CloseHandle(file) && ok;
}

bool Exists(const std::wstring& path) { return ::GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

void CheckSameBytes(Report& report, const std::wstring& path, const std::wstring& expected) {
    std::vector<unsigned char> got, wanted;
    // The expected file is read first, so a missing reference is not reported as a fault of the
    // installer.
    if (!ReadWholeFile(expected, wanted)) {
        report.Fail(L"cannot read the expected file " + expected);
        return;
    }
    if (!ReadWholeFile(path, got)) {
        report.Fail(L"cannot read " + path);
        return;
    }
    report.Check(got == wanted, path + L" differs from " + expected);
}

void CheckSameFile(Report& report, const std::wstring& path, const std::wstring& expected) {
    if (!IsRecord(path)) return CheckSameBytes(report, path, expected);
    std::vector<unsigned char> got, wanted;
    if (!ReadWholeFile(expected, wanted)) {
        report.Fail(L"cannot read the expected record " + expected);
        return;
    }
    if (!ReadWholeFile(path, got)) {
        report.Fail(L"cannot read " + path);
        return;
    }
    report.Check(ContentNamed(got) == ContentNamed(wanted), path + L" names other files than " + expected);
}

void CheckMissing(Report& report, const std::wstring& path) { report.Check(!Exists(path), L"still there: " + path); }

void CheckHasAttributes(Report& report, const std::wstring& path, DWORD mask) {
    DWORD attributes = ::GetFileAttributesW(path.c_str());
    if (!report.Check(attributes != INVALID_FILE_ATTRIBUTES, L"missing: " + path)) return;
    // Extra bits are allowed: 0x22 passes a mask of 0x2 but fails 0x3, because bit 0x1 is not set.
    report.Check((attributes & mask) == mask, path + L" has attributes " + Hex(attributes) + L", wanted " + Hex(mask));
}

void CheckAttributesAre(Report& report, const std::wstring& path, DWORD wanted) {
    DWORD attributes = ::GetFileAttributesW(path.c_str());
    if (!report.Check(attributes != INVALID_FILE_ATTRIBUTES, L"missing: " + path)) return;
    report.Check(attributes == wanted, path + L" has attributes " + Hex(attributes) + L", wanted " + Hex(wanted));
}

ULONGLONG FreeBytes(const std::wstring& folder) {
    ULARGE_INTEGER available = {}, total, totalFree;
    ::GetDiskFreeSpaceExW(folder.c_str(), &available, &total, &totalFree);
    return available.QuadPart;
}

// As the boxes give free room: in tenths of a megabyte, rounded down.
std::wstring MegabytesDown(ULONGLONG bytes) {
    const ULONGLONG tenths = bytes / (1024 * 1024 / 10);
    return std::to_wstring(tenths / 10) + L"." + std::to_wstring(tenths % 10) + L" MB";
}

bool FillDisk(const std::wstring& folder, const std::wstring& ballast, ULONGLONG free, Report& report) {
    ULARGE_INTEGER available, total, totalFree;
    if (!report.Check(::GetDiskFreeSpaceExW(folder.c_str(), &available, &total, &totalFree) != 0,
                      L"cannot read the free space"))
        return false;
    if (!report.Check(available.QuadPart > free, L"the game's file system is too small for the test")) return false;
    HANDLE file = ::CreateFileW(ballast.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (!report.Check(file != INVALID_HANDLE_VALUE, L"cannot create " + ballast)) return false;
    std::vector<char> chunk(1 << 20, 'x');
    ULONGLONG left = available.QuadPart - free;
    bool written = true;
    while (left > 0 && written) {
        DWORD part = DWORD(left < chunk.size() ? left : chunk.size()), done = 0;
        written = ::WriteFile(file, chunk.data(), part, &done, nullptr) && done == part;
        left -= done;
    }
    ::CloseHandle(file);
    ::GetDiskFreeSpaceExW(folder.c_str(), &available, &total, &totalFree);
    report.Note(L"free space left: " + std::to_wstring(available.QuadPart) + L" bytes");
    return report.Check(written, L"cannot fill the disk");
}


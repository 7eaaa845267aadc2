/*
 * Gathers facts that help explain a failed installation: whether the repacker's lines already name
 * the cause, and what the system says of a path's length, holder, size and free room. Nothing is
 * stored, so each answer describes the moment of the call, not that of the failure.
 */
#include "FailureProbe.h"

#include "CFile.h"

#include <vector>

namespace {
// As the repacker's report reads its lines: in the ANSI code page.
CStringW FromAnsi(const CStringA& text) {
    // The first call only measures. The length is passed in, so no closing null is counted, and an
    // empty text ends here with 0.
    int length = ::MultiByteToWideChar(CP_ACP, 0, text.GetString(), text.GetLength(), nullptr, 0);
    if (length <= 0) return CStringW();
    std::vector<wchar_t> wide(static_cast<size_t>(length));
    ::MultiByteToWideChar(CP_ACP, 0, text.GetString(), text.GetLength(), wide.data(), length);
    return CStringW(wide.data(), length);
}

// The system's message for error as FormatMessage gives it, without its
// closing line end and full stop (the repacker shortens it the same way).
CStringW SystemWords(DWORD error) {
    // The system allocates this buffer, hence LocalFree below. "Access is denied.\r\n" ends up as
    // "Access is denied".
    char* text = nullptr;
    DWORD length = ::FormatMessageA(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                                        FORMAT_MESSAGE_IGNORE_INSERTS,
                                    nullptr, error, 0, reinterpret_cast<char*>(&text), 0, nullptr);
    CStringA words = length > 0 && text ? CStringA(text, static_cast<int>(length)) : CStringA();
    if (text) ::LocalFree(text);
    while (!words.IsEmpty() && (words[words.GetLength() - 1] == '\n' || words[words.GetLength() - 1] == '\r' ||
                                words[words.GetLength() - 1] == '.'))
        words.Truncate(words.GetLength() - 1);
    return FromAnsi(words);
}

bool AnyLineHas(const std::vector<CStringW>& lines, const CStringW& words) {
    // An error without a message must not pass as one the repacker has reported.
    if (words.IsEmpty()) return false;
    for (const CStringW& line : lines)
        if (line.Find(words) >= 0) return true;
    return false;
}
}  // namespace

bool RepackerGaveCause(const std::vector<CStringW>& lines, DWORD error, int cause) {
    return AnyLineHas(lines, SystemWords(error)) || AnyLineHas(lines, FromAnsi(CauseText(cause)));
}

size_t FullPathLength(const CStringW& path) {
    // Without a buffer the call returns the room needed, closing null included: 11 for
    // "C:\a\b.txt", which has 10 characters.
    DWORD length = ::GetFullPathNameW(path, 0, nullptr, nullptr);
    return length > 0 ? length - 1 : 0;
}

bool IsHeldByAnotherProgram(const CStringW& path) {
    // Sharing nothing makes the open fail while another handle reads or writes the file, even one
    // of this process. Other errors, such as a missing file, give false.
    HANDLE file = ::CreateFileW(path, GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file != INVALID_HANDLE_VALUE) {
        ::CloseHandle(file);
        return false;
    }
    DWORD error = ::GetLastError();
    return error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION;
}

ULONGLONG SizeOfFile(const CStringW& path) {
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!::GetFileAttributesExW(path, GetFileExInfoStandard, &data)) return 0;
    // Widened before the shift, which a 32-bit value could not take: high 1 and low 5 make
    // 4294967301.
    return ULONGLONG(data.nFileSizeHigh) << 32 | data.nFileSizeLow;
}

// Asked of the folder that holds path: a file path itself is no disk root.
ULONGLONG FreeBytesAt(const CStringW& path) {
    CStringW folder = path;
    DWORD attributes = ::GetFileAttributesW(path);
    // A missing path is treated as a file: ".\External\Langs.enc" asks about ".\External", and a
    // bare name about the current folder.
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
        int separator = path.ReverseFind(L'\\');
        folder = separator > 0 ? path.Left(separator) : CStringW(L".");
    }
    ULARGE_INTEGER available = {}, total = {}, free = {};
    if (!::GetDiskFreeSpaceExW(folder, &available, &total, &free)) return 0;
    // The bytes open to this user, which a quota can make fewer than the disk has free.
    return available.QuadPart;
}

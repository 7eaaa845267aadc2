#include "StepsTestSupport.h"

#include <cstring>
#include <stdexcept>
#include <vector>

CStringW ScratchFolder::Path() const {
    const std::string& path = TempFolder::Path();
    // Given no buffer, the first call only counts the wide characters. The length passed leaves
    // out the terminator, so the count does too, and the extra zeroed element ends the string.
    int n = ::MultiByteToWideChar(CP_ACP, 0, path.c_str(), static_cast<int>(path.size()), nullptr, 0);
    std::vector<wchar_t> wide(static_cast<size_t>(n) + 1, L'\0');
    ::MultiByteToWideChar(CP_ACP, 0, path.c_str(), static_cast<int>(path.size()), wide.data(), n);
    return CStringW(wide.data());
}

void WriteTextFile(const CStringW& path, const char* text) { WriteTextFile(path, std::string(text)); }

void WriteTextFile(const CStringW& path, const std::string& bytes) {
    HANDLE file = ::CreateFileW(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) throw std::runtime_error("cannot create a test file");
    DWORD written = 0;
    ::WriteFile(file, bytes.data(), DWORD(bytes.size()), &written, nullptr);
    ::CloseHandle(file);
}

std::string ReadTextFile(const CStringW& path) {
    HANDLE file = ::CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    // A file that another handle has open for writing also ends up here, as this open shares
    // reading only.
    if (file == INVALID_HANDLE_VALUE) return "(missing)";
    std::string text;
    char buffer[4096];
    DWORD read = 0;
    while (::ReadFile(file, buffer, sizeof buffer, &read, nullptr) && read > 0) text.append(buffer, read);
    ::CloseHandle(file);
    return text;
}

bool Exists(const CStringW& path) { return ::GetFileAttributesW(path) != INVALID_FILE_ATTRIBUTES; }

DWORD Attributes(const CStringW& path) { return ::GetFileAttributesW(path); }

CStringW ProgramFolder() {
    wchar_t path[MAX_PATH];
    DWORD length = ::GetModuleFileNameW(nullptr, path, MAX_PATH);
    CStringW folder(path, int(length));
    // Cuts before the last backslash, so callers add their own: C:\t\tests.exe gives C:\t.
    return folder.Left(folder.ReverseFind(L'\\'));
}

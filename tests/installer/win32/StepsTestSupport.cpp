#include "StepsTestSupport.h"

#include <shellapi.h>

#include <cstring>
#include <stdexcept>
#include <vector>

namespace {
void ForceRemove(const CStringW& folder) {
    // Clear read-only attributes left by a test, then let the shell remove the tree.
    WIN32_FIND_DATAW data;
    HANDLE search = ::FindFirstFileW(folder + L"\\*", &data);
    if (search != INVALID_HANDLE_VALUE) {
        do {
            if (std::wcscmp(data.cFileName, L".") == 0 || std::wcscmp(data.cFileName, L"..") == 0) continue;
            CStringW path = folder + L"\\" + data.cFileName;
            ::SetFileAttributesW(path, FILE_ATTRIBUTE_NORMAL);
            if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) ForceRemove(path);
            else ::DeleteFileW(path);
        } while (::FindNextFileW(search, &data));
        ::FindClose(search);
    }
    ::RemoveDirectoryW(folder);
}
}  // namespace

ScratchFolder::ScratchFolder() {
    wchar_t base[MAX_PATH];
    ::GetTempPathW(MAX_PATH, base);
    for (int attempt = 0; attempt < 100; ++attempt) {
        CStringW candidate;
        candidate.Format(L"%sqimbal-steps-%lu-%d", base, ::GetCurrentProcessId(), attempt);
        if (::CreateDirectoryW(candidate, nullptr)) {
            m_path = candidate;
            return;
        }
    }
    throw std::runtime_error("cannot create a scratch folder");
}

ScratchFolder::~ScratchFolder() { ForceRemove(m_path); }

void WriteTextFile(const CStringW& path, const char* text) {
    HANDLE file = ::CreateFileW(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) throw std::runtime_error("cannot create a test file");
    DWORD written = 0;
    ::WriteFile(file, text, DWORD(std::strlen(text)), &written, nullptr);
    ::CloseHandle(file);
}

std::string ReadTextFile(const CStringW& path) {
    HANDLE file = ::CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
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
    return folder.Left(folder.ReverseFind(L'\\'));
}

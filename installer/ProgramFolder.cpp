#include "ProgramFolder.h"

#include <vector>

namespace {
// Folder names tried in the temporary folder before giving up: another
// installer's, or one that an ended run left, is never taken over.
const int kNamesTried = 100;

CStringW TemporaryFolder() {
    DWORD length = ::GetTempPathW(0, nullptr);
    if (length == 0) return CStringW();
    std::vector<wchar_t> folder(length + 1);
    if (::GetTempPathW(length + 1, folder.data()) == 0) return CStringW();
    return CStringW(folder.data());
}
}  // namespace

ProgramFolder::~ProgramFolder() {
    if (!m_folder.IsEmpty()) ::RemoveDirectoryW(m_folder);
}

CStringW ProgramFolder::Make(const CStringW& fileName) {
    CStringW parent = TemporaryFolder();
    if (parent.IsEmpty()) return CStringW();
    for (int number = 1; number <= kNamesTried; ++number) {
        CStringW folder;
        folder.Format(L"%sQimbal-%lu-%d", parent.GetString(), ::GetCurrentProcessId(), number);
        CStringW program = folder + L"\\" + fileName;
        if (program.GetLength() >= MAX_PATH) return CStringW();
        if (::CreateDirectoryW(folder, nullptr)) {
            m_folder = folder;
            return program;
        }
        if (::GetLastError() != ERROR_ALREADY_EXISTS) return CStringW();
    }
    return CStringW();
}

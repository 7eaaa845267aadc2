/*
 * Asks for a screenshot by leaving an empty request file, then polls for the answer file until it
 * appears or the patience runs out.
 */
#include "Screenshot.h"

#include <windows.h>

namespace {
const DWORD kShotPatienceMs = 60000;
}

bool Screenshots::Take(const std::wstring& name) const {
    if (m_folder.empty()) return true;
    std::wstring base = m_folder + L"\\" + name;
    HANDLE request = ::CreateFileW((base + L".request").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                   FILE_ATTRIBUTE_NORMAL, nullptr);
    if (request == INVALID_HANDLE_VALUE) return false;
    ::CloseHandle(request);
    // 60,000 ms in steps of 200 ms gives 300 looks, the first before any sleep.
    for (DWORD waited = 0; waited < kShotPatienceMs; waited += 200) {
        if (::GetFileAttributesW((base + L".done").c_str()) != INVALID_FILE_ATTRIBUTES) return true;
        ::Sleep(200);
    }
    return false;
}

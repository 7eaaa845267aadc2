/*
 * Asks Windows for the running program's path, doubling the buffer until it fits.
 */
#include "ToolFolder.h"

#include <windows.h>

#include <vector>

std::filesystem::path ToolFolder() {
    std::vector<wchar_t> buffer(MAX_PATH);
    for (;;) {
        DWORD length = ::GetModuleFileNameW(nullptr, buffer.data(), DWORD(buffer.size()));
        if (length == 0) return std::filesystem::path();
        // A length equal to the buffer's size means a truncated path.
        if (length < buffer.size()) return std::filesystem::path(std::wstring(buffer.data(), length)).parent_path();
        buffer.resize(buffer.size() * 2);
    }
}

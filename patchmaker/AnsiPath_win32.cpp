#include "AnsiPath.h"

#include <windows.h>

#include <vector>

namespace {
// False when a character has no place in the ANSI code page: the narrow form
// would name another file.
bool ToAnsi(const std::wstring& wide, std::string& ansi) {
    if (wide.empty()) {
        ansi.clear();
        return true;
    }
    BOOL lossy = FALSE;
    int length = ::WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, wide.c_str(), int(wide.size()), nullptr, 0,
                                       nullptr, &lossy);
    if (length <= 0 || lossy) return false;
    std::vector<char> bytes(static_cast<size_t>(length));
    ::WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, wide.c_str(), int(wide.size()), bytes.data(), length, nullptr,
                          &lossy);
    if (lossy) return false;
    ansi.assign(bytes.data(), bytes.size());
    return true;
}

// The short form of an existing path; empty when the system has none.
std::wstring ShortForm(const std::wstring& path) {
    DWORD length = ::GetShortPathNameW(path.c_str(), nullptr, 0);
    if (length == 0) return std::wstring();
    std::vector<wchar_t> buffer(length);
    length = ::GetShortPathNameW(path.c_str(), buffer.data(), length);
    return length == 0 ? std::wstring() : std::wstring(buffer.data(), length);
}
}  // namespace

// A path that does not exist (a replacement folder missing) is the short form
// of the part that does, with the rest as it is, which then must fit.
bool AnsiPathOf(const std::filesystem::path& path, std::string& ansi, std::string& error) {
    std::filesystem::path native = path;
    native.make_preferred();
    if (ToAnsi(native.wstring(), ansi)) return true;
    std::filesystem::path existing = native;
    std::wstring rest;
    std::error_code failure;
    while (existing.has_relative_path() && !std::filesystem::exists(existing, failure)) {
        rest = existing.filename().wstring() + (rest.empty() ? L"" : L"\\" + rest);
        existing = existing.parent_path();
    }
    std::wstring shortForm = ShortForm(existing.wstring());
    if (!shortForm.empty() && !rest.empty() && shortForm.back() != L'\\') shortForm += L"\\";
    if (!shortForm.empty() && ToAnsi(shortForm + rest, ansi)) return true;
    error = native.u8string() + ": the path has characters outside the system's code page (" +
            std::to_string(::GetACP()) + ") and no short name that the check could open it by; "
            "move the patch folder or the asset file to a path of plain letters";
    return false;
}

/*
 * Turns a scenario's notes and failures into UTF-8 lines ending with the verdict, appends them to
 * a file, and spells out line breaks for such lines.
 */
#include "Report.h"

#include <windows.h>

#include <cstdio>

namespace {
std::string Utf8(const std::wstring& text) {
    // The explicit length keeps the terminator out of the count; empty text gives 0 and so an
    // empty string.
    int length = ::WideCharToMultiByte(CP_UTF8, 0, text.c_str(), int(text.size()), nullptr, 0, nullptr, nullptr);
    std::string out(size_t(length > 0 ? length : 0), '\0');
    if (length > 0) ::WideCharToMultiByte(CP_UTF8, 0, text.c_str(), int(text.size()), &out[0], length, nullptr, nullptr);
    return out;
}
}  // namespace

std::wstring Visible(const std::wstring& text) {
    std::wstring out;
    for (wchar_t c : text) {
        if (c == L'\r') out += L"\\r";
        else if (c == L'\n') out += L"\\n";
        else out += c;
    }
    return out;
}

bool Report::WriteTo(const std::wstring& path, const std::wstring& scenario) const {
    // Appending keeps what the file already holds; binary mode writes "\n" unchanged.
    FILE* file = _wfopen(path.c_str(), L"ab");
    if (!file) return false;
    std::string text;
    for (const std::wstring& note : m_notes) text += Utf8(scenario + L": " + note) + "\n";
    for (const std::wstring& failure : m_failures) text += Utf8(scenario + L": FAILED: " + failure) + "\n";
    text += Utf8((Passed() ? L"PASS " : L"FAIL ") + scenario) + "\n";
    bool ok = std::fwrite(text.data(), 1, text.size(), file) == text.size();
    // fclose comes first so that it runs even after a short write; its own failure to flush counts
    // too.
    return std::fclose(file) == 0 && ok;
}

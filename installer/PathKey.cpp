#include "PathKey.h"

#include <windows.h>

#include <vector>

std::wstring PathKey(const CStringW& path) {
    int length = path.GetLength();
    if (length == 0) return std::wstring();
    std::vector<wchar_t> upper(static_cast<size_t>(length));
    int mapped = ::LCMapStringW(LOCALE_INVARIANT, LCMAP_UPPERCASE, path.GetString(), length, upper.data(), length);
    // Mapping fails only on a bad argument; the path as given still matches itself.
    if (mapped != length) return std::wstring(path.GetString(), static_cast<size_t>(length));
    return std::wstring(upper.data(), static_cast<size_t>(length));
}

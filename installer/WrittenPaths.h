#pragma once
// The files and folders an installation has written, by the paths it wrote
// them under: what its clean-up may delete, and nothing else. Windows names
// are matched without regard to case; each question is one lookup, so a
// patch of many files asks as quickly as a small one.
#include "CString.h"
#include "PathKey.h"

#include <string>
#include <unordered_set>
#include <vector>

class WrittenPaths {
public:
    void Add(const CStringW& path) { m_keys.insert(PathKey(path)); }
    void Add(const std::vector<CStringW>& paths) {
        for (const CStringW& path : paths) Add(path);
    }
    bool Contains(const CStringW& path) const { return m_keys.count(PathKey(path)) != 0; }

private:
    std::unordered_set<std::wstring> m_keys;
};

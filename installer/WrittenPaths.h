#pragma once
// The files and folders an installation has written, by the paths it wrote
// them under: what its clean-up may delete, and nothing else.
#include "CString.h"

#include <windows.h>

#include <vector>

class WrittenPaths {
public:
    void Add(const CStringW& path) { m_paths.push_back(path); }
    void Add(const std::vector<CStringW>& paths) { m_paths.insert(m_paths.end(), paths.begin(), paths.end()); }
    // Windows names are matched without regard to case.
    bool Contains(const CStringW& path) const {
        for (const CStringW& written : m_paths)
            if (::lstrcmpiW(written, path) == 0) return true;
        return false;
    }

private:
    std::vector<CStringW> m_paths;
};

#pragma once
// The repacker's own account of a failure: the lines it writes to its
// standard error (one per failed file, "<file>: the <role> <path>: <cause>"),
// which arrive through the same pipe as its progress. Progress texts and the
// result lines ("完成: ", "发生错误: ") are left out; what stays is shown to
// the player below the installer's own explanation.
#include "CString.h"

#include <string>
#include <vector>

class RepackerReport {
public:
    // Adds bytes of the repacker's output, in the system's ANSI code page.
    void Add(const char* bytes, size_t count);
    // The lines kept, in the order written; at most kMaxLines.
    const std::vector<CStringW>& Lines() const { return m_lines; }

    static const size_t kMaxLines = 8;

private:
    void TakeLine();

    std::string m_line;
    std::vector<CStringW> m_lines;
};

#pragma once
// What a scenario saw: every check that failed, and the message boxes met.
#include <string>
#include <vector>

class Report {
public:
    void Fail(const std::wstring& what) { m_failures.push_back(what); }
    bool Check(bool condition, const std::wstring& what) {
        if (!condition) Fail(what);
        return condition;
    }
    void Note(const std::wstring& line) { m_notes.push_back(line); }
    bool Passed() const { return m_failures.empty(); }

    // Writes the report as UTF-8, one line per note and failure, then PASS or FAIL.
    bool WriteTo(const std::wstring& path, const std::wstring& scenario) const;

private:
    std::vector<std::wstring> m_failures;
    std::vector<std::wstring> m_notes;
};

// Control characters made visible, for reports: "\r\n" becomes "\\r\\n".
std::wstring Visible(const std::wstring& text);

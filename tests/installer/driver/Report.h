#pragma once
// What a scenario saw: every check that failed, and the message boxes met.
#include <string>
#include <vector>

class Report {
public:
    void Fail(const std::wstring& what) { m_failures.push_back(m_context.empty() ? what : m_context + L": " + what); }
    bool Check(bool condition, const std::wstring& what) {
        if (!condition) Fail(what);
        return condition;
    }
    void Note(const std::wstring& line) { m_notes.push_back(m_context.empty() ? line : m_context + L": " + line); }
    // Names the case that later notes and failures belong to, in a scenario of several.
    void SetContext(const std::wstring& context) { m_context = context; }
    bool Passed() const { return m_failures.empty(); }

    // Writes the report as UTF-8, one line per note and failure, then PASS or FAIL.
    bool WriteTo(const std::wstring& path, const std::wstring& scenario) const;

private:
    std::vector<std::wstring> m_failures;
    std::vector<std::wstring> m_notes;
    std::wstring m_context;
};

// Control characters made visible, for reports: "\r\n" becomes "\\r\\n".
std::wstring Visible(const std::wstring& text);

#include "RepackerReport.h"


#include <windows.h>

namespace {
// No line of the repacker's is longer; a flood is cut.
const size_t kMaxLineBytes = 512;

// The repacker writes its console texts in code page 936 whatever the system's.
std::string InCodePage936(const wchar_t* text) {
    char bytes[64] = {};
    int length = ::WideCharToMultiByte(936, 0, text, -1, bytes, sizeof bytes, nullptr, nullptr);
    return length > 1 ? std::string(bytes, size_t(length - 1)) : std::string();
}

bool StartsWith(const std::string& line, const std::string& prefix) {
    return !prefix.empty() && line.compare(0, prefix.size(), prefix) == 0;
}

bool IsResultLine(const std::string& line) {
    static const std::string done = InCodePage936(L"完成: "), failed = InCodePage936(L"发生错误: ");
    return StartsWith(line, done) || StartsWith(line, failed);
}

// "<label>\t42%": the progress text, told by its tab and closing percent sign.
bool IsProgressLine(const std::string& line) {
    size_t tab = line.rfind('\t');
    return tab != std::string::npos && !line.empty() && line.back() == '%';
}

CStringW FromAnsi(const std::string& line) {
    int length = ::MultiByteToWideChar(CP_ACP, 0, line.data(), int(line.size()), nullptr, 0);
    if (length <= 0) return CStringW();
    std::vector<wchar_t> wide(size_t(length) + 1, L'\0');
    ::MultiByteToWideChar(CP_ACP, 0, line.data(), int(line.size()), wide.data(), length);
    return CStringW(wide.data());
}
}  // namespace

void RepackerReport::Add(const char* bytes, size_t count) {
    for (size_t i = 0; i < count; ++i) {
        char c = bytes[i];
        if (c == '\r' || c == '\n') {
            TakeLine();
            continue;
        }
        if (m_line.size() < kMaxLineBytes) m_line += c;
    }
}

void RepackerReport::TakeLine() {
    std::string line;
    line.swap(m_line);
    if (line.empty() || IsProgressLine(line) || IsResultLine(line) || m_lines.size() >= kMaxLines) return;
    m_lines.push_back(FromAnsi(line));
}

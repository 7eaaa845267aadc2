/*
 * Cuts output that arrives in pieces of any length into lines and takes a file's result or a
 * higher percentage from them. Add gathers characters in m_line until a line end; TakeLine then
 * tries TakeResult before it looks for a figure. OverallPercent combines the number of results
 * with m_percent, which each result sets back to 0.
 */
#include "RepackProgressText.h"

namespace {
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

bool StartsWith(const std::string& line, const char* label, std::string& rest) {
    std::string start = label;
    if (line.compare(0, start.size(), start) != 0) return false;
    rest = line.substr(start.size());
    return true;
}
}  // namespace

int RepackProgressReader::OverallPercent(int files) const {
    if (files <= 0) return 0;
    int finished = static_cast<int>(m_results.size());
    if (finished >= files) return 100;
    // With 4 files, one finished and the next at 50, this is (100 + 50) / 4 = 37, the fraction
    // dropped.
    return (finished * 100 + m_percent) / files;
}

// The next file starts from 0 again.
bool RepackProgressReader::TakeResult(const std::string& line) {
    std::string name;
    bool done = StartsWith(line, kRepackDoneLabel, name) || StartsWith(line, kRepackDoneLabel936, name);
    if (!done && !StartsWith(line, kRepackFailedLabel, name) && !StartsWith(line, kRepackFailedLabel936, name))
        return false;
    m_results.push_back(RepackResult{done, name});
    m_percent = 0;
    return true;
}

bool RepackProgressReader::Add(const char* bytes, size_t count) {
    bool advanced = false;
    for (size_t i = 0; i < count; ++i) {
        char c = bytes[i];
        if (c != '\r' && c != '\n') {
            if (m_line.size() < 256) m_line += c;  // no text of ours is longer; a flood is cut
            continue;
        }
        // TakeLine stands first so that it runs for every line; behind a true advanced it would be
        // skipped. The second end of "\r\n" passes an empty line, which changes nothing.
        advanced = TakeLine(m_line) || advanced;
        m_line.clear();
    }
    return advanced;
}

// "<label>\t 7%" or "<label>\t42%": the figure between the last tab and the
// closing percent sign, padded to two places with a space.
bool RepackProgressReader::TakeLine(const std::string& line) {
    if (TakeResult(line)) return true;
    size_t tab = line.rfind('\t');
    if (tab == std::string::npos || line.size() < tab + 3 || line.back() != '%') return false;
    // Leaves out the tab and the percent sign: " 7" from "\t 7%".
    std::string figure = line.substr(tab + 1, line.size() - tab - 2);
    if (!figure.empty() && figure[0] == ' ') figure.erase(0, 1);
    if (figure.empty() || figure.size() > 3) return false;
    int percent = 0;
    for (char c : figure) {
        if (!IsDigit(c)) return false;
        percent = percent * 10 + (c - '0');
    }
    // A figure that repeats or falls back is no advance, nor is a first 0, since m_percent starts
    // there.
    if (percent > 100 || percent <= m_percent) return false;
    m_percent = percent;
    return true;
}

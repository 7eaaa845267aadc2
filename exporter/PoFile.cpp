/*
 * Turns translation entries into PO text and PO text back into entries. Writing ends in
 * AppendPoEntry, which quotes the strings through PoQuoted and closes the entry with a blank line.
 * Reading goes from ParsePo to PoParser, which takes the lines one at a time, gathers the current
 * entry in its members and stores it once a blank line, a comment, the next keyword or the end of
 * the text closes it. The first line that breaks the rules stops the reading, with its number in
 * the error. The charset and UTF-8 checks follow after the last line.
 */
#include "PoFile.h"

#include "Utf8.h"

#include <cctype>
#include <cstdio>
#include <cstring>

namespace {
// Bytes from 0x80 up need no escape, so UTF-8 text stays readable in the file. The parameter is
// unsigned because such a byte, taken as a signed char, would be negative and pass for a control
// byte.
bool NeedsEscape(unsigned char c) { return c == '\\' || c == '"' || c < 0x20 || c == 0x7F; }

// One line of a quoted string, escaped.
std::string Escaped(const std::string& text) {
    // Finds the first byte that needs an escape. Text without one is returned as it is, and
    // otherwise the part before it is copied whole.
    size_t plain = 0;
    while (plain < text.size() && !NeedsEscape(static_cast<unsigned char>(text[plain]))) ++plain;
    if (plain == text.size()) return text;
    std::string out(text, 0, plain);
    out.reserve(text.size() + 16);
    for (unsigned char c : text.substr(plain)) {
        switch (c) {
        case '\\': out += "\\\\"; break;
        case '"': out += "\\\""; break;
        case '\n': out += "\\n"; break;
        case '\t': out += "\\t"; break;
        case '\r': out += "\\r"; break;
        case '\a': out += "\\a"; break;
        case '\b': out += "\\b"; break;
        case '\f': out += "\\f"; break;
        case '\v': out += "\\v"; break;
        default:
            if (c < 0x20 || c == 0x7F) {
                char octal[8];
                // Always three digits, because Unquote reads up to three: byte 1 followed by the
                // character 7 becomes \0017 and reads back as the same two bytes, while \17 would
                // read back as the single byte 15.
                std::snprintf(octal, sizeof octal, "\\%03o", c);
                out += octal;
            } else {
                out += static_cast<char>(c);
            }
        }
    }
    return out;
}

void AppendKeyword(std::string& out, const char* keyword, const std::string& text) {
    out += keyword;
    out += ' ';
    out += PoQuoted(text);
    out += '\n';
}

// ---- Reading ----

struct Line {
    // Holds neither the '\n' nor a '\r' before it, so files with Windows line ends parse alike.
    std::string text;
    int number;
};

std::vector<Line> SplitLines(const std::string& text) {
    std::vector<Line> lines;
    size_t start = 0;
    // A byte-order mark that some editors put in front is not part of the first line.
    if (text.compare(0, 3, "\xEF\xBB\xBF") == 0) start = 3;
    // Blank lines are counted too, so the numbers in error messages match those of an editor.
    int number = 1;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        // A last line without a newline still counts, while a text that ends in a newline yields
        // no empty line after it.
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back({line, number++});
        start = end + 1;
    }
    return lines;
}

// Reverses the letter escapes that Escaped writes. On false, out is untouched and Unquote goes on
// to try octal and hex.
bool SimpleEscape(char c, char& out) {
    switch (c) {
    case 'n': out = '\n'; return true;
    case 't': out = '\t'; return true;
    case 'r': out = '\r'; return true;
    case 'a': out = '\a'; return true;
    case 'b': out = '\b'; return true;
    case 'f': out = '\f'; return true;
    case 'v': out = '\v'; return true;
    case '\\': out = '\\'; return true;
    case '"': out = '"'; return true;
    default: return false;
    }
}

bool IsOctal(char c) { return c >= '0' && c <= '7'; }

// The digit's value, or -1 for a character that is no hex digit; Unquote uses the sign to find
// where an escape ends.
int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The text of a quoted string that starts at text[at] and is all that follows.
bool Unquote(const std::string& text, size_t at, std::string& out, const char*& cause) {
    while (at < text.size() && (text[at] == ' ' || text[at] == '\t')) ++at;
    // The comma expression sets the cause and then returns false; the failures below do the same.
    if (at >= text.size() || text[at] != '"') return cause = "a quoted string is missing", false;
    // Characters are added to out, which is not cleared first: that is how continuation lines join
    // the string before them. After a failure out may hold part of the string.
    for (++at; at < text.size(); ++at) {
        char c = text[at];
        if (c == '"') break;
        if (c != '\\') {
            out += c;
            continue;
        }
        if (++at >= text.size()) return cause = "the string ends in a backslash", false;
        char simple;
        if (SimpleEscape(text[at], simple)) {
            out += simple;
        } else if (IsOctal(text[at])) {
            unsigned value = 0;
            // For \101 the value goes 1, 8, 65, the letter A. Three digits can reach 0777, which
            // is 511, hence the range check below.
            for (int n = 0; n < 3 && at < text.size() && IsOctal(text[at]); ++n, ++at) value = value * 8 + (text[at] - '0');
            // The digit loop stops one past the last digit; stepping back lets the outer loop's
            // ++at land on the next character.
            --at;
            if (value > 0xFF) return cause = "an octal escape names a value above 0377, more than one byte", false;
            out += static_cast<char>(value);
        } else if (text[at] == 'x' && at + 1 < text.size() && HexValue(text[at + 1]) >= 0) {
            // As in C, the digits run on as long as they come; a byte holds no more than 0xFF.
            unsigned value = 0;
            // Looks one character ahead, so that at ends on the last digit. Checking the range
            // after each digit keeps value from overflowing on a long run: \x41 gives 65, while
            // \x412 reaches 1042 and is refused.
            while (at + 1 < text.size() && HexValue(text[at + 1]) >= 0) {
                value = value * 16 + HexValue(text[++at]);
                if (value > 0xFF) return cause = "a \\x escape names a value above 0xFF, more than one byte", false;
            }
            out += static_cast<char>(value);
        } else {
            return cause = "an unknown escape sequence", false;
        }
    }
    // The loop left at on the closing quote, or at the end of the text when there was none.
    if (at >= text.size()) return cause = "the string has no closing quote", false;
    for (++at; at < text.size(); ++at)
        if (text[at] != ' ' && text[at] != '\t') return cause = "text follows the closing quote", false;
    return true;
}

bool StartsWith(const std::string& text, const char* prefix) { return text.compare(0, std::strlen(prefix), prefix) == 0; }

// The charset that the header's Content-Type line names, or empty. Other
// lines (the project's name, which is an asset file's) may hold the same words.
std::string HeaderCharset(const std::string& header) {
    // The header is already unescaped here, so its lines are divided by real newlines.
    for (size_t start = 0; start < header.size();) {
        size_t end = header.find('\n', start);
        if (end == std::string::npos) end = header.size();
        const std::string line = header.substr(start, end - start);
        start = end + 1;
        if (!StartsWith(line, "Content-Type:")) continue;
        size_t at = line.find("charset=");
        if (at == std::string::npos) return std::string();
        at += 8;
        // The name ends at a blank, a tab or a semicolon. When none follows, npos - at is a count
        // far past the end, which substr cuts to the rest of the line.
        return line.substr(at, line.find_first_of(" \t;", at) - at);
    }
    return std::string();
}

bool SameIgnoringCase(const std::string& a, const char* b) {
    if (a.size() != std::strlen(b)) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
    return true;
}

// An entry is its comments, then msgctxt (optional), msgid and msgstr, each
// once and in that order, then a blank line or the next entry's first line;
// obsolete entries ("#~" lines) are skipped. Whatever msgfmt would refuse is
// refused here too, at its line, rather than read one way or another.
class PoParser {
public:
    // Empties entries first. On failure error is set, and entries may hold those read before the
    // faulty line.
    bool Parse(const std::string& text, std::vector<PoEntry>& entries, CStringA& error);

private:
    // Returns false so that a caller can record the error and leave in one statement.
    bool Fail(int line, const char* cause) {
        m_error.Format("line %d: %s", line, cause);
        return false;
    }
    bool ReadLine(const Line& line);
    bool Comment(const Line& line);
    bool Obsolete(const Line& line);
    bool Keyword(const Line& line);
    bool Continuation(const Line& line);
    // Between a keyword and the entry's msgstr: a comment or a blank line cannot stand there.
    bool InsideEntry() const { return (m_hasContext || m_hasId) && !m_hasTranslation; }
    bool EndEntry();
    void Finish();

    std::vector<PoEntry>* m_entries = nullptr;
    // The entry being gathered; its comments and fuzzy flag arrive before its keywords.
    PoEntry m_entry;
    std::string* m_open = nullptr;  // the string that continuation lines add to
    // What the current entry has had so far. Finish resets these together with m_entry, and the
    // two must stay in step.
    bool m_hasContext = false, m_hasId = false, m_hasTranslation = false, m_obsolete = false;
    std::string m_header;  // the header entry's msgstr
    CStringA m_error;
};

// Stores the gathered entry and starts an empty one. An entry with neither id nor context is the
// header and goes to m_header instead. Comments without a msgid, and obsolete entries, are
// dropped. With nothing gathered nothing is stored, so blank lines may repeat.
void PoParser::Finish() {
    if (m_hasId && !m_obsolete) {
        if (!m_entry.id.empty() || !m_entry.context.empty()) m_entries->push_back(m_entry);
        else m_header = m_entry.translation;
    }
    m_entry = PoEntry();
    // A quoted line after a finished entry must find no string to add to.
    m_open = nullptr;
    m_hasContext = m_hasId = m_hasTranslation = m_obsolete = false;
}

// The entry read so far ends; false when it stopped before its msgstr.
bool PoParser::EndEntry() {
    if (InsideEntry())
        return Fail(m_entry.line, m_hasId ? "the entry has no msgstr" : "msgctxt without msgid and msgstr");
    Finish();
    return true;
}

bool PoParser::Comment(const Line& line) {
    const std::string& t = line.text;
    if (InsideEntry()) return Fail(line.number, "a comment inside an entry: comments stand before its msgctxt or msgid");
    // A comment after an entry, obsolete or not, begins the next one.
    if (m_hasTranslation || m_obsolete) Finish();
    if (StartsWith(t, "#,") && t.find("fuzzy") != std::string::npos) m_entry.fuzzy = true;
    // Drops the marker and one blank after it, which is what FormatPoComments writes; further
    // blanks belong to the comment.
    if (StartsWith(t, "#.")) m_entry.comments.push_back(t.substr(t.size() > 2 && t[2] == ' ' ? 3 : 2));
    return true;
}

bool PoParser::Obsolete(const Line& line) {
    if (InsideEntry()) return Fail(line.number, "an obsolete (#~) line inside an entry");
    // Must come before the mark is set, or Finish would drop the complete entry as an obsolete
    // one.
    if (m_hasTranslation) Finish();
    m_obsolete = true;
    return true;
}

bool PoParser::Keyword(const Line& line) {
    const std::string& text = line.text;
    struct Known {
        const char* keyword;
        // A pointer to the member lets one loop serve the three keywords.
        std::string PoEntry::*field;
    };
    const Known known[] = {{"msgctxt", &PoEntry::context}, {"msgid", &PoEntry::id}, {"msgstr", &PoEntry::translation}};
    // The loop below would refuse these too, but with its general message, since neither name is
    // followed by a blank or a quote.
    if (StartsWith(text, "msgid_plural") || StartsWith(text, "msgstr["))
        return Fail(line.number, "plural forms are not read: every stored text has one translation");
    for (const Known& k : known) {
        size_t length = std::strlen(k.keyword);
        // The keyword must be followed by a space, a quote or the line's end, so that "msgids"
        // does not pass for "msgid".
        if (!StartsWith(text, k.keyword) || (text.size() > length && text[length] != ' ' && text[length] != '"'))
            continue;
        // A keyword outside "#~" lines is no part of the obsolete entry before it.
        if (m_obsolete) Finish();
        if (k.field == &PoEntry::translation) {
            if (!m_hasId) return Fail(line.number, "msgstr without msgid");
            if (m_hasTranslation) return Fail(line.number, "a second msgstr in one entry: it has one translation");
            m_hasTranslation = true;
        } else {
            // msgctxt or msgid after a msgstr begins the next entry.
            if (m_hasTranslation) Finish();
            if (m_hasId) return Fail(line.number, k.field == &PoEntry::id ? "a second msgid in one entry"
                                                                          : "msgctxt after msgid: it stands before it");
            if (k.field == &PoEntry::context) {
                if (m_hasContext) return Fail(line.number, "a second msgctxt in one entry");
                m_hasContext = true;
            } else {
                m_hasId = true;
            }
        }
        // Set by the entry's first keyword alone, so a later error about the entry points to its
        // msgctxt when it has one.
        if (m_entry.line == 0) m_entry.line = line.number;
        std::string& field = m_entry.*(k.field);
        const char* cause = "";
        if (!Unquote(text, length, field, cause)) return Fail(line.number, cause);
        // Points into m_entry, so continuation lines extend this field until another keyword or
        // Finish changes the target.
        m_open = &field;
        return true;
    }
    return Fail(line.number, "not a PO keyword, comment or string");
}

bool PoParser::Continuation(const Line& line) {
    const char* cause = "";
    if (!m_open) return Fail(line.number, "a string that continues no keyword");
    if (!Unquote(line.text, 0, *m_open, cause)) return Fail(line.number, cause);
    return true;
}

// The order of the tests matters: "#~" must be tried before the plain '#', or obsolete lines would
// be read as comments. A continuation string may be indented, whereas '#' counts only as the first
// character.
bool PoParser::ReadLine(const Line& line) {
    const std::string& t = line.text;
    const size_t first = t.find_first_not_of(" \t");
    if (first == std::string::npos) return EndEntry();
    if (StartsWith(t, "#~")) return Obsolete(line);
    if (t[0] == '#') return Comment(line);
    if (t[first] == '"') return Continuation(line);
    return Keyword(line);
}

bool PoParser::Parse(const std::string& text, std::vector<PoEntry>& entries, CStringA& error) {
    m_entries = &entries;
    entries.clear();
    for (const Line& line : SplitLines(text))
        if (!ReadLine(line)) return error = m_error, false;
    // The text may end without a blank line; the last entry would otherwise be lost, and one
    // without msgstr would go unnoticed.
    if (!EndEntry()) return error = m_error, false;
    std::string charset = HeaderCharset(m_header);
    // Checked before the entries' bytes, so a file in another charset is refused by that charset's
    // name. A header without a charset, or no header, is accepted.
    if (!charset.empty() && !SameIgnoringCase(charset, "UTF-8")) {
        error = CStringA("its header names the charset ") + charset.c_str() + "; only UTF-8 is read";
        return false;
    }
    // Escapes are decoded by now, so a byte written as \xFF is judged like one that stands in the
    // file.
    for (const PoEntry& entry : entries)
        if (!IsUtf8(entry.translation) || !IsUtf8(entry.id) || !IsUtf8(entry.context)) {
            error.Format("line %d: the entry is not valid UTF-8", entry.line);
            return false;
        }
    return true;
}
}  // namespace

// A text with a newline before its end is written as an empty string followed by one quoted line
// per text line: "a\nb" gives "", then "a\n", then "b". A single newline at the very end does not
// split it.
std::string PoQuoted(const std::string& text) {
    size_t firstEnd = text.find('\n');
    if (firstEnd == std::string::npos || firstEnd + 1 == text.size()) return "\"" + Escaped(text) + "\"";
    std::string out = "\"\"";
    for (size_t start = 0; start < text.size();) {
        size_t end = text.find('\n', start);
        // The newline stays with the piece it ends, so joining the pieces gives the text back.
        end = end == std::string::npos ? text.size() : end + 1;
        out += "\n\"" + Escaped(text.substr(start, end - start)) + "\"";
        start = end;
    }
    return out;
}

// Makes a text fit for one comment line. Control characters become '?', since a newline would end
// the comment and leave the rest to be parsed as a line of its own.
std::string PoCommentText(const std::string& text) {
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(text.data());
    size_t plain = 0;
    while (plain < text.size() && bytes[plain] >= 0x20 && bytes[plain] < 0x7F) ++plain;
    if (plain == text.size()) return text;
    std::string out(text, 0, plain);
    for (size_t i = plain; i < text.size();) {
        int n = Utf8SequenceLength(bytes, i, text.size());
        if (n == 0 || bytes[i] < 0x20 || bytes[i] == 0x7F) {
            out += '?';
            // A byte that begins no valid sequence is replaced alone, and the reading resumes at
            // the next one.
            i += n == 0 ? 1 : n;
        } else {
            out.append(text, i, n);
            i += n;
        }
    }
    return out;
}

namespace {
// gettext takes the first "charset=" of the header, wherever it stands: one
// in the project's name is kept apart from its "=".
std::string ProjectName(const std::string& project) {
    std::string name = PoCommentText(project);
    // Moves at to the "=" and puts a blank there, giving "charset =". The search goes on from that
    // blank, so the loop moves forward and ends.
    for (size_t at = name.find("charset="); at != std::string::npos; at = name.find("charset=", at))
        name.insert(at += 7, " ");
    return name;
}
}  // namespace

// The id and context stay empty, which is how PoParser knows the header. Each field ends in a
// newline, so HeaderCharset finds Content-Type at the start of a line.
std::string PoHeader(const std::string& project) {
    PoEntry header;
    header.translation = "Project-Id-Version: " + ProjectName(project) +
                         "\n"
                         "Report-Msgid-Bugs-To: \n"
                         "PO-Revision-Date: \n"
                         "Last-Translator: \n"
                         "Language-Team: \n"
                         "Language: zh_CN\n"
                         "MIME-Version: 1.0\n"
                         "Content-Type: text/plain; charset=UTF-8\n"
                         "Content-Transfer-Encoding: 8bit\n";
    return FormatPoEntry(header);
}

std::string FormatPoComments(const std::vector<std::string>& comments) {
    std::string out;
    for (const std::string& comment : comments) {
        out += "#. ";
        out += PoCommentText(comment);
        out += '\n';
    }
    return out;
}

std::string FormatPoEntry(const PoEntry& entry) { return FormatPoEntry(FormatPoComments(entry.comments), entry); }

std::string FormatPoEntry(const std::string& comments, const PoEntry& entry) {
    std::string out;
    AppendPoEntry(out, comments, entry);
    return out;
}

// The comments come ready formatted, and entry.comments is not looked at here. An empty context is
// left out and reads back as empty, and the closing blank line ends the entry for the parser.
void AppendPoEntry(std::string& out, const std::string& comments, const PoEntry& entry) {
    out += comments;
    if (entry.fuzzy) out += "#, fuzzy\n";
    if (!entry.context.empty()) AppendKeyword(out, "msgctxt", entry.context);
    AppendKeyword(out, "msgid", entry.id);
    AppendKeyword(out, "msgstr", entry.translation);
    out += '\n';
}

bool ParsePo(const std::string& text, std::vector<PoEntry>& entries, CStringA& error) {
    PoParser parser;
    return parser.Parse(text, entries, error);
}

#pragma once
// The gettext PO files that translators edit: entries written in the form
// gettext's own tools read (msgfmt --check, msgmerge), and read back.
#include "CString.h"

#include <string>
#include <vector>

struct PoEntry {
    std::vector<std::string> comments;  // extracted comments, "#. " lines, one line each
    std::string context;                // msgctxt
    std::string id;                     // msgid
    std::string translation;            // msgstr
    bool fuzzy = false;                 // "#, fuzzy": a guess that msgmerge made, not a translation
    int line = 0;                       // where the entry begins in the file read
};

// The quoted form of a text, as gettext writes it: backslash, quote and the
// control characters escaped, and a text of several lines split after each
// line end, below an empty first string.
std::string PoQuoted(const std::string& text);
// The header entry: UTF-8, Simplified Chinese (the language the patches are
// made for; a translator changes it for another), with the project named
// after the asset file.
std::string PoHeader(const std::string& project);
std::string FormatPoEntry(const PoEntry& entry);
// The same with the "#." lines given already formatted, in place of entry.comments.
std::string FormatPoEntry(const std::string& comments, const PoEntry& entry);
// The same appended to out: an export of many entries builds no string per entry.
void AppendPoEntry(std::string& out, const std::string& comments, const PoEntry& entry);
std::string FormatPoComments(const std::vector<std::string>& comments);
// A comment line's text with what would break it (line ends, invalid UTF-8) replaced.
std::string PoCommentText(const std::string& text);

// Every entry but the header and obsolete ones ("#~"). False, with the line
// and the cause, for what is not a PO file in UTF-8 with one translation per
// entry.
bool ParsePo(const std::string& text, std::vector<PoEntry>& entries, CStringA& error);

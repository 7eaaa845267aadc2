// The PO files as gettext's own tools read and write them: every text that
// the export writes passes msgfmt --check, and what msgcat writes back from
// it reads as the same texts.
#include "PoFile.h"
#include "GettextTools.h"
#include "StringsTestSupport.h"

#include <gtest/gtest.h>

namespace {
// Each of these but the first holds something that a PO string must escape or could confuse with
// its own syntax: backslashes, quotes, line ends in different places, control characters, bytes
// above 0x7F, and lines that look like comments or keywords.
const std::vector<std::string> kHardTexts = {
    "plain",
    "back\\slash \\n not a line end",
    "\"quoted\" and 'single'",
    "two\nlines",
    "ends with a line end\n",
    "\nstarts with one",
    "tab\there, CR\r\nLF",
    "several\n\nline\nends\n\n",
    "bell \a, backspace \b, form feed \f, vertical tab \v, escape \x1b, \x01 and DEL \x7f",
    "\xE6\x96\xB0\xE6\xB8\xB8\xE6\x88\x8F \xE2\x80\x94 \xE7\xBB\xA7\xE7\xBB\xAD",
    "#. not a comment\nmsgid \"not a keyword\"",
};

// A translation keeps the line ends that begin and end its msgid, as msgfmt --check requires.
std::string Bracketed(const std::string& text) {
    // Brackets go inside the outer line ends: "ends with a line end\n" becomes "[ends with a line
    // end]\n", while line ends within the text stay where they are.
    size_t first = text.find_first_not_of('\n');
    // An empty text, or one of line ends alone, has nothing to bracket and comes back unchanged.
    // Without this, the positions below would be npos.
    if (first == std::string::npos) return text;
    size_t last = text.find_last_not_of('\n');
    // The middle part counts from first to last inclusive: "two\nlines" has first 0 and last 8, so
    // 9 characters are taken.
    return text.substr(0, first) + "[" + text.substr(first, last + 1 - first) + "]" + text.substr(last + 1);
}

// Writes the header and one entry per text to the path, and returns the same text, so that the
// test can parse it without reading the file again.
std::string WritePo(const std::string& path, const std::vector<std::string>& texts, bool translated) {
    std::string po = PoHeader("level0.assets");
    for (size_t i = 0; i < texts.size(); ++i) {
        PoEntry entry;
        // The comments are hard on purpose: one has a line end, which must not let its rest stand
        // outside the comment, and one has 0xC3 without the continuation byte that UTF-8 requires.
        entry.comments = {"TextMesh \"Sign\" on\nseveral lines", std::string("bad UTF-8 \xC3(")};
        // The index makes each context different, and lets the test check that entries come back
        // in order.
        entry.context = "3:" + std::to_string(i) + ":m_Text";
        entry.id = texts[i];
        if (translated) entry.translation = Bracketed(texts[i]);
        po += FormatPoEntry(entry);
    }
    WriteFileBytes(path, Bytes(po.begin(), po.end()));
    return po;
}

// Uses EXPECT because an ASSERT can only return from a void function. After a failed parse the
// caller still gets whatever was read, so it must check the count before indexing.
std::vector<PoEntry> Parsed(const std::string& text) {
    std::vector<PoEntry> entries;
    CStringA error;
    EXPECT_TRUE(ParsePo(text, entries, error)) << error.GetString();
    return entries;
}

TEST(PoFile, HardTextsPassMsgfmtAndComeBackFromGettext) {
    TempFolder temp("po");
    // The first round leaves each msgstr empty, as in a file not yet translated; the second fills
    // them with the bracketed texts.
    for (bool translated : {false, true}) {
        const std::string path = temp.File(translated ? "translated.po" : "empty.po");
        const std::string written = WritePo(path, kHardTexts, translated);
        EXPECT_EQ(MsgfmtCheck(path), "");
        // Read back as written, and as gettext itself writes the same file.
        std::string normalized;
        // With --no-wrap msgcat does not break long lines. Its output is captured for the second
        // parse, and is shown if it exits with anything but 0.
        ASSERT_EQ(RunTool("msgcat --no-wrap '" + path + "'", normalized), 0) << normalized;
        for (const std::string& text : {written, normalized}) {
            std::vector<PoEntry> entries = Parsed(text);
            // The header is not counted as an entry, so the counts must match exactly before the
            // loop indexes both lists.
            ASSERT_EQ(entries.size(), kHardTexts.size());
            for (size_t i = 0; i < entries.size(); ++i) {
                EXPECT_EQ(entries[i].id, kHardTexts[i]);
                EXPECT_EQ(entries[i].translation, translated ? Bracketed(kHardTexts[i]) : "");
                EXPECT_EQ(entries[i].context, "3:" + std::to_string(i) + ":m_Text");
            }
        }
    }
}

// What editors and gettext put in a PO file besides entries.
TEST(PoFile, ReadsWhatTranslationToolsWrite) {
    // Mixes a byte-order mark, both kinds of line end, a header, each kind of comment, a msgid in
    // several pieces, numeric escapes and an obsolete entry.
    const std::string text =
        "\xEF\xBB\xBF# translator's comment\r\n"
        "msgid \"\"\r\nmsgstr \"Content-Type: text/plain; charset=utf-8\\n\"\r\n\r\n"
        "#. TextMesh\n#: somewhere:1\n#, fuzzy, c-format\n#| msgid \"old\"\nmsgctxt \"1:2:+0\"\nmsgid \"new\"\nmsgstr \"neu\"\n\n"
        "msgctxt \"1:2:+8\"\nmsgid \"\"\n\"a\"\n\"b\"\nmsgstr \"x\\x41\\101\"\n"
        "#~ msgctxt \"1:2:+16\"\n#~ msgid \"gone\"\n#~ msgstr \"weg\"\n";
    std::vector<PoEntry> entries = Parsed(text);
    // Neither the header nor the obsolete entry marked with #~ is returned.
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_TRUE(entries[0].fuzzy);
    // Only the "#." comment is kept; the reference, the flags and the previous msgid do not become
    // comments.
    EXPECT_EQ(entries[0].comments, std::vector<std::string>{"TextMesh"});
    EXPECT_EQ(entries[1].id, "ab");
    // Hexadecimal 41 and octal 101 are both 65, the letter A.
    EXPECT_EQ(entries[1].translation, "xAA");
    // The flag of the entry before must not carry over.
    EXPECT_FALSE(entries[1].fuzzy);
}

TEST(PoFile, RefusesWhatItCannotApplyWithTheLine) {
    struct Case {
        const char* name;
        std::string text;
        const char* error;
    } cases[] = {
        {"Plural", "msgid \"a\"\nmsgid_plural \"as\"\nmsgstr[0] \"x\"\n", "line 2: plural forms"},
        {"NoClosingQuote", "msgid \"a\nmsgstr \"\"\n", "line 1: the string has no closing quote"},
        {"UnknownEscape", "msgid \"a\\q\"\nmsgstr \"\"\n", "line 1: an unknown escape"},
        {"StrayText", "msgid \"a\"\nmsgstr \"\"\nhello\n", "line 3: not a PO keyword"},
        {"NoTranslation", "msgid \"a\"\n", "the entry has no msgstr"},
        {"OtherCharset", "msgid \"\"\nmsgstr \"Content-Type: text/plain; charset=GBK\\n\"\n", "charset GBK"},
        {"NotUtf8", "msgid \"a\"\nmsgstr \"\xC3(\"\n", "line 1: the entry is not valid UTF-8"},
    };
    for (const Case& c : cases) {
        std::vector<PoEntry> entries;
        CStringA error;
        EXPECT_FALSE(ParsePo(c.text, entries, error)) << c.name;
        EXPECT_NE(std::string(error.GetString()).find(c.error), std::string::npos) << c.name << ": " << error.GetString();
    }
}
}  // namespace

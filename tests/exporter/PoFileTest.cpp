// The PO files as gettext's own tools read and write them: every text that
// the export writes passes msgfmt --check, and what msgcat writes back from
// it reads as the same texts.
#include "PoFile.h"
#include "GettextTools.h"
#include "StringsTestSupport.h"

#include <gtest/gtest.h>

namespace {
// The position of a text in this list is its identity: WritePo puts the index into the context,
// and the test compares entry i with text i. None of the texts is empty, because an empty msgid
// without a context is the header in a PO file. The last one holds a comment mark and a keyword as
// plain content, which must not be read as syntax.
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
    // Brackets go inside the outer line ends: "\nstarts with one" becomes "\n[starts with one]",
    // while line ends in the middle stay between the brackets.
    size_t first = text.find_first_not_of('\n');
    // An empty text, or one made of line ends alone, has nothing to bracket. Without this return,
    // the substr that starts at npos would throw.
    if (first == std::string::npos) return text;
    size_t last = text.find_last_not_of('\n');
    // Both indexes are inclusive, hence the + 1. For "\nab\n" first is 1 and last is 2, so two
    // characters are bracketed and the tail starts at 3.
    return text.substr(0, first) + "[" + text.substr(first, last + 1 - first) + "]" + text.substr(last + 1);
}

// The returned string holds the same bytes as the file, so msgfmt and ParsePo judge the same
// content.
std::string WritePo(const std::string& path, const std::vector<std::string>& texts, bool translated) {
    std::string po = PoHeader("level0.assets");
    for (size_t i = 0; i < texts.size(); ++i) {
        PoEntry entry;
        // A line end inside a comment and a 0xC3 that no continuation byte follows: FormatPoEntry
        // has to turn both into something msgfmt accepts and ParsePo reads past.
        entry.comments = {"TextMesh \"Sign\" on\nseveral lines", std::string("bad UTF-8 \xC3(")};
        entry.context = "3:" + std::to_string(i) + ":m_Text";
        entry.id = texts[i];
        // Otherwise the translation stays as PoEntry starts it, which the test expects to read
        // back as an empty msgstr.
        if (translated) entry.translation = Bracketed(texts[i]);
        po += FormatPoEntry(entry);
    }
    WriteFileBytes(path, Bytes(po.begin(), po.end()));
    return po;
}

// EXPECT is used since ASSERT cannot return from a function that yields a value. After a failed
// parse the caller still gets whatever entries were filled in.
std::vector<PoEntry> Parsed(const std::string& text) {
    std::vector<PoEntry> entries;
    CStringA error;
    EXPECT_TRUE(ParsePo(text, entries, error)) << error.GetString();
    return entries;
}

TEST(PoFile, HardTextsPassMsgfmtAndComeBackFromGettext) {
    TempFolder temp("po");
    for (bool translated : {false, true}) {
        const std::string path = temp.File(translated ? "translated.po" : "empty.po");
        const std::string written = WritePo(path, kHardTexts, translated);
        EXPECT_EQ(MsgfmtCheck(path), "");
        // Read back as written, and as gettext itself writes the same file.
        std::string normalized;
        // The path is quoted for the shell. The output is both the text parsed next and the
        // message shown if msgcat fails.
        ASSERT_EQ(RunTool("msgcat --no-wrap '" + path + "'", normalized), 0) << normalized;
        for (const std::string& text : {written, normalized}) {
            std::vector<PoEntry> entries = Parsed(text);
            // The header written by PoHeader is not counted among the entries. This has to be an
            // ASSERT, as the loop below indexes kHardTexts by entry.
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
    // Mixes a byte order mark, CRLF and LF line ends, and a msgid that opens with an empty string
    // but continues on the next lines, so it is no header.
    const std::string text =
        "\xEF\xBB\xBF# translator's comment\r\n"
        "msgid \"\"\r\nmsgstr \"Content-Type: text/plain; charset=utf-8\\n\"\r\n\r\n"
        "#. TextMesh\n#: somewhere:1\n#, fuzzy, c-format\n#| msgid \"old\"\nmsgctxt \"1:2:+0\"\nmsgid \"new\"\nmsgstr \"neu\"\n\n"
        "msgctxt \"1:2:+8\"\nmsgid \"\"\n\"a\"\n\"b\"\nmsgstr \"x\\x41\\101\"\n"
        "#~ msgctxt \"1:2:+16\"\n#~ msgid \"gone\"\n#~ msgstr \"weg\"\n";
    std::vector<PoEntry> entries = Parsed(text);
    // The header and the obsolete "#~" entry yield nothing, which leaves the two live ones.
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_TRUE(entries[0].fuzzy);
    // Only the "#." line counts as a comment here; the reference, the flags and the previous msgid
    // do not.
    EXPECT_EQ(entries[0].comments, std::vector<std::string>{"TextMesh"});
    EXPECT_EQ(entries[1].id, "ab");
    // Hex 41 and octal 101 are both 65, the letter A. The backslash of the second escape ends the
    // digits of the first.
    EXPECT_EQ(entries[1].translation, "xAA");
    // The fuzzy flag belongs to one entry and must not carry over to the next.
    EXPECT_FALSE(entries[1].fuzzy);
}

// An entry right after obsolete lines, and one whose project (an asset
// file's name) holds "charset=", are read as gettext reads them.
TEST(PoFile, ReadsEntriesAsGettextDoes) {
    const std::string header = PoHeader("level0.assets");
    struct Case {
        const char* name;
        std::string text;
        std::vector<std::string> ids;
    } cases[] = {
        {"KeywordAfterObsoleteLines",
         header + "#~ msgid \"gone\"\n#~ msgstr \"weg\"\nmsgctxt \"1:2:+0\"\nmsgid \"kept\"\nmsgstr \"x\"\n", {"kept"}},
        {"CommentAfterObsoleteLines",
         header + "#~ msgid \"gone\"\n#~ msgstr \"weg\"\n#. TextMesh\nmsgid \"kept\"\nmsgstr \"x\"\n", {"kept"}},
        {"CharsetInTheProjectName", PoHeader("charset=GBK.assets") + "msgid \"kept\"\nmsgstr \"x\"\n", {"kept"}},
    };
    TempFolder temp("po");
    for (const Case& c : cases) {
        const std::string path = temp.File(std::string(c.name) + ".po");
        WriteFileBytes(path, Bytes(c.text.begin(), c.text.end()));
        // msgfmt has to accept each file first, so that the ids expected below come from input
        // gettext considers valid.
        EXPECT_EQ(MsgfmtCheck(path), "") << c.name;
        std::vector<std::string> ids;
        for (const PoEntry& entry : Parsed(c.text)) ids.push_back(entry.id);
        EXPECT_EQ(ids, c.ids) << c.name;
    }
    // A header written elsewhere: only its Content-Type line names the charset.
    std::vector<std::string> ids;
    // The project line comes first and names GBK, so a search for the first "charset=" in the
    // header would refuse this file.
    for (const PoEntry& entry : Parsed("msgid \"\"\nmsgstr \"Project-Id-Version: charset=GBK.assets\\n\"\n"
                                       "\"Content-Type: text/plain; charset=UTF-8\\n\"\n\nmsgid \"kept\"\nmsgstr \"\"\n"))
        ids.push_back(entry.id);
    EXPECT_EQ(ids, std::vector<std::string>{"kept"});
}

TEST(PoFile, RefusesWhatItCannotApplyWithTheLine) {
    struct Case {
        const char* name;
        std::string text;
        // Matched as a substring, so a case may give just the part of the message that matters.
        const char* error;
        bool gettextRefuses;  // msgfmt refuses it too
    } cases[] = {
        {"Plural", "msgid \"a\"\nmsgid_plural \"as\"\nmsgstr[0] \"x\"\n", "line 2: plural forms", false},
        {"NoClosingQuote", "msgid \"a\nmsgstr \"\"\n", "line 1: the string has no closing quote", true},
        {"UnknownEscape", "msgid \"a\\q\"\nmsgstr \"\"\n", "line 1: an unknown escape", false},
        {"StrayText", "msgid \"a\"\nmsgstr \"\"\nhello\n", "line 3: not a PO keyword", true},
        {"NoTranslation", "msgid \"a\"\n", "the entry has no msgstr", true},
        {"NoTranslationBeforeABlankLine", "msgid \"a\"\n\nmsgid \"b\"\nmsgstr \"\"\n", "line 1: the entry has no msgstr", true},
        {"SecondMsgstr", "msgid \"a\"\nmsgstr \"x\"\nmsgstr \"y\"\n", "line 3: a second msgstr", true},
        {"SecondMsgctxt", "msgctxt \"a\"\nmsgctxt \"b\"\nmsgid \"c\"\nmsgstr \"\"\n", "line 2: a second msgctxt", true},
        {"MsgctxtAfterMsgid", "msgid \"a\"\nmsgctxt \"b\"\nmsgstr \"\"\n", "line 2: msgctxt after msgid", true},
        {"CommentInsideAnEntry", "msgid \"a\"\n#. note\nmsgstr \"\"\n", "line 2: a comment inside an entry", true},
        {"OtherCharset", "msgid \"\"\nmsgstr \"Content-Type: text/plain; charset=GBK\\n\"\n", "charset GBK", false},
        {"NotUtf8", "msgid \"a\"\nmsgstr \"\xC3(\"\n", "line 1: the entry is not valid UTF-8", true},
        {"Surrogate", "msgid \"a\"\nmsgstr \"\xED\xA0\x80\"\n", "line 1: the entry is not valid UTF-8", true},
        {"AboveU10FFFF", "msgid \"a\"\nmsgstr \"\xF4\x90\x80\x80\"\n", "line 1: the entry is not valid UTF-8", true},
        {"Overlong", "msgid \"a\"\nmsgstr \"\xC0\xAF\"\n", "line 1: the entry is not valid UTF-8", true},
        // The digits of \x run on as in C; their value must fit a byte.
        {"HexEscapeAboveFF", "msgid \"a\"\nmsgstr \"\\x100\"\n", "line 2: a \\x escape names a value above 0xFF", false},
        {"LongHexEscape", "msgid \"a\"\nmsgstr \"\\x" + std::string(40, 'f') + "\"\n", "line 2: a \\x escape", false},
        {"OctalEscapeAboveFF", "msgid \"a\"\nmsgstr \"\\777\"\n", "line 2: an octal escape names a value above", false},
    };
    TempFolder temp("po");
    for (const Case& c : cases) {
        std::vector<PoEntry> entries;
        CStringA error;
        EXPECT_FALSE(ParsePo(c.text, entries, error)) << c.name;
        EXPECT_NE(std::string(error.GetString()).find(c.error), std::string::npos) << c.name << ": " << error.GetString();
        // False makes no claim about msgfmt; the tool is simply not run for that case.
        if (!c.gettextRefuses) continue;
        const std::string path = temp.File(std::string(c.name) + ".po");
        WriteFileBytes(path, Bytes(c.text.begin(), c.text.end()));
        EXPECT_NE(MsgfmtCheck(path), "") << c.name << ": msgfmt takes it";
    }
}
}  // namespace
